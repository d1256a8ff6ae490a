/*
 * Exercises a fixed vocabulary of point ids and curve ids that is looked up by index, by id and by
 * mirror partner. A collection is made from a type tag, owned by the test and asked through calls
 * that return false when they have no answer and otherwise fill an out parameter. Index and id
 * lookups are checked against each other, and mirrors are checked by applying them twice. Most of
 * the detail concerns FUND, the one tested vocabulary with curves, whose lists one collection can
 * replace without touching another.
 */
#include "scenegraph/fp_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "support/scene_nodes.h"

namespace {

using qvzep_test::Name;

// createForType returns a raw pointer that the caller owns. Wrapping it at once means that a
// failed ASSERT, which returns early, still frees the collection.
struct Deleter {
  void operator()(QVFPCOLLECTION* c) const { delete c; }
};
using Collection = std::unique_ptr<QVFPCOLLECTION, Deleter>;

// Name pads short text with blanks, so "FT" becomes the same tag as "FT  ".
Collection Make(const char* type) { return Collection(QVFPCOLLECTION::createForType(Name(type))); }

// A missing partner is recorded as a non-fatal failure and 0 is returned, so a loop over many ids
// still reports the rest.
uint32_t Mirror(const QVFPCOLLECTION& c, const char* id) {
  uint32_t m = 0;
  EXPECT_TRUE(c.getMirrorPointId(Name(id), &m)) << id;
  return m;
}

// BETA is an alias: the object it yields reports FUND as its type. A tag that matches nothing,
// such as XYZ0, yields an empty UNKN collection and not a null pointer.
TEST(FpCollectionTest, EveryVocabularyHasItsSizeAndType) {
  const struct {
    const char* asked;
    const char* type;
    int points;
    int curves;
  } cases[] = {
      {"PIR0", "PIR0", 52, 0}, {"SCA0", "SCA0", 69, 0}, {"SPC0", "SPC0", 8, 0},
      {"MP40", "MP40", 84, 0}, {"FUND", "FUND", 432, 48}, {"BETA", "FUND", 432, 48},
      {"LAND", "LAND", 80, 0}, {"UNKN", "UNKN", 0, 0},   {"XYZ0", "UNKN", 0, 0},
  };
  for (const auto& test : cases) {
    Collection c = Make(test.asked);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getType(), Name(test.type)) << test.asked;
    EXPECT_EQ(c->getNumPoints(), test.points) << test.asked;
    EXPECT_EQ(c->getNumCurves(), test.curves) << test.asked;
  }
}

// Applying the mirror twice must lead back to the start, so the mapping is its own inverse and no
// two points can share a partner. UNKN is left out because it has no ids to walk.
TEST(FpCollectionTest, MirrorOfMirrorIsIdentityAndIdsAreUnique) {
  for (const char* type : {"PIR0", "SCA0", "SPC0", "MP40", "FUND", "LAND"}) {
    SCOPED_TRACE(type);
    Collection c = Make(type);
    std::set<uint32_t> seen;
    for (int32_t i = 0; i < c->getNumPoints(); ++i) {
      uint32_t id = 0;
      uint32_t mirror = 0;
      uint32_t back = 0;
      uint32_t index = 0;
      ASSERT_TRUE(c->getPointId(static_cast<uint32_t>(i), &id));
      // insert reports false in second for an id already seen. A duplicate would also break the
      // index check below, since one id cannot map back to two positions.
      EXPECT_TRUE(seen.insert(id).second);
      ASSERT_TRUE(c->getPointIndex(id, &index));
      EXPECT_EQ(index, static_cast<uint32_t>(i));
      ASSERT_TRUE(c->getMirrorPointId(id, &mirror));
      ASSERT_TRUE(c->getMirrorPointId(mirror, &back));  // the mirror is in the vocabulary
      EXPECT_EQ(back, id);
    }
    for (int32_t i = 0; i < c->getNumCurves(); ++i) {
      uint32_t id = 0;
      uint32_t mirror = 0;
      uint32_t back = 0;
      ASSERT_TRUE(c->getCurveId(static_cast<uint32_t>(i), &id));
      ASSERT_TRUE(c->getMirrorCurveId(id, &mirror));
      ASSERT_TRUE(c->getMirrorCurveId(mirror, &back));
      EXPECT_EQ(back, id);
      // Partner curves must have equally many points, or they could not be matched position by
      // position.
      EXPECT_EQ(c->getCurvePointCount(mirror), c->getCurvePointCount(id));
    }
  }
}

