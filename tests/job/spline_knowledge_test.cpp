// The spline knowledge: which points, in which order, make up each of the
// 48 curves of a "FUND" set in each kind of view.
#include "job/spline_knowledge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// A curve of a table: its id and its point ids, blank-separated, without
// their padding.
struct CurveRow {
  const char* curve;
  const char* points;
};

// The row number is the curve's index in the collection, and CheckTable compares row by row, so
// the order of the rows is part of the expectation. Lists may name ids that the collection does
// not have; CheckTable drops those.
const CurveRow kLeftTable[48] = {
    {"FCTR", "FT EAL6 EAL1"},
    {"FCT1", "EAL1 LJMI FL1 FB"},
    {"SCT0", "S1 S2 S3 S4 FT S5 S6 DN1 DN2 DN3 DN4 S6.5 S7 DN5"},
    {"SCT1", "DN5 DN6 DN7 DN8 DN9 DN10 DN11 DN12 DN13 DN14 DN15"},
    {"SCT2", "DN15 DN16 DN17 DN18 DN19 DN20 DN21 DN22 DN23"},
    {"SCT3", "DN23 DN24 DN25 DN26 DN27 DN28 DN29"},
    {"SCT4", "DN29 DN30 DN31 DN32 DN33 DN34 DN35 DN36 DN37 DN38 DN39 DN40 DN41 DN42 DN43 DN44 DN45 DN46 DN47"},
    {"RUEY", "EYR3 EYR1 EYR4"},
    {"RLEY", "EYR3 EYR2 EYR4"},
    {"RERP", "ER3 ER11"},
    {"RELP", "ER5 ER9"},
    {"LUEY", "EYL3 EYL1 EYL4"},
    {"LLEY", "EYL3 EYL2 EYL4"},
    {"LERP", "EL3 EL11"},
    {"LELP", "EL5 EL9"},
    {"RORB", "ROR5 ROR4 ROR3 ROR2 ROR1 ROR0 ROR6"},
    {"LORB", "LOR5 LOR4 LOR3 LOR2 LOR1 LOR0 LOR6"},
    {"RCHK", "RCHB RCHN RCHM RCHC"},
    {"LCHK", "LCHB LCHN LCHM LCHC"},
    {"REBR", "BR RBC S7"},
    {"LEBR", "BL LBC S7"},
    {"RCRS", "NR4 RCR0 RCR1 RCR2 FR1"},
    {"LCRS", "NL4 LCR0 LCR1 LCR2 FL1"},
    {"NOSR", "NR3 NR4"},
    {"NOSL", "NL4 NL3"},
    {"NORR", "NR1 NR2"},
    {"NORL", "NL2 NL1"},
    {"RNST", "N15 N165 N18"},
    {"LNST", "N11 N125 N14"},
    {"REA1", "EAR1 EAR2"},
    {"REA2", "EAR2 EAR3"},
    {"REA3", "EAR3 EAR7 EAR4"},
    {"REA4", "EAR4 EAR8 EAR5"},
    {"REA5", "EAR5 EAR9 EAR6"},
    {"LEA1", "EAL1 EAL2"},
    {"LEA2", "EAL2 EAL3"},
    {"LEA3", "EAL3 EAL7 EAL4"},
    {"LEA4", "EAL4 EAL8 EAL5"},
    {"LEA5", "EAL5 EAL9 EAL6"},
    {"ULIP", "MR S11 ML"},
    {"LLIP", "MR S13 ML"},
    {"MOUT", "MR S12 ML"},
    {"RNEK", "NER1 NER2"},
    {"LNEK", "NEL1 NEL2"},
    {"MASK", "S5 FR5 FR4 FR3 RJMI ADAM LJMI FL3 FL4 FL5 S5"},
    {"FMSK", "ADAM"},
    {"SMSK", "ADAM"},
    {"CMSK", "ADAM"},
};

