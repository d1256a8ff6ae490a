/*
 * Converts side points between the side model's order and the slot array. Both directions go
 * through CopyByMap and the same table of runs, so a change to the table alters them together.
 * Slots outside the runs, such as 6 .. 9, are neither read nor written.
 */
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/image_analysis_side.h"
#include "location/side_slots.h"

namespace {

// Runs of model points and the slot of the first point of each run.
struct SlotRun {
  int32_t firstModel;
  int32_t lastModel;
  int32_t firstSlot;
};

// The runs must cover model points 0 .. 133 without a gap, or CopyByMap raises partway; their
// slots must not overlap, or one point overwrites another. The last run ends at slot 100 + (133 -
// 52) = 181, which is why 182 slots are enough.
constexpr SlotRun kRuns[] = {
    {0, 5, 0},    {6, 18, 10},  {19, 19, 23}, {20, 25, 25},  {26, 28, 37},
    {29, 29, 45}, {30, 31, 49}, {32, 32, 55}, {33, 36, 57},  {37, 37, 64},
    {38, 39, 70}, {40, 42, 74}, {43, 43, 80}, {44, 47, 82},  {48, 48, 87},
    {49, 50, 89}, {51, 51, 93}, {52, 133, 100},
};

void RequireCount(const QVFloatVector& v, int32_t n) {
  if (v.count < n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace

int32_t SideSlotOfModelPoint(int32_t m) {
  for (const SlotRun& run : kRuns) {
    // Model point 21 falls in the run {20, 25, 25} and gives slot 25 + (21 - 20) = 26.
    if (m >= run.firstModel && m <= run.lastModel) return run.firstSlot + (m - run.firstModel);
  }
  RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

namespace {

// Copies model point m to slot s (toSlots) or slot s to model point m.
void CopyByMap(const QVFloatVector& fromX, const QVFloatVector& fromY, QVFloatVector& toX,
               QVFloatVector& toY, bool toSlots) {
  // All four lengths are checked before the first write, so a short vector leaves the outputs
  // unchanged. Nothing is resized.
  RequireCount(toSlots ? fromX : toX, kSideModelPointCount);
  RequireCount(toSlots ? fromY : toY, kSideModelPointCount);
  RequireCount(toSlots ? toX : fromX, kSideFittedSlotCount);
  RequireCount(toSlots ? toY : fromY, kSideFittedSlotCount);
  for (int32_t m = 0; m < kSideModelPointCount; ++m) {
    const int32_t s = SideSlotOfModelPoint(m);
    toX.data[toSlots ? s : m] = fromX.data[toSlots ? m : s];
    toY.data[toSlots ? s : m] = fromY.data[toSlots ? m : s];
  }
}

}  // namespace

void ZEPImageAnalysisSide::EngineToSideSlots(const QVFloatVector& modelX,
                                             const QVFloatVector& modelY, QVFloatVector& slotX,
                                             QVFloatVector& slotY) {
  CopyByMap(modelX, modelY, slotX, slotY, true);
}

void ZEPImageAnalysisSide::SideSlotsToEngine(const QVFloatVector& slotX,
                                             const QVFloatVector& slotY, QVFloatVector& modelX,
                                             QVFloatVector& modelY) {
  CopyByMap(slotX, slotY, modelX, modelY, false);
}