TEST(FpCollectionTest, FundLookups) {
  Collection c = Make("FUND");
  uint32_t id = 0;
  uint32_t index = 0;
  EXPECT_TRUE(c->getPointId(0, &id));
  EXPECT_EQ(id, Name("FT"));
  EXPECT_TRUE(c->getPointId(431, &id));
  EXPECT_EQ(id, Name("TXLC"));
  EXPECT_FALSE(c->getPointId(432, &id));
  // The index is unsigned, so -1 arrives as 4294967295 and has to be refused like any index past
  // 431.
  EXPECT_FALSE(c->getPointId(static_cast<uint32_t>(-1), &id));
  EXPECT_TRUE(c->getPointIndex(Name("N125"), &index));
  EXPECT_EQ(index, 188u);
  EXPECT_FALSE(c->getPointIndex(Name("ZZZZ"), &index));
  EXPECT_FALSE(c->getPointIndex(MakeTag("FT\0\0"), &index));  // ids carry their blanks
  // The rows the reconstruction names, 1-based.
  const struct {
    uint32_t row;
    const char* id;
  } rows[] = {{40, "EYR3"}, {44, "EYL3"}, {58, "DCHN"}, {85, "CHPT"}, {296, "DN42"},
              {299, "DN45"}, {363, "EAR7"}, {368, "EAL9"}};
  for (const auto& row : rows) {
    // Rows count from 1 and indices from 0, so row 40, EYR3, is asked for as index 39.
    EXPECT_TRUE(c->getPointId(row.row - 1, &id));
    EXPECT_EQ(id, Name(row.id)) << row.row;
  }
}

// Swapping R and L in an id is not enough. Some runs are reversed, so that the numbers of a pair
// have a fixed sum: 8 for ER1 and EL7, 20 for ER8 and EL12, 22 for JW1 and JW21. Others are
// shifted: N1 goes with N6 and N11 with N15. A reversed run of odd length has a centre that is its
// own partner, such as M4.
TEST(FpCollectionTest, FundMirrorFamilies) {
  Collection c = Make("FUND");
  const struct {
    const char* id;
    const char* mirror;
  } cases[] = {
      {"FT", "FT"},     {"ER1", "EL7"},   {"ER7", "EL1"},   {"ER8", "EL12"},  {"ER12", "EL8"},
      {"ER13", "EL18"}, {"ER18", "EL13"}, {"JW1", "JW21"},  {"JW11", "JW11"}, {"JW22", "JW23"},
      {"N125", "N165"}, {"N1", "N6"},     {"N5", "N10"},    {"N11", "N15"},   {"N14", "N18"},
      {"M1", "M7"},     {"M4", "M4"},     {"M8", "M12"},    {"M10", "M10"},   {"M13", "M19"},
      {"M16", "M16"},   {"M20", "M24"},   {"M22", "M22"},   {"EAR9", "EAL9"}, {"ROR0", "LOR0"},
      {"UR6", "UL6"},   {"RE35", "LE35"}, {"FFRA", "FFLA"}, {"TXRC", "TXLC"}, {"FR53", "FL53"},
      {"RCHC", "LCHC"}, {"S102", "S102"}, {"S607", "S607"}, {"DN47", "DN47"}, {"UF3", "UF3"},
      {"S8.5", "S8.5"}, {"NER2", "NEL2"}, {"ERR8", "ERL8"}, {"RJMI", "LJMI"}, {"MR", "ML"},
  };
  for (const auto& test : cases) EXPECT_EQ(Mirror(*c, test.id), Name(test.mirror)) << test.id;
  // Points on the middle line: FT, FB, S1..S13, S8.5, S9.5, S6.5, the sixteen
  // S102..S607, DCHN, ADAM, CHPT, UF0..UF6, DN1..DN47 and the centres of the
  // reversed mouth and jaw runs.
  int own = 0;
  for (uint32_t i = 0; i < 432; ++i) {
    uint32_t id = 0;
    uint32_t m = 0;
    c->getPointId(i, &id);
    c->getMirrorPointId(id, &m);
    own += m == id ? 1 : 0;
  }
  // The points named above add up to 2 + 13 + 3 + 16 + 3 + 7 + 47 = 91. The five centres JW11, M4,
  // M10, M16 and M22 make it 96.
  EXPECT_EQ(own, 96);
}

