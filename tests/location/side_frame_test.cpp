// The side analyser's frame: guide-point reading, the slot maps, the
// cluster-flag bookkeeping and the layout test of the guide points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "support/image_fixtures.h"
#include "foundation/float_vector.h"
#include "location/image_analysis_side.h"
#include "location/side_guide_points.h"
#include "location/side_point_layout.h"
#include "location/side_slots.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

using qvzep_test::CaughtCode;

// Tests the bookkeeping around the side frame: reading seven tagged guide points for a view kind,
// mapping model points to slots and back, moving cluster flags between search stages, and checking
// the layout of the guide points. kRightGuides serves both guide-point tests: FillGuideSet turns
// it into a tagged collection, and GoodLayout turns it into a valid layout that the cases then
// break. Expected failures are compared as error codes through CaughtCode, where -1 stands for
// nothing thrown.
struct Tagged {
  const char* tag;
  float x, y;
};

// A right profile's seven guide points and the left tags of the same.
const Tagged kRightGuides[] = {{"S8  ", 380, 250}, {"FB  ", 360, 420}, {"S9  ", 400, 300},
                               {"EYR3", 340, 230}, {"EAR1", 250, 280}, {"FT  ", 300, 100},
                               {"S3  ", 150, 150}};

// Copies four characters and a terminator, so that a tag held by pointer can go where the other
// calls pass a literal. The string needs at least four characters, hence the blanks in tags such
// as "S8  ".
uint32_t Tag(const char* t) { return MakeTag({t[0], t[1], t[2], t[3], '\0'}); }

// Swaps in the caller's eye and ear tags but keeps the right-profile coordinates. For the left
// view kinds it is therefore the reader that has to mirror x.
void FillGuideSet(QVSG_FPCOORDS& set, const char* eyeTag, const char* earTag) {
  set.setCollection(MakeTag("FUND"));
  for (const Tagged& g : kRightGuides) {
    const char* tag = g.tag;
    if (Tag(tag) == MakeTag("EYR3")) tag = eyeTag;
    if (Tag(tag) == MakeTag("EAR1")) tag = earTag;
    set.setPoint(Tag(tag), g.x, g.y, 0, 1);
  }
}

// Copies by position, so kRightGuides must stay in the order of the kGuide indices; a reordered
// table would give points the wrong roles.
SideGuidePoints GoodLayout() {
  SideGuidePoints g;
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    g.x[i] = kRightGuides[i].x;
    g.y[i] = kRightGuides[i].y;
  }
  return g;
}

TEST(SideGuidePoints, ReadsByViewKind) {
  const struct {
    uint8_t kind;
    const char* eye;
    const char* ear;
    bool mirrored;
  } cases[] = {{2, "EYR3", "EAR1", false},
               {3, "EYR3", "EAR1", false},
               {1, "EYL3", "EAL1", true},
               {4, "EYL3", "EAL1", true}};
  for (const auto& c : cases) {
    QVSG_FPCOORDS set;
    FillGuideSet(set, c.eye, c.ear);
    const SideGuidePoints g = ReadSideGuidePoints(set, c.kind, 640);
    for (int32_t i = 0; i < kSideGuideCount; ++i) {
      const float x = kRightGuides[i].x;
      // Mirroring maps column x to width - 1 - x: with a width of 640, "S8  " at 380 is read as
      // 259. Using the width itself would be off by one pixel.
      EXPECT_EQ(g.x[i], c.mirrored ? 639.0f - x : x) << int(c.kind) << " " << i;
      EXPECT_EQ(g.y[i], kRightGuides[i].y);
    }
  }
}

TEST(SideGuidePoints, RefusesWhatCannotFixAFrame) {
  const struct {
    const char* name;
    uint8_t kind;
    const char* unset;    // a guide point left out, or null
    float s8x;            // x of "S8  "
    float nanY;           // y of "S9  " when not 0
    int code;
  } cases[] = {
      {"view kind 0", 0, nullptr, 380, 0, ZEP_ERR_INVALID_STATE},
      {"view kind 5", 5, nullptr, 380, 0, ZEP_ERR_INVALID_STATE},
      {"no S3", 2, "S3  ", 380, 0, ZEP_ERR_SIDE_LAYOUT},
      {"no ear", 2, "EAR1", 380, 0, ZEP_ERR_SIDE_LAYOUT},
      {"S8 on FB", 2, nullptr, 360, 0, ZEP_ERR_SIDE_LAYOUT},
      {"NaN chin", 2, nullptr, 380, NAN, ZEP_ERR_SIDE_LAYOUT},
      {"infinite chin", 2, nullptr, 380, INFINITY, ZEP_ERR_SIDE_LAYOUT},
      {"all set", 2, nullptr, 380, 0, -1},  // nothing thrown
  };
  for (const auto& c : cases) {
    QVSG_FPCOORDS set;
    set.setCollection(MakeTag("FUND"));
    for (const Tagged& g : kRightGuides) {
      if (c.unset != nullptr && Tag(g.tag) == Tag(c.unset)) continue;
      float x = g.x;
      float y = g.y;
      if (Tag(g.tag) == MakeTag("S8  ")) {
        x = c.s8x;
        y = c.s8x == 360 ? 420.5f : y;  // within a pixel of "FB  "
      }
      // NaN compares unequal to 0, so this condition lets both NaN and infinity through, while 0
      // keeps the normal height.
      if (Tag(g.tag) == MakeTag("S9  ") && c.nanY != 0) y = c.nanY;
      set.setPoint(Tag(g.tag), x, y, 0, 1);
    }
    EXPECT_EQ(CaughtCode([&] { ReadSideGuidePoints(set, c.kind, 640); }), c.code) << c.name;
  }
}