// The right profile: the left profile's table but for these rows.
const struct {
  // The position in kLeftTable of the row to replace. Entry 45, for example, makes FMSK start from
  // FR5 where the left profile has ADAM.
  int index;
  CurveRow row;
} kRightProfileRows[] = {
    {0, {"FCTR", "FT EAR6 EAR1"}},
    {1, {"FCT1", "EAR1 RJMI FR1 FB"}},
    {45, {"FMSK", "FR5"}},
    {46, {"SMSK", "FHR"}},
    {47, {"CMSK", "S4"}},
};

// Copies the left table and then overwrites the rows listed above, so a change to a shared row in
// kLeftTable also changes what is expected of right profiles.
std::array<CurveRow, 48> RightTable() {
  std::array<CurveRow, 48> table;
  std::copy(std::begin(kLeftTable), std::end(kLeftTable), table.begin());
  for (const auto& r : kRightProfileRows) table[r.index] = r.row;
  return table;
}
// Filled at program start. Both tables it reads hold constants and are defined above it, so they
// are ready by then.
const std::array<CurveRow, 48> kRightTable = RightTable();

// In this view FCTR runs from JW18 over FT to JW4 and FCT1 returns from JW4 to JW18, so the two
// share their end points and close the outline. SCT0 to SCT4 likewise start where the previous
// curve ends.
const CurveRow kFrontTable[48] = {
    {"FCTR", "JW18 FL4 FL5 FT FR5 FR4 JW4"},
    {"FCT1", "JW4 JW5 JW6 JW7 JW8 JW9 JW10 JW11 JW12 JW13 JW14 JW15 JW16 JW17 JW18"},
    {"SCT0", "FT S8"},
    {"SCT1", "S8 S9"},
    {"SCT2", "S9 S10"},
    {"SCT3", "S10 M4 M10"},
    {"SCT4", "M10 M16 FB ADAM"},
    {"RUEY", "ER1 ER2 ER3 ER4 ER5 ER6 ER7"},
    {"RLEY", "ER1 ER12 ER11 ER10 ER9 ER8 ER7"},
    {"RERP", "ER3 ER14 ER11"},
    {"RELP", "ER5 ER17 ER9"},
    {"LUEY", "EL7 EL6 EL5 EL4 EL3 EL2 EL1"},
    {"LLEY", "EL7 EL8 EL9 EL10 EL11 EL12 EL1"},
    {"LERP", "EL3 EL14 EL11"},
    {"LELP", "EL5 EL17 EL9"},
    {"RORB", "ROR5 ROR4 ROR3 ROR2 ROR1 ROR0 ROR6"},
    {"LORB", "LOR5 LOR4 LOR3 LOR2 LOR1 LOR0 LOR6"},
    {"RCHK", "RCHB RCHN RCHM RCHC"},
    {"LCHK", "LCHB LCHN LCHM LCHC"},
    {"REBR", "BR RBC S7"},
    {"LEBR", "BL LBC S7"},
    {"RCRS", "N1 N2 RCR0 RCR1 RCR2 FR1"},
    {"LCRS", "N6 N7 LCR0 LCR1 LCR2 FL1"},
    {"NOSR", "N1 N2 N3 N4 N5"},
    {"NOSL", "N10 N9 N8 N7 N6"},
    {"NORR", "ROR5 ROR4 ROR3 NR1 NR2"},
    {"NORL", "NL2 NL1 LOR3 LOR4 LOR5"},
    {"RNST", "N15 N16 N17 N18"},
    {"LNST", "N11 N12 N13 N14"},
    {"REA1", "EAR1 EAR2"},
    {"REA2", "EAR2 EAR3"},
    {"REA3", "EAR3 EAR7 EAR4"},
    {"REA4", "EAR4 EAR8 EAR5"},
    {"REA5", "EAR5 EAR9 EAR6"},
    {"LEA1", "EAL1 EAL2"},
    {"LEA2", "EAL2 EAL3"},
    {"LEA3", "EAL3 EAL7 EAL4"},
    {"LEA4", "EAL4 EAL8 EAL5"},
    {"LEA5", "EAL5 EAL9 EAL6"},
    {"ULIP", "M1 M2 M3 M4 M5 M6 M7"},
    {"LLIP", "M1 M14 M15 M16 M17 M18 M7"},
    {"MOUT", "M1 M12 M11 M10 M9 M8 M7"},
    {"RNEK", "NER1 NER2"},
    {"LNEK", "NEL1 NEL2"},
    {"MASK", "S5 FR5 FR4 FR3 RJMI ADAM LJMI FL3 FL4 FL5 S5"},
    {"FMSK", "FR5"},
    {"SMSK", "FHR"},
    {"CMSK", "S4"},
};