TEST(FpCollectionTest, OtherVocabularyMirrors) {
  // The collection is a temporary that lives until the end of the full expression, so the
  // reference passed to Mirror stays valid during the call.
  EXPECT_EQ(Mirror(*Make("MP40"), "3.7"), Name("3.12"));
  EXPECT_EQ(Mirror(*Make("MP40"), "2.10"), Name("2.10"));
  EXPECT_EQ(Mirror(*Make("SCA0"), "L16"), Name("R16"));
  EXPECT_EQ(Mirror(*Make("SCA0"), "PTR8"), Name("PTL8"));
  EXPECT_EQ(Mirror(*Make("SCA0"), "PM07"), Name("PM07"));
  EXPECT_EQ(Mirror(*Make("PIR0"), "PC04"), Name("PC02"));
  EXPECT_EQ(Mirror(*Make("SPC0"), "SP08"), Name("SP07"));
  EXPECT_EQ(Mirror(*Make("LAND"), "RCHB"), Name("LCHB"));
  EXPECT_EQ(Mirror(*Make("LAND"), "VC5"), Name("VC5"));
  uint32_t m = 0;
  // FB is a point of FUND but not of LAND, and a collection answers for its own ids alone.
  EXPECT_FALSE(Make("LAND")->getMirrorPointId(Name("FB"), &m));
}

TEST(FpCollectionTest, FundCurves) {
  Collection c = Make("FUND");
  uint32_t point = 0;
  uint32_t mirror = 0;
  EXPECT_EQ(c->getCurvePointCount(Name("FCTR")), 17);
  EXPECT_EQ(c->getCurvePointCount(Name("SCT0")), 31);
  // FT is a point and not a curve. An id that names no curve has a count of 0, which a loop over
  // its points handles without a special case.
  EXPECT_EQ(c->getCurvePointCount(Name("FT")), 0);
  EXPECT_TRUE(c->getCurvePoint(Name("FCTR"), 0, &point));
  EXPECT_EQ(point, Name("EAR1"));
  EXPECT_TRUE(c->getCurvePoint(Name("FCTR"), 16, &point));
  EXPECT_EQ(point, Name("EAL1"));
  // FCTR has 17 points, so 16 is its last position. One past the end and a negative position are
  // both refused.
  EXPECT_FALSE(c->getCurvePoint(Name("FCTR"), 17, &point));
  EXPECT_FALSE(c->getCurvePoint(Name("FCTR"), -1, &point));
  EXPECT_TRUE(c->getMirrorCurveId(Name("RUEY"), &mirror));
  EXPECT_EQ(mirror, Name("LUEY"));
  EXPECT_TRUE(c->getMirrorCurveId(Name("MASK"), &mirror));
  EXPECT_EQ(mirror, Name("MASK"));
  uint32_t id = 0;
  EXPECT_TRUE(c->getCurveId(47, &id));
  EXPECT_EQ(id, Name("CMSK"));
  EXPECT_FALSE(c->getCurveId(48, &id));
  for (const char* type : {"PIR0", "SCA0", "SPC0", "MP40", "LAND", "UNKN"}) {
    EXPECT_EQ(Make(type)->getCurvePointCount(Name("FCTR")), 0) << type;
  }
}

