/*
 * Collects pinned points in four parallel float arrays and hands them to a shape-model engine.
 * Callers add pins, may rescale the weights or map the positions, and then SetOn copies the first
 * count_ entries into the engine. The engine holds copies, so a change made to the list afterwards
 * reaches it only through another SetOn.
 */
#include "location/front_pins.h"

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The first n values of v into out (resized to n).
void CopyFirst(const QVFloatVector& v, int32_t n, QVFloatVector& out) {
  out.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) out.data[i] = v.data[i];
}

}  // namespace

void FrontPins::Add(float x, float y, int32_t index, float weight) {
  if (count_ >= kCapacity) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  x_.data[count_] = x;
  y_.data[count_] = y;
  index_.data[count_] = static_cast<float>(index);
  weight_.data[count_] = weight;
  ++count_;
}

void FrontPins::NormaliseWeights() {
  float sum = 0.0f;
  for (int32_t k = 0; k < count_; ++k) sum += weight_.data[k];
  if (sum == 0.0f) return;
  for (int32_t k = 0; k < count_; ++k) weight_.data[k] /= sum;
}

void FrontPins::MapPatchToFeatureFrame(const ZEPShapeModelSearch& engine, float ax, float ay,
                                       float bx, float by) {
  QVFloatVector x, y;
  Positions(x, y);
  // The mapping goes through photo coordinates, on copies holding just the pins in use. Order is
  // kept, so each index and weight still belongs to its pin.
  engine.PatchToPhoto(x, y, ax, ay, bx, by);
  engine.PhotoToPatchByFeaturePoints(x, y);
  for (int32_t k = 0; k < count_; ++k) {
    x_.data[k] = x.data[k];
    y_.data[k] = y.data[k];
  }
}

void FrontPins::SetOn(ZEPShapeModelSearch& engine) const {
  CopyFirst(x_, count_, engine.pinnedX);
  CopyFirst(y_, count_, engine.pinnedY);
  CopyFirst(index_, count_, engine.pinnedIndex);
  CopyFirst(weight_, count_, engine.pinnedWeights);
}

void FrontPins::Positions(QVFloatVector& x, QVFloatVector& y) const {
  CopyFirst(x_, count_, x);
  CopyFirst(y_, count_, y);
}