// The outline closes at the ears here: FCTR goes from EAR1 to EAL1 and FCT1 back again. FMSK, SMSK
// and CMSK, single points in the other views, are long chains from one side of the head to the
// other.
const CurveRow kHeadTable[48] = {
    {"FCTR", "EAR1 EAR6 FR41 FR42 FR5 FR51 FR52 FR53 FT FL53 FL52 FL51 FL5 FL42 FL41 EAL6 EAL1"},
    {"FCT1", "EAL1 JW17 LJMI JW16 JW15 JW14 JW13 FL1 JW12 FB JW10 FR1 JW9 JW8 JW7 JW6 RJMI JW5 EAR1"},
    {"SCT0", "S1 S102 S104 S106 S2 S202 S204 S206 S3 S302 S304 S306 S4 S401 S402 S403 FT S404 S406 S408 S5 S6 S607 DN1 DN3 S6.5 DN4 S7 DN5 DN6 S8"},
    {"SCT1", "S8 DN7 DN9 S8.5 DN10 DN11 DN12 S9"},
    {"SCT2", "S9 DN21 S9.5 DN22 DN23 S10"},
    {"SCT3", "S10 DN24 DN25 S11 DN29 S12"},
    {"SCT4", "S12 DN31 S13 DN34 DN35 DN36 CHPT DN37 FB DN42 DCHN DN45 DN46 ADAM"},
    {"RUEY", "EYR3 ER3 EYR1 ER5 EYR4"},
    {"RLEY", "EYR3 ER11 EYR2 ER9 EYR4"},
    {"RERP", "ER3 ER11"},
    {"RELP", "ER5 ER9"},
    {"LUEY", "EYL3 EL5 EYL1 EL3 EYL4"},
    {"LLEY", "EYL3 EL9 EYL2 EL11 EYL4"},
    {"LERP", "EL3 EL11"},
    {"LELP", "EL5 EL9"},
    {"RORB", "ROR5 ROR4 ROR3 ROR2 ROR1 ROR0 ROR6"},
    {"LORB", "LOR5 LOR4 LOR3 LOR2 LOR1 LOR0 LOR6"},
    {"RCHK", "RCHB RCHN RCHM RCHC"},
    {"LCHK", "LCHB LCHN LCHM LCHC"},
    {"REBR", "BR RBC"},
    {"LEBR", "BL LBC"},
    {"RCRS", "N1 RCR0 RCR1 RCR2 FR1"},
    {"LCRS", "N6 LCR0 LCR1 LCR2 FL1"},
    {"NOSR", "NR3 N2 N3 N4 NR4"},
    {"NOSL", "NL4 N9 N8 N7 NL3"},
    {"NORR", "NR1 NR2"},
    {"NORL", "NL1 NL2"},
    {"RNST", "N15 N165 N18"},
    {"LNST", "N11 N125 N14"},
    {"REA1", "EAR1 EAR2"},
    {"REA2", "EAR2 EAR3"},
    {"REA3", "EAR3 EAR7 EAR4"},
    {"REA4", "EAR4 EAR8 EAR5"},
    {"REA5", "EAR5 EAR9 EAR6"},
    {"LEA1", "EAL1 EAL2"},
    {"LEA2", "EAL2 EAL3"},
    {"LEA3", "EAL3 EAL7 EAL4"},
    {"LEA4", "EAL4 EAL8 EAL5"},
    {"LEA5", "EAL5 EAL9 EAL6"},
    {"ULIP", "MR M3 S11 M5 ML"},
    {"LLIP", "MR M15 S13 M17 ML"},
    {"MOUT", "MR M9 S12 M11 ML"},
    {"RNEK", "NER1 NER2"},
    {"LNEK", "NEL1 NEL2"},
    {"MASK", "S5 FR5 FR4 FR3 RJMI ADAM LJMI FL3 FL4 FL5 S5"},
    {"FMSK", "TXRA TXRB TXRC FFRA FFR8 FFR2 RCHC JW8 ADAM JW14 LCHC FFL2 FFL8 FFLA TXLC TXLB TXLA"},
    {"SMSK", "TXR9 TXR8 ROR5 EYR3 RCR0 MR FR1 ADAM FL1 ML LCR0 EYL3 LOR5 TXL8 TXL9"},
    {"CMSK", "FHR TXR5 BR RCHB RCHN RCHM RCR2 JW9 ADAM JW13 LCR2 LCHM LCHN LCHB BL TXL5 FHL"},
};

