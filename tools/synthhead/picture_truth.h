// The ground truth of one picture: the camera, every named point in 3D and
// in the picture with its visibility, and the outlines that depend on the
// view, measured on the rendered silhouette; and the guide points a host
// would give for the picture.
#pragma once

#include <string>
#include <vector>

#include "synthhead/camera.h"
#include "synthhead/front_outline.h"
#include "synthhead/head_scene.h"
#include "synthhead/model_point_dictionary.h"
#include "synthhead/renderer.h"

namespace synth {

// A point is visible when no surface lies more than this in front of it.
constexpr double kVisibilityTolerance = 0.15;  // cm

// The truth as JSON text (keys sorted, so the same picture gives the same
// bytes).
// With model lists, "model_points" holds for each list its points' picture
// positions in model index order (from the "MOFP" set; the list is left out
// when the set lacks a point it needs). Picture positions in `traced` (the
// lower face outline of a front picture of a synthetic person, see
// TraceFrontOutline) take the place of the named points' projections there.
std::string TruthJson(const HeadScene& scene, const Camera& camera, const RenderResult& render,
                      const std::string& viewName,
                      const std::vector<ModelPointList>& modelLists = {},
                      const PicturePositions* traced = nullptr);

enum class GuideView { kFront, kSide };

struct GuidePointLine {
  int code = 0;
  int x = 0;
  int y = 0;
  std::string tag;
};

// The guide points of a front picture (the nine front codes) or of a
// profile (the seven codes of the side block: the visible eye and ear, "FB",
// "S8", "S9", "FT" and "S3"), rounded to pixels, each moved by a bell-shaped
// pixel noise of the given size; a point in `traced` is taken from there.
// False with a message when the scene lacks a point.
bool GuidePoints(const HeadScene& scene, const Camera& camera, GuideView view, bool rightSideShown,
                 double noisePixels, uint64_t seed, std::vector<GuidePointLine>* lines,
                 std::string* error, const PicturePositions* traced = nullptr);
// The lines in the format of qvzep-run's guide-point files.
std::string GuidePointsText(const std::vector<GuidePointLine>& lines, const std::string& comment);

}  // namespace synth
