// A training or evaluation picture: a synthetic person rendered as a front
// portrait with a small random turn of the head, the photo as the library
// reads it, and the exact picture positions of the head's named points.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bitmap.h"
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

// Renders the head with the camera under a light, an ambient level, a
// background and a sensor noise drawn from `random`; the photo as the
// library reads it and the picture positions of the named points.
synth::RenderResult RenderTrainingView(const synth::SynthHead& head, const synth::Camera& camera,
                                       synth::Random& random, uint64_t seed, QV_Bitmap* photo,
                                       PicturePoints* points);

class TrainingPicture {
 public:
  // Renders the person of the seed; the same seed gives the same picture.
  explicit TrainingPicture(uint64_t seed);

  const QV_Bitmap& Photo() const { return photo_; }
  bool Point(const std::string& id, double* x, double* y) const;
  // The positions of a model point list (raises nothing; false with a
  // message when the head lacks a point).
  bool ListPositions(synth::ModelPointList list, std::vector<double>* xs, std::vector<double>* ys,
                     std::string* error) const;

 private:
  QV_Bitmap photo_;
  PicturePoints points_;
};

}  // namespace modeltrain
