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
#include "synthhead/model_point_dictionary.h"

namespace modeltrain {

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
  void Render(uint64_t seed);

  QV_Bitmap photo_;
  std::map<std::string, std::pair<double, double>> points_;
};

}  // namespace modeltrain