// Pads with blanks to the four characters of a tag, so "FT" becomes "FT  " and "S6.5" stays as it
// is. Characters beyond the fourth are ignored.
uint32_t Id(const std::string& text) {
  char padded[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
  return MakeTag(padded);
}

// Splits at white space, which is why the tables write their ids unpadded. Order and repeats are
// kept; MASK, for one, begins and ends with S5.
std::vector<uint32_t> Ids(const char* points) {
  std::vector<uint32_t> ids;
  std::istringstream in(points);
  std::string word;
  while (in >> word) ids.push_back(Id(word));
  return ids;
}

// Undoes Id by reading the bytes of the tag in memory order and cutting off the padding. This
// needs MakeTag to put the first character at the lowest address.
std::string Name(uint32_t id) {
  std::string s(reinterpret_cast<const char*>(&id), 4);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A "FUND" set with every point set; point i at (i, 2 i, 3 i, 1).
void SetEveryPoint(QVSG_FPCOORDS& set) {
  // The type has to be set before the loop, which asks the set how many points it has.
  set.setCollection(MakeTag("FUND"));
  for (int32_t i = 0; i < set.getNumPoints(); ++i) {
    // x carries the point's own index, so CurvePoints can later tell from a control point alone
    // which point it came from. Small whole numbers are exact in a float, so the way back loses
    // nothing.
    set.setPointAt(static_cast<uint32_t>(i), static_cast<float>(i), 2.0f * i, 3.0f * i, 1.0f);
  }
}

// The ids of the curve's control points, from their coordinates.
std::vector<uint32_t> CurvePoints(const QVSG_FPCOORDS& set, int32_t curve) {
  std::vector<uint32_t> ids;
  const QVSG_SPLINE* spline = set.getCurveAt(static_cast<uint32_t>(curve));
  // A curve that was not built gives an empty list, which matches a table row with no known ids.
  if (spline == nullptr) return ids;
  for (int32_t k = 0; k < spline->getCount(); ++k) {
    QVSG_SPLINEPOINT p;
    spline->getPoint(k, &p);
    const uint32_t index = static_cast<uint32_t>(p.x);
    // The other coordinates follow from x, so these checks show that a control point was taken
    // whole from a single point. Index 7, for instance, has to give (7, 14, 21, 1).
    EXPECT_EQ(p.y, 2.0f * p.x);
    EXPECT_EQ(p.z, 3.0f * p.x);
    EXPECT_EQ(p.w, 1.0f);
    ids.push_back(set.getPointId(index));
  }
  return ids;
}


// Adapts BuildHeadSplines, which takes a further argument, to the two-parameter signature that
// CheckTable calls.
void BuildHead(ZEPSplineKnowledge& k, QVSG_FPCOORDS& set) { k.BuildHeadSplines(set, 2); }

// table: the 48 rows of the view.
void CheckTable(const char* view, const CurveRow* table,
                void (*build)(ZEPSplineKnowledge&, QVSG_FPCOORDS&)) {
  // Builds the curves on a full collection, so that a curve can lack a listed point only because
  // the collection has no such id.
  QVSG_FPCOORDS set;
  SetEveryPoint(set);
  ZEPSplineKnowledge knowledge;
  build(knowledge, set);
  // A fatal check, because the loop below indexes the 48 rows of the table with the curve number.
  ASSERT_EQ(set.getNumCurves(), 48);
  for (int32_t curve = 0; curve < 48; ++curve) {
    EXPECT_EQ(Name(set.getCurveId(static_cast<uint32_t>(curve))), table[curve].curve)
        << view << " curve " << curve;
    // The list's ids that the collection knows, in the list's order.
    std::vector<uint32_t> expected;
    // The expected list comes from the same collection that the builder used: ids it does not know
    // are dropped, and the rest keep their order and repeats.
    for (uint32_t id : Ids(table[curve].points)) {
      uint32_t index;
      if (set.getPointIndex(id, &index)) expected.push_back(id);
    }
    EXPECT_EQ(CurvePoints(set, curve), expected) << view << " " << table[curve].curve;
  }
}

TEST(SplineKnowledge, CurveTablesOfEachView) {
  // The lambdas capture nothing, so they convert to the plain function pointer that CheckTable
  // expects.
  CheckTable("left", kLeftTable, [](ZEPSplineKnowledge& k, QVSG_FPCOORDS& s) { k.BuildLeftSplines(s); });
  CheckTable("right", kRightTable.data(),
             [](ZEPSplineKnowledge& k, QVSG_FPCOORDS& s) { k.BuildRightSplines(s); });
  CheckTable("front", kFrontTable,
             [](ZEPSplineKnowledge& k, QVSG_FPCOORDS& s) { k.BuildFrontSplines(s); });
  CheckTable("head", kHeadTable, &BuildHead);
}

TEST(SplineKnowledge, OnlyTheSetPointsOfAListMakeItsCurve) {
  QVSG_FPCOORDS set;
  set.setCollection(MakeTag("FUND"));
  set.setPoint(MakeTag("FT  "), 10, 20, 0, 1);
  set.setPoint(MakeTag("S9  "), 30, 40, 0, 1);
  ZEPSplineKnowledge knowledge;
  // With two points set out of the whole collection, most lists have nothing to offer, and the
  // others shrink to the one point they contain.
  knowledge.BuildFrontSplines(set);
  const auto single = [&](const char* curve, float x, float y) {
    const QVSG_SPLINE* spline = set.getCurve(Id(curve));
    ASSERT_NE(spline, nullptr) << curve;
    // A single point is enough for a curve to count as built. The fatal checks leave just this
    // lambda, so the remaining curves are still examined.
    ASSERT_EQ(spline->getCount(), 1) << curve;
    QVSG_SPLINEPOINT p;
    spline->getPoint(0, &p);
    EXPECT_EQ(p.x, x) << curve;
    EXPECT_EQ(p.y, y) << curve;
  };
  single("SCT0", 10, 20);  // FT S8
  single("SCT1", 30, 40);  // S8 S9
  single("SCT2", 30, 40);  // S9 S10
  int setCurves = 0;
  for (int32_t curve = 0; curve < 48; ++curve) setCurves += set.isCurveSet(static_cast<uint32_t>(curve));
  // FT occurs in FCTR and SCT0, and S9 in SCT1 and SCT2. The other lists of the front view contain
  // neither point, so their curves must stay unset.
  EXPECT_EQ(setCurves, 4);  // and FCTR: JW18 FL4 FL5 FT FR5 FR4 JW4
  EXPECT_EQ(set.countSetPoints(), 2);  // points are only read
}

TEST(SplineKnowledge, RebuildingReplacesCurvesThatHaveAPoint) {
  QVSG_FPCOORDS set;
  SetEveryPoint(set);
  ZEPSplineKnowledge knowledge;
  // This first build gives every curve of the full set its starting shape, including the NORR that
  // has to outlast the second build.
  knowledge.BuildRightSplines(set);
  // Move FT, unset every point of the nose ridge curve NORR (NR1 NR2).
  set.setPoint(MakeTag("FT  "), 500, 600, 0, 1);
  QVSG_FPCOORDS fewer;
  fewer.copy(set);
  for (const char* id : {"NR1 ", "NR2 "}) {
    uint32_t index;
    ASSERT_TRUE(fewer.getPointIndex(Id(id), &index));
    // A set holding just the point to remove, subtracted from the whole. The result goes into a
    // third set and is copied back, so subtract does not write into its own input.
    QVSG_FPCOORDS one;
    one.setCollection(MakeTag("FUND"));
    one.setPointAt(index, 0, 0, 0, 0);
    QVSG_FPCOORDS rest;
    rest.subtract(fewer, one);
    fewer.copy(rest);
  }
  // NORR now has no set point left, while FCTR still has all of its own. The copies made above
  // must have carried the curves along for the old NORR to be found afterwards.
  knowledge.BuildRightSplines(fewer);
  // FCTR (FT EAR6 EAR1) starts at the moved FT; NORR keeps its old curve.
  QVSG_SPLINEPOINT p;
  ASSERT_NE(fewer.getCurve(Id("FCTR")), nullptr);
  fewer.getCurve(Id("FCTR"))->getPoint(0, &p);
  // SetEveryPoint gave FT its index as x, so 500 can come only from the move, which shows that
  // FCTR was built anew.
  EXPECT_EQ(p.x, 500);
  uint32_t nr1;
  fewer.getPointIndex(Id("NR1"), &nr1);
  ASSERT_NE(fewer.getCurve(Id("NORR")), nullptr);
  // Both old control points remain. A builder that cleared a curve before looking for points would
  // leave none here.
  EXPECT_EQ(fewer.getCurve(Id("NORR"))->getCount(), 2);
  fewer.getCurve(Id("NORR"))->getPoint(0, &p);
  // The first control point still has the x that SetEveryPoint gave NR1, which is its index,
  // although the point itself is no longer set.
  EXPECT_EQ(p.x, static_cast<float>(nr1));
}

TEST(SplineKnowledge, LeftAndRightProfilesDifferInFiveCurves) {
  std::vector<int> differing;
  for (int curve = 0; curve < 48; ++curve) {
    // One side is a std::string, so the texts are compared and not the addresses of the literals.
    if (std::string(kLeftTable[curve].points) != kRightTable[curve].points) differing.push_back(curve);
  }
  // First the tables themselves are checked, then the loop below checks the built curves for the
  // same five differences.
  EXPECT_EQ(differing, (std::vector<int>{0, 1, 45, 46, 47}));
  QVSG_FPCOORDS left;
  QVSG_FPCOORDS right;
  SetEveryPoint(left);
  SetEveryPoint(right);
  ZEPSplineKnowledge knowledge;
  knowledge.BuildLeftSplines(left);
  knowledge.BuildRightSplines(right);
  for (int curve = 0; curve < 48; ++curve) {
    // Both sets have identical points, so a difference between the two lists can come only from
    // the choice of points in the builders.
    const bool same = CurvePoints(left, curve) == CurvePoints(right, curve);
    // Equality is expected for curves 2 to 44 and a difference for 0, 1 and 45 to 47, so the check
    // also fails if a curve that should differ comes out the same.
    EXPECT_EQ(same, curve != 0 && curve != 1 && curve < 45) << curve;
  }
}

}  // namespace
