// A training or evaluation picture: a synthetic person rendered as a front
// portrait with a small random turn of the head through a 60 cm camera or
// the person's own lens (see training_lens.h), the photo as the library
// reads it, and the exact picture positions of the head's named points
// (the lower face outline, "FR3 " and "FL3 " among them, where the picture
// draws it: see synthhead/front_outline.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bitmap.h"
#include "modeltrain/training_lens.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/model_point_dictionary.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_random.h"

namespace modeltrain {

using PicturePoints = std::map<std::string, std::pair<double, double>>;

// The head options of the training persons (a coarser mesh and texture
// than the templates').
synth::HeadOptions TrainingHeadOptions();

// The picture positions of the head's named points that lie in front of
// the camera.
void ProjectNamedPoints(const synth::SynthHead& head, const synth::Camera& camera,
                        PicturePoints* points);

// The background of the seed's picture when the pictures are to come over
// every kind of background the photos do (flat, gradient, noise,
// cluttered): the kinds in turn, so that any four consecutive seeds show
// each once.
synth::Background PhotoBackground(uint64_t seed);

// Renders the head with the camera under a light, an ambient level, a
// background and a sensor noise drawn from `random`; the photo as the
// library reads it and the picture positions of the named points. A
// background given replaces the drawn one, and a key light intensity given
// the renderer's own (the draws stay the same). The settings rendered with
// go to `drawn` when it is given.
synth::RenderResult RenderTrainingView(const synth::SynthHead& head, const synth::Camera& camera,
                                       synth::Random& random, uint64_t seed, QV_Bitmap* photo,
                                       PicturePoints* points,
                                       const synth::Background* background = nullptr,
                                       synth::RenderSettings* drawn = nullptr,
                                       const double* keyIntensity = nullptr);

// What a front picture's surroundings are drawn from: the narrow spread
// (a gradient or noise background, the renderer's key light intensity) or
// the photos' spread (a flat, gradient, noise or cluttered background, the
// key light 0.45-0.65, as the evaluated photos have them). The person, the
// turn of the head, the lens, the light's direction, the ambient level and
// the sensor noise are the same in both.
enum class PictureSpread { kNarrow, kPhotos };

// The spread a command line names: "narrow" or "photos"; false for any
// other text.
bool ParseSpreadOption(const std::string& text, PictureSpread* spread);

// What a training picture drew besides the person: the turn of the head,
// the camera's focal length (pixels) and the render settings (background,
// ambient level, lights, sensor noise).
struct PictureConditions {
  synth::ViewSpec view;
  double focal = 0;
  synth::RenderSettings settings;
};

// Picture positions of named points, and of model point lists through the
// model point dictionary.
class PicturePointSet {
 public:
  bool Point(const std::string& id, double* x, double* y) const;
  // False with a message when the head lacks a point of the list.
  bool ListPositions(synth::ModelPointList list, std::vector<double>* xs, std::vector<double>* ys,
                     std::string* error) const;

 protected:
  PicturePoints points_;
};

// The pictures of the seeds rendered last are kept, about 2 MB each (the
// keeping is safe for threads); a picture of one of them is a copy. Enough
// for the sample set's persons through both lenses (the guided front models
// see each through a lens of its own, the automatic ones at 60 cm).
constexpr size_t kCachedTrainingPictures = 64;

class TrainingPicture : public PicturePointSet {
 public:
  // Renders the person of the seed through the chosen lens over the chosen
  // spread; the same seed, lens and spread give the same picture.
  explicit TrainingPicture(uint64_t seed, LensChoice lens = LensChoice::kReference,
                           PictureSpread spread = PictureSpread::kNarrow);

  const QV_Bitmap& Photo() const { return photo_; }
  const PictureConditions& Conditions() const { return conditions_; }

 private:
  void Render(uint64_t seed, LensChoice lens, PictureSpread spread);

  QV_Bitmap photo_;
  PictureConditions conditions_;
};

}  // namespace modeltrain