TEST(SideSlotMaps, ModelPointsLandOnTheFilledSlots) {
  QVFloatVector mx(kSideModelPointCount, true), my(kSideModelPointCount, true);
  for (int32_t m = 0; m < kSideModelPointCount; ++m) {
    // The values start at 1, so that a slot still holding 0 is known to be unfilled, even for
    // model point 0. The y values are negated so that swapped coordinates show up.
    mx.data[m] = static_cast<float>(m + 1);
    my.data[m] = static_cast<float>(-(m + 1));
  }
  QVFloatVector sx(kSideSlotCount, true), sy(kSideSlotCount, true);
  ZEPImageAnalysisSide::EngineToSideSlots(mx, my, sx, sy);

  // The 52 named slots are those the fitter's side weight mask marks.
  QVFloatVector mask(94, true);
  SetSideWeightMask(mask);
  std::set<int32_t> named;
  for (int32_t s = 0; s < 100; ++s) {
    if (sx.data[s] != 0) named.insert(s);
    // The mask has 94 entries, so slots 94 to 99 count as unmarked and must stay 0.
    const bool marked = s < mask.count && mask.data[s] == 1.0f;
    EXPECT_EQ(sx.data[s] != 0, marked) << "slot " << s;
  }
  EXPECT_EQ(named.size(), 52u);
  const int32_t spots[][2] = {{0, 0},   {6, 10},  {18, 22}, {19, 23}, {20, 25}, {28, 39},
                              {29, 45}, {32, 55}, {37, 64}, {43, 80}, {48, 87}, {51, 93},
                              {52, 100}, {86, 134}, {87, 135}, {133, 181}};
  // In the rows from model point 52 on, the slot is the point plus 48: 52 goes to 100 and 133 to
  // 181. Below that the map has gaps, as between 19 to 23 and 20 to 25.
  for (const auto& spot : spots) {
    EXPECT_EQ(sx.data[spot[1]], spot[0] + 1) << "model " << spot[0];
    EXPECT_EQ(sy.data[spot[1]], -(spot[0] + 1));
  }
  for (int32_t s = kSideFittedSlotCount; s < kSideSlotCount; ++s) EXPECT_EQ(sx.data[s], 0);

  QVFloatVector bx(kSideModelPointCount, true), by(kSideModelPointCount, true);
  ZEPImageAnalysisSide::SideSlotsToEngine(sx, sy, bx, by);
  for (int32_t m = 0; m < kSideModelPointCount; ++m) {
    EXPECT_EQ(bx.data[m], mx.data[m]);
    EXPECT_EQ(by.data[m], my.data[m]);
  }

  // With 181 entries the last index is 180, but model point 133 needs slot 181. The model vector
  // of 133 further down is likewise one short of 134 points.
  QVFloatVector shortSlots(181, true);
  EXPECT_EQ(CaughtCode([&] { ZEPImageAnalysisSide::EngineToSideSlots(mx, my, shortSlots, sy); }),
            ZEP_ERR_SIZE_MISMATCH);
  QVFloatVector shortModel(133, true);
  EXPECT_EQ(CaughtCode([&] { ZEPImageAnalysisSide::SideSlotsToEngine(sx, sy, shortModel, by); }),
            ZEP_ERR_SIZE_MISMATCH);
}

