/*
 * Turns the slot arrays of a side shape into tagged points of the "FUND" collection. Each slot
 * number is looked up first in a table of single names and then in runs of numbered names, with
 * the side choosing between two spellings. Slots without a name yield tag 0 and are left out of
 * the point set.
 */
#include "location/side_point_set.h"

#include <cstdio>

#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/side_slots.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// A named slot: the right-profile and left-profile tag (the same tag for
// points of the profile line).
struct NamedSlot {
  int32_t slot;
  // Four characters and the terminator; shorter names are filled up with blanks, which are part of
  // the tag.
  char right[5];
  char left[5];
};

constexpr NamedSlot kNamedSlots[] = {
    {0, "FT  ", "FT  "},   {1, "FB  ", "FB  "},   {2, "FR1 ", "FL1 "},   {3, "FR3 ", "FL3 "},
    {4, "FR4 ", "FL4 "},   {5, "FR5 ", "FL5 "},   {23, "FHR ", "FHL "},  {37, "EYR1", "EYL1"},
    {38, "EYR2", "EYL2"},  {39, "EYR3", "EYL3"},  {45, "MR  ", "ML  "},  {49, "NR3 ", "NL3 "},
    {50, "NR4 ", "NL4 "},  {55, "BR  ", "BL  "},  {57, "DCHN", "DCHN"},  {58, "ADAM", "ADAM"},
    {59, "S8.5", "S8.5"},  {60, "ROR0", "LOR0"},  {64, "ROR4", "LOR4"},  {70, "RCR0", "LCR0"},
    {71, "RCR1", "LCR1"},  {74, "RCHB", "LCHB"},  {75, "RCHN", "LCHN"},  {76, "RCHM", "LCHM"},
    {80, "RJMI", "LJMI"},  {82, "S9.5", "S9.5"},  {83, "S6.5", "S6.5"},  {84, "CHPT", "CHPT"},
    {85, "RBC ", "LBC "},  {87, "RCR2", "LCR2"},  {89, "ROR5", "LOR5"},  {90, "ROR6", "LOR6"},
    {93, "RCHC", "LCHC"},  {199, "EAR7", "EAL7"}, {200, "EAR8", "EAL8"}, {201, "EAR9", "EAL9"},
};

// Runs of slots named by a prefix and a running number from 1.
struct NumberedRun {
  int32_t firstSlot;
  int32_t count;
  char right[4];
  char left[4];
};

// Prefix and number must fit in four characters together, so a three-letter prefix allows at most
// 9 entries. That is why EAR7 to EAR9, at slots far from this run, are in the table of single
// names.
constexpr NumberedRun kNumberedRuns[] = {
    {10, 13, "S", "S"},
    {25, 6, "EAR", "EAL"},
    {kSideEarFirstSlot, 35, "RE", "LE"},
    {kSideProfileFirstSlot, 47, "DN", "DN"},
};

// prefix + number, padded with blanks to four characters.
uint32_t NumberedTag(const char* prefix, int32_t number) {
  char text[32];
  // The trailing blanks guarantee four characters to take: "S" and 1 give "S1  ", "RE" and 35 give
  // "RE35". Anything past the fourth character is dropped.
  std::snprintf(text, sizeof text, "%.3s%d    ", prefix, static_cast<int>(number % 1000));
  return MakeTag({text[0], text[1], text[2], text[3], '\0'});
}

}  // namespace

uint32_t SidePointTag(int32_t slot, bool rightProfile) {
  for (const NamedSlot& named : kNamedSlots) {
    if (named.slot == slot) return MakeTag(rightProfile ? named.right : named.left);
  }
  for (const NumberedRun& run : kNumberedRuns) {
    if (slot >= run.firstSlot && slot < run.firstSlot + run.count) {
      // Numbers start at 1, so slot 10 becomes "S1  " and slot 22 "S13 ".
      return NumberedTag(rightProfile ? run.right : run.left, slot - run.firstSlot + 1);
    }
  }
  return 0;
}

void WriteSidePoints(const QVFloatVector& xs, const QVFloatVector& ys, QVSG_FPCOORDS& pointSet,
                     uint8_t viewKind) {
  if (xs.count < kSideSlotCount || ys.count < kSideSlotCount) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  pointSet.setCollection(MakeTag("FUND"));
  // Every view kind other than 2 gets the left-profile names.
  const bool right = viewKind == 2;
  for (int32_t slot = 0; slot < kSideSlotCount; ++slot) {
    const uint32_t tag = SidePointTag(slot, right);
    if (tag != 0) pointSet.setPoint(tag, xs.data[slot], ys.data[slot], 0.0f, 1.0f);
  }
}