TEST(FpCollectionTest, CurveListQuirksAreKept) {
  Collection c = Make("FUND");
  // A failed lookup is reported here and gives 0. Without that check, two failed lookups would
  // compare equal in the test for closed curves below.
  auto pointAt = [&](const char* curve, int position) {
    uint32_t p = 0;
    EXPECT_TRUE(c->getCurvePoint(Name(curve), position, &p));
    return p;
  };
  // Ids in curve lists that are not points of the vocabulary.
  EXPECT_EQ(pointAt("RNST", 1), Name("S165"));
  EXPECT_EQ(pointAt("LNST", 1), Name("S125"));
  EXPECT_EQ(pointAt("SMSK", 2), Name("NR"));
  EXPECT_EQ(pointAt("SMSK", 8), Name("NL"));
  uint32_t index = 0;
  for (const char* id : {"S165", "S125", "NR", "NL"}) {
    EXPECT_FALSE(c->getPointIndex(Name(id), &index)) << id;
  }
  // Every other id of every curve is a point of the vocabulary.
  int strangers = 0;
  for (uint32_t i = 0; i < 48; ++i) {
    uint32_t curve = 0;
    c->getCurveId(i, &curve);
    for (int32_t k = 0; k < c->getCurvePointCount(curve); ++k) {
      uint32_t p = 0;
      c->getCurvePoint(curve, k, &p);
      // This counts occurrences, not distinct ids. The total of 4 is therefore used up by RNST,
      // LNST and the two places in SMSK, and a new stray id anywhere would raise it.
      strangers += c->getPointIndex(p, &index) ? 0 : 1;
    }
  }
  EXPECT_EQ(strangers, 4);
  // MASK and CMSK are closed.
  EXPECT_EQ(pointAt("MASK", 0), pointAt("MASK", 10));
  // A closed list repeats its first point at the end, here at position 10, so code that draws it
  // needs no extra closing step.
  EXPECT_EQ(pointAt("CMSK", 0), Name("S4"));
  EXPECT_EQ(pointAt("CMSK", 10), Name("S4"));
}

TEST(FpCollectionTest, SetCurveRepointsAKnownCurveOnly) {
  Collection c = Make("FUND");
  // Static storage lets the list outlive the collection, even if setCurve keeps the pointer it is
  // given.
  static const uint32_t kList[2] = {Name("FT"), Name("FB")};
  c->setCurve(Name("MOUT"), 2, kList);
  c->setCurve(Name("NONE"), 2, kList);
  EXPECT_EQ(c->getCurvePointCount(Name("MOUT")), 2);
  uint32_t p = 0;
  EXPECT_TRUE(c->getCurvePoint(Name("MOUT"), 1, &p));
  EXPECT_EQ(p, Name("FB"));
  // Another collection of the same vocabulary keeps the constant list.
  EXPECT_EQ(Make("FUND")->getCurvePointCount(Name("MOUT")), 5);
}

// The empty vocabulary is a real object, so callers can query it without a null check and get
// false or 0.
TEST(FpCollectionTest, UnknownCollectionAnswersNothing) {
  Collection c = Make("UNKN");
  uint32_t out = 0;
  EXPECT_FALSE(c->getPointId(0, &out));
  EXPECT_FALSE(c->getPointIndex(Name("FT"), &out));
  EXPECT_FALSE(c->getMirrorPointId(Name("FT"), &out));
  EXPECT_FALSE(c->getCurveId(0, &out));
  EXPECT_FALSE(c->getCurveIndex(Name("FCTR"), &out));
  EXPECT_FALSE(c->getCurvePoint(Name("FCTR"), 0, &out));
  EXPECT_EQ(c->getCurvePointCount(Name("FCTR")), 0);
}

}  // namespace