TEST(SideClusterFlags, StagesMoveTheFlags) {
  ZEPColourModelFitter fitter;
  int32_t prior = -1;
  ZEPImageAnalysisSide::RecordClusterFlags(fitter, 1, 0, prior);
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    // The bitwise AND of the six flags drops to 0 if any one of them is cleared, so one comparison
    // covers all six arrays.
    EXPECT_EQ(fitter.chromaUseFlags[k] & fitter.rgbUseFlags[k] & fitter.chromaUseFlagsMiddle[k] &
                  fitter.rgbUseFlagsMiddle[k] & fitter.chromaUseFlagsUpper[k] &
                  fitter.rgbUseFlagsUpper[k],
              1);
  }
  EXPECT_EQ(prior, -1);

  // Upper search with a chromaticity cost that cleared cluster 3.
  fitter.chromaUseFlags[3] = 0;
  fitter.rgbUseFlags[5] = 0;
  // Selector 1 carries the chromaticity flags into the middle set. The RGB flag cleared above is
  // not carried over, and both current arrays go back to 1 for the next stage.
  ZEPImageAnalysisSide::RecordClusterFlags(fitter, 2, 1, prior);
  EXPECT_EQ(fitter.middleCostSelector, 1);
  EXPECT_EQ(fitter.chromaUseFlagsMiddle[3], 0);
  EXPECT_EQ(fitter.rgbUseFlagsMiddle[5], 1);
  EXPECT_EQ(fitter.chromaUseFlags[3], 1);
  EXPECT_EQ(fitter.rgbUseFlags[5], 1);

  // In these rows the cleared chromaticity flag reaches the upper set where the upper selector is
  // 2, and the cleared RGB flag does so for 1, 3 and 5. The pair (1, 1) shows that stage 3 does
  // not follow stage 2, where selector 1 carried the chromaticity flags.
  const struct {
    int32_t middle, upper, prior;
    bool chromaIntoUpper;
  } cases[] = {{1, 2, 3, true}, {1, 1, 3, false}, {2, 2, 22, true}, {1, 3, 22, false},
               {4, 5, 22, false}};
  for (const auto& c : cases) {
    // Stages 1 and 2 are run again for each row, so that flags from the row before do not linger.
    // Flags 7 and 8 are cleared after stage 2, because that stage resets the current flags.
    ZEPImageAnalysisSide::RecordClusterFlags(fitter, 1, 0, prior);
    ZEPImageAnalysisSide::RecordClusterFlags(fitter, 2, c.middle, prior);
    fitter.chromaUseFlags[7] = 0;
    fitter.rgbUseFlags[8] = 0;
    ZEPImageAnalysisSide::RecordClusterFlags(fitter, 3, c.upper, prior);
    EXPECT_EQ(prior, c.prior) << c.middle << " " << c.upper;
    EXPECT_EQ(fitter.upperCostSelector, c.upper);
    EXPECT_EQ(fitter.chromaUseFlagsUpper[7], c.chromaIntoUpper ? 0 : 1);
    EXPECT_EQ(fitter.rgbUseFlagsUpper[8], c.chromaIntoUpper ? 1 : 0);
  }
  EXPECT_EQ(CaughtCode([&] { ZEPImageAnalysisSide::RecordClusterFlags(fitter, 4, 1, prior); }),
            ZEP_ERR_INVALID_STATE);
}

TEST(SidePointLayout, EachConditionBrokenByOnePoint) {
  // The unbroken layout has to pass first; otherwise the refusals below could come from the base
  // points and not from the moved one.
  EXPECT_EQ(CaughtCode([] { CheckPointLayout(GoodLayout()); }), -1);
  // Several rows keep the right order by just half a pixel and must still be refused: S3 at height
  // 100.5 is below FT at 100, but not by enough. A bare less-than test would let them pass.
  const struct {
    const char* name;
    int32_t point;
    float x, y;
  } cases[] = {
      {"ear not behind the chin", kGuideEar, 399.5f, 280},
      {"S3 not behind FT", kGuideS3, 299.5f, 150},
      {"S3 not below FT", kGuideS3, 150, 100.5f},
      {"FT not behind S8", kGuideFT, 379.5f, 100},
      {"FT not above S8", kGuideFT, 300, 249.5f},
      {"ear not behind S8", kGuideEar, 379.5f, 280},
      {"S8 not above the ear", kGuideS8, 380, 279.5f},
      {"S3 not behind the ear", kGuideS3, 249.5f, 150},
      {"S3 not above the ear", kGuideS3, 150, 279.5f},
      {"ear not behind FB", kGuideFB, 250.5f, 420},
      {"ear not above FB", kGuideFB, 360, 280.5f},
      {"S8 not behind S9", kGuideS9, 380.5f, 300},
      {"S9 not above FB", kGuideFB, 360, 300.5f},
      {"S8 not above S9", kGuideS9, 400, 250.5f},
      {"eye not behind S8", kGuideEye, 379.5f, 230},
      {"FT not behind the eye", kGuideEye, 300.5f, 230},
      {"ear not behind the eye", kGuideEye, 250.5f, 230},
      {"eye not above the ear", kGuideEye, 340, 279.5f},
      {"eye not above S9", kGuideS9, 400, 230.5f},
      {"FT not above the eye", kGuideEye, 340, 100.5f},
      {"coinciding S8 and S9", kGuideS9, 380, 250},
      {"NaN eye", kGuideEye, NAN, 230},
  };
  for (const auto& c : cases) {
    SideGuidePoints g = GoodLayout();
    // Both coordinates are replaced, so a row that shifts a point along one axis repeats the good
    // value of the other.
    g.x[c.point] = c.x;
    g.y[c.point] = c.y;
    EXPECT_EQ(CaughtCode([&] { CheckPointLayout(g); }), ZEP_ERR_SIDE_LAYOUT) << c.name;
  }
}

}  // namespace
