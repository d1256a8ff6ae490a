// Corrections of the side slot array: the geometric rules and the
// predictions from the side model's mean shape.
#include "location/side_corrections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/image_analysis_side.h"
#include "location/side_slots.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/shape_model_search.h"
#include "side_model_double.h"

namespace {

struct Slots {
  QVFloatVector x{kSideSlotCount, true};
  QVFloatVector y{kSideSlotCount, true};
  void Set(int32_t s, float px, float py) {
    x.data[s] = px;
    y.data[s] = py;
  }
};


// Slots holding the mean shape under x' = 2x - y/2 + 300, y' = x/2 + 2y + 250.
void PlaceMeanShape(const ZEPShapeModelSearch& model, Slots& s) {
  QVFloatVector mx(kSideModelPointCount, true), my(kSideModelPointCount, true);
  for (int32_t m = 0; m < kSideModelPointCount; ++m) {
    mx.data[m] = 2.0f * model.meanX.data[m] - 0.5f * model.meanY.data[m] + 300.0f;
    my.data[m] = 0.5f * model.meanX.data[m] + 2.0f * model.meanY.data[m] + 250.0f;
  }
  ZEPImageAnalysisSide::EngineToSideSlots(mx, my, s.x, s.y);
}

TEST(SideCorrections, ClampForehead) {
  const struct {
    const char* name;
    float x135, y135, x139, y139;
    float x15;
    float expected15;
  } cases[] = {
      // Line x = y through (300, 100) and (400, 200); S15 at height 150 and
      // S138 at x 310: X0 = 350, m = 10 + (x15 - 350).
      {"behind the line", 300, 100, 400, 200, 340, 340},
      {"in front of the line", 300, 100, 400, 200, 360, 340},
      {"vertical line", 300, 100, 300, 200, 320, 290},
      {"level line", 300, 150, 400, 150, 500, 500},
  };
  for (const auto& c : cases) {
    Slots s;
    s.Set(135, c.x135, c.y135);
    s.Set(139, c.x139, c.y139);
    s.Set(138, 310, 130);
    s.Set(15, c.x15, 150);
    s.Set(14, c.x15 - 7, 160);
    ClampForeheadSlots(s.x, s.y);
    EXPECT_FLOAT_EQ(s.x.data[15], c.expected15) << c.name;
    EXPECT_FLOAT_EQ(s.x.data[14], c.expected15 - 7) << c.name;
    EXPECT_EQ(s.y.data[15], 150) << c.name;
  }
}

TEST(SideCorrections, CrownDistance) {
  const struct {
    const char* name;
    float x10, y10;
    float x12;  // S149 at (x12 + 100, 0): q = 100
    bool moves;
  } cases[] = {
      {"too close to the neck", 400, 370, 0, true},
      {"far enough", 400, 330, 0, false},
      {"on the neck point", 400, 400, 0, false},
      {"S12 on S149", 400, 330, -100, false},
  };
  for (const auto& c : cases) {
    Slots s;
    s.Set(181, 400, 400);
    s.Set(10, c.x10, c.y10);
    s.Set(11, 380, 320);
    s.Set(12, c.x12, 0);
    s.Set(149, c.x12 + 100, 0);
    s.Set(13, 300, 200);
    s.Set(15, 250, 150);
    const Slots before = s;
    EnforceCrownDistance(s.x, s.y);
    if (c.moves) {
      EXPECT_NEAR(s.y.data[10], 400 - 40, 1e-3) << c.name;
      EXPECT_NEAR(s.x.data[10], 400, 1e-3) << c.name;
      EXPECT_NE(s.y.data[11], before.y.data[11]) << c.name;
    } else {
      for (int32_t k : {10, 11, 12}) EXPECT_EQ(s.y.data[k], before.y.data[k]) << c.name;
    }
    EXPECT_EQ(s.x.data[13], 300);
    EXPECT_EQ(s.y.data[15], 150);
  }
}

TEST(SideCorrections, HeadTopMovesUpAtMostByTheLimit) {
  QVSG_FPCOORDS front;
  front.setCollection(MakeTag("FUND"));
  front.setPoint(MakeTag("FT  "), 320, 100, 0, 1);
  front.setPoint(MakeTag("S9  "), 320, 300, 0, 1);
  front.setPoint(MakeTag("FB  "), 320, 400, 0, 1);  // q = 3
  SideGuidePoints guide;
  guide.y[kGuideFT] = 100;
  const struct {
    const char* name;
    float s0y;
    bool frontSet;
    float x171;
    float expectedY;  // NAN: moved within the limit
  } cases[] = {
      {"level with FT", 100, true, 300, 100},
      {"above FT", 90, true, 300, 90},
      {"below FT", 130, true, 300, NAN},
      {"front points missing", 130, false, 300, 130},
  };
  for (const auto& c : cases) {
    Slots s;
    s.Set(139, 300, 150);
    s.Set(171, c.x171, 350);  // u = (0, -1)
    s.Set(149, 300, 200);
    s.Set(174, 300, 380);
    s.Set(0, 300, c.s0y);
    s.Set(11, 260, 120);
    s.Set(138, 290, 140);
    QVSG_FPCOORDS empty;
    ExtendHeadTop(s.x, s.y, guide, c.frontSet ? front : empty);
    if (std::isnan(c.expectedY)) {
      // g = 3 * 180 - 250 = 290, limited to 0.7333 x 30.
      EXPECT_NEAR(s.y.data[0], 130 - 0.7333333f * 30, 1e-3) << c.name;
      EXPECT_EQ(s.x.data[0], 300) << c.name;
    } else {
      EXPECT_EQ(s.y.data[0], c.expectedY) << c.name;
    }
  }
  // Coinciding S139 and S171: no direction, nothing moves.
  Slots s;
  s.Set(139, 300, 150);
  s.Set(171, 300, 150);
  s.Set(0, 300, 130);
  ExtendHeadTop(s.x, s.y, guide, front);
  EXPECT_EQ(s.y.data[0], 130);
}

TEST(SideCorrections, PredictionsFromTheMeanShape) {
  ZEPShapeModelSearch model;
  qvzep_test::MakeSideShapeModel(model, kSideModelPointCount, 0);
  Slots placed;
  PlaceMeanShape(model, placed);

  // Slots that follow the mean shape are predicted where they are.
  Slots s = placed;
  s.Set(16, 0, 0);
  s.Set(83, 0, 0);
  PredictUpperProfileSlots(model, s.x, s.y);
  for (int32_t k : {16, 83}) {
    EXPECT_NEAR(s.x.data[k], placed.x.data[k], 1e-2);
    EXPECT_NEAR(s.y.data[k], placed.y.data[k], 1e-2);
  }

  // A displaced forehead slot moves halfway back.
  s = placed;
  s.x.data[14] += 8;
  PredictForeheadSlots(model, s.x, s.y);
  EXPECT_NEAR(s.x.data[14], placed.x.data[14] + 4, 1e-2);
  EXPECT_NEAR(s.x.data[15], placed.x.data[15], 1e-2);

  // The eye region: re-predicted (x only) when the eye is far from the profile.
  SideGuidePoints guide;
  guide.x[kGuideEye] = placed.x.data[140];
  guide.y[kGuideEye] = placed.y.data[140] + 10;
  s = placed;
  for (int32_t k : {39, 49, 50, 70, 71, 87}) s.Set(k, -5, -6);
  EXPECT_FALSE(CorrectEyeRegion(model, s.x, s.y, guide));
  EXPECT_EQ(s.x.data[39], -5);
  guide.x[kGuideEye] = -1000;
  EXPECT_TRUE(CorrectEyeRegion(model, s.x, s.y, guide));
  for (int32_t k : {39, 49, 50, 70, 71, 87}) {
    EXPECT_NEAR(s.x.data[k], placed.x.data[k], 1e-2) << k;
    EXPECT_EQ(s.y.data[k], -6) << k;
  }
}

TEST(SideCorrections, CrownKeepsBesideThePriorMapPart) {
  ZEPShapeModelSearch fitModel, alignModel;
  qvzep_test::MakeSideShapeModel(fitModel, kSideModelPointCount, 0);
  qvzep_test::MakeSideShapeModel(alignModel, kSideModelPointCount, 0);
  Slots placed;
  PlaceMeanShape(fitModel, placed);
  for (int32_t p = 182; p < 199; ++p) placed.Set(p, placed.x.data[10] + 3, placed.y.data[10]);

  // Guide points that do not call for a refit: only the prior-map clamp.
  SideGuidePoints guide;
  guide.x[kGuideFT] = placed.x.data[0];
  guide.y[kGuideFT] = placed.y.data[0] - 1;
  guide.x[kGuideS3] = placed.x.data[12] - 1;
  guide.y[kGuideS3] = placed.y.data[12];
  Slots s = placed;
  CorrectCrown(fitModel, alignModel, s.x, s.y, guide);
  EXPECT_EQ(s.x.data[10], placed.x.data[10] + 3);
  EXPECT_EQ(s.y.data[10], placed.y.data[10]);
  EXPECT_EQ(s.x.data[0], placed.x.data[0]);

  // "S3  " behind S[12]: the crown is refitted and the guide points move
  // onto the crown line, S[12] and S[0] onto them.
  guide.x[kGuideS3] = placed.x.data[12] + 20;
  guide.x[kGuideEye] = placed.x.data[39];
  guide.y[kGuideEye] = placed.y.data[39];
  s = placed;
  try {
    CorrectCrown(fitModel, alignModel, s.x, s.y, guide);
  } catch (...) {
    FAIL() << "code " << InternalErrorCode << " " << ErrorMessageBuffer;
  }
  EXPECT_EQ(guide.y[kGuideS3], placed.y.data[39]);
  EXPECT_NEAR(guide.x[kGuideFT], fitModel.resultX.data[20] - 25, 1e-4);
  EXPECT_EQ(s.x.data[12], guide.x[kGuideS3]);
  EXPECT_EQ(s.y.data[0], guide.y[kGuideFT]);
  for (int32_t k = 10; k <= 15; ++k) EXPECT_TRUE(std::isfinite(s.x.data[k] + s.y.data[k]));
}

}  // namespace
