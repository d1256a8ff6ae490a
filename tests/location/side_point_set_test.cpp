// The named points of a profile written from the side slot array.
#include "location/side_point_set.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/side_slots.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// Gives each slot a position that tells its number: slot 25 becomes (25.25, -25). SlotOf can then
// work back from a written point to the slot it came from. Quarters are exact in a float, so the
// comparisons need no tolerance.
void FillSlots(QVFloatVector& xs, QVFloatVector& ys) {
  xs.Resize(kSideSlotCount, true);
  ys.Resize(kSideSlotCount, true);
  for (int32_t s = 0; s < kSideSlotCount; ++s) {
    xs.data[s] = static_cast<float>(s) + 0.25f;
    ys.data[s] = -static_cast<float>(s);
  }
}

// The slot a point was written from (by its x), -1 when it is not set.
int32_t SlotOf(const QVSG_FPCOORDS& set, uint32_t tag) {
  float x, y, z, w;
  if (!set.getPoint(tag, &x, &y, &z, &w)) return -1;
  // An x and a y taken from different slots would fail here.
  EXPECT_EQ(y, -(x - 0.25f));
  EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(w, 1.0f);
  // The cast drops the quarter, so 25.25 gives slot 25.
  return static_cast<int32_t>(x);
}

// Both sides read the same slots and differ only in the tag: slot 25 becomes "EAR1" for a right
// profile and "EAL1" for a left one. Tags without a side, such as "S1  ", are written for both,
// and the number of points is the same.
TEST(SidePointSet, TagsBySideOfTheProfile) {
  QVFloatVector xs, ys;
  FillSlots(xs, ys);
  const struct {
    const char tag[5];
    int32_t rightSlot;  // slot under a right profile's tags, -1 not written
    int32_t leftSlot;
  } cases[] = {
      {"FT  ", 0, 0},      {"FB  ", 1, 1},      {"FR1 ", 2, -1},     {"FL1 ", -1, 2},
      {"S1  ", 10, 10},    {"S9  ", 18, 18},    {"S13 ", 22, 22},    {"FHR ", 23, -1},
      {"EAR1", 25, -1},    {"EAL1", -1, 25},    {"EAR6", 30, -1},    {"EYR3", 39, -1},
      {"EYL3", -1, 39},    {"BR  ", 55, -1},    {"DCHN", 57, 57},    {"ADAM", 58, 58},
      {"S8.5", 59, 59},    {"ROR0", 60, -1},    {"LOR4", -1, 64},    {"RJMI", 80, -1},
      {"S9.5", 82, 82},    {"S6.5", 83, 83},    {"CHPT", 84, 84},    {"LCHC", -1, 93},
      {"EAR7", 199, -1},   {"EAL9", -1, 201},   {"RE1 ", 100, -1},   {"RE35", 134, -1},
      {"LE1 ", -1, 100},   {"LE35", -1, 134},   {"DN1 ", 135, 135},  {"DN47", 181, 181},
      {"DN23", 157, 157},
  };
  for (uint8_t kind : {uint8_t{2}, uint8_t{1}}) {
    // A fresh set for each kind, as points left from the other side would spoil both the count and
    // the -1 entries.
    QVSG_FPCOORDS set;
    WriteSidePoints(xs, ys, set, kind);
    EXPECT_EQ(set.getCollectionType(), MakeTag("FUND"));
    EXPECT_EQ(set.countSetPoints(), kSideWrittenPointCount) << int(kind);
    for (const auto& c : cases) {
      EXPECT_EQ(SlotOf(set, MakeTag(c.tag)), kind == 2 ? c.rightSlot : c.leftSlot)
          << c.tag << " kind " << int(kind);
    }
  }
}

// Kinds 3 and 4 are written like a left profile; of the kinds tested here, only 2 gives the right
// tags.
TEST(SidePointSet, FurtherViewsTakeTheLeftTags) {
  QVFloatVector xs, ys;
  FillSlots(xs, ys);
  for (uint8_t kind : {uint8_t{3}, uint8_t{4}}) {
    QVSG_FPCOORDS set;
    WriteSidePoints(xs, ys, set, kind);
    EXPECT_EQ(SlotOf(set, MakeTag("EAL1")), 25);
    EXPECT_EQ(SlotOf(set, MakeTag("EAR1")), -1);
  }
}

TEST(SidePointSet, AnotherCollectionIsReplaced) {
  QVFloatVector xs, ys;
  FillSlots(xs, ys);
  QVSG_FPCOORDS set;
  // A set of another collection is switched to "FUND" by the write and not refused.
  set.setCollection(MakeTag("BETA"));
  WriteSidePoints(xs, ys, set, 2);
  EXPECT_EQ(set.getCollectionType(), MakeTag("FUND"));
  EXPECT_EQ(set.countSetPoints(), kSideWrittenPointCount);

  // A "FUND" set keeps points the side does not write.
  QVSG_FPCOORDS fund;
  fund.setCollection(MakeTag("FUND"));
  // "EYL3" is a left tag, which a right profile does not write, so it remains as the one extra
  // point in the count.
  fund.setPoint(MakeTag("EYL3"), 7, 8, 0, 1);
  WriteSidePoints(xs, ys, fund, 2);
  EXPECT_EQ(fund.countSetPoints(), kSideWrittenPointCount + 1);

  // 201 values end at slot 200, while "EAL9" needs slot 201, so the write must be refused.
  QVFloatVector shortX(201, true);
  bool refused = false;
  try {
    WriteSidePoints(shortX, ys, set, 2);
  } catch (...) {
    // The reason is read from the global error code, not from the caught exception.
    refused = InternalErrorCode == ZEP_ERR_SIZE_MISMATCH;
  }
  EXPECT_TRUE(refused);
}

}  // namespace
