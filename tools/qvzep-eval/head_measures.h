// A job's head file read back and measured against the person's truth:
// its "MOFP" points after a similarity alignment, its textures, and the
// head re-rendered through the true front camera.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval_person.h"
#include "point_offsets.h"
#include "texture_view.h"

namespace qvzep_eval {

struct HeadMeasures {
  bool loaded = false;
  std::string error;         // why the file could not be read
  bool nan = false;          // a vertex or a point that is not finite
  int pointsCompared = 0;    // "MOFP" points of the measured groups in both
  double rms3d = 0;          // after the 7-parameter similarity, / FT-FB height
  double xyRms = 0;          // x/y after the in-plane similarity, / FT-FB height
  double frontPsnr = 0;      // dB, the head re-rendered vs the front photo, face region
  double frontPsnrOnHead = 0;  // dB, the same where the drawn head covers the region
  double frontPsnrStretched = 0;  // dB, the region with the head aligned by a 3D affine map
  // dB, where the head drawn at the places of the front photo that its
  // texture was taken from (texture_view.h) covers the region; 0: not
  // measured
  double frontPsnrAsTextured = 0;
  int magentaTexels = 0;     // texels still (255, 0, 255) in the head's textures
  double smskSurfaceRms = 0; // inside the skin mask outline, / FT-FB height
  int smskPixels = 0;        // front-photo pixels that measure it; 0: not measured
  std::vector<PointOffset> offsets;  // of the compared "MOFP" points
};

// With `comparison`, also the picture to look at: the front photo as
// drawn, the head drawn through the true front camera, and their
// difference (three times, inside the compared region; blue outside).
// With `textureView`, also the PSNR of the head drawn through it and, with
// `asTextured`, the same three pictures of that drawing (its difference
// where the drawn head covers the region).
HeadMeasures MeasureHead(const std::vector<uint8_t>& bytes, const EvalPerson& person,
                         synth::Image* comparison = nullptr,
                         const FrontTextureView* textureView = nullptr,
                         synth::Image* asTextured = nullptr);

}  // namespace qvzep_eval
