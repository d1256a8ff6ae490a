// A list of pinned points for the engine's shape fits: position, model
// index and weight of each pin, in the order they were added.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"

class ZEPShapeModelSearch;

class FrontPins {
 public:
  void Add(float x, float y, int32_t index, float weight);
  int32_t Count() const { return count_; }
  float& Weight(int32_t k) { return weight_.data[k]; }
  // Every weight divided by their sum (left alone when the sum is 0).
  void NormaliseWeights();
  // The pins, from the patch frame of the anchors, into the engine's
  // feature-point frame.
  void MapPatchToFeatureFrame(const ZEPShapeModelSearch& engine, float ax, float ay, float bx,
                              float by);
  // Writes the engine's pinned points, indices and weights.
  void SetOn(ZEPShapeModelSearch& engine) const;
  void Positions(QVFloatVector& x, QVFloatVector& y) const;

 private:
  static constexpr int32_t kCapacity = 200;
  int32_t count_ = 0;
  QVFloatVector x_{kCapacity, true};
  QVFloatVector y_{kCapacity, true};
  QVFloatVector index_{kCapacity, true};
  QVFloatVector weight_{kCapacity, true};
};
