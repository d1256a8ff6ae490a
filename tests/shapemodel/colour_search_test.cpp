// The colour search: its refusals, and a kind-12 outline search on a skin
// disc on blue that starts inside the disc and ends on its edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/error_model.h"
#include "shapemodel/colour_fixtures.h"
#include "shapemodel/search_fixtures.h"
#include "shapemodel/shape_model_search.h"
#include "support/image_fixtures.h"

using qvzep_test::CaughtCode;

namespace {

constexpr float kCx = 100.0f, kCy = 110.0f, kRadius = 60.0f;
constexpr double kPi = 3.14159265358979;

// Angle of point p on the outline ring 98 .. 163: 99 .. 141 the lower half
// from the left, 142 .. 163 the upper half, 98 just above the left end. So
// ordered, the contour normals point out of the disc.
double RingAngle(int32_t p) {
  if (p >= 99 && p <= 141) return kPi - (p - 99) * kPi / 42.0;
  if (p >= 142) return -(p - 141) * kPi / 23.0;
  return kPi + kPi / 46.0;
}

// A 164-point colour model of kind 12 with free modes: the outline ring on
// a circle of `outline` about the disc centre, the other points inside.
struct ColourSearchFixture {
  ZEPShapeModelSearch engine;
  ShapeSearchArrayHolder appearance{1};

  explicit ColourSearchFixture(float outline, int32_t activeFrom = 98, int32_t activeTo = 163) {
    ZEPShapeModelSearch& e = engine;
    const int32_t n = 164;
    e.modelKind = 12;
    e.coordCount = 2 * n;
    e.meanX.Resize(n, false);
    e.meanY.Resize(n, false);
    for (int32_t p = 0; p < n; ++p) {
      double x = kCx + 20.0 * std::cos(p * 0.7), y = kCy + 20.0 * std::sin(p * 0.7);
      if (p >= 98) {
        x = kCx + outline * std::cos(RingAngle(p));
        y = kCy + outline * std::sin(RingAngle(p));
      }
      e.meanX.data[p] = static_cast<float>(x);
      e.meanY.data[p] = static_cast<float>(y);
    }
    e.meanX.data[0] = kCx - kRadius;
    e.meanY.data[0] = kCy;
    e.meanX.data[24] = kCx + kRadius;
    e.meanY.data[24] = kCy;
    e.meanX.data[70] = e.meanX.data[74] = kCx;
    e.meanY.data[70] = e.meanY.data[74] = kCy;
    e.modeCount = 2 * n;
    e.modes.Resize(2 * n, 2 * n, true);
    for (int32_t i = 0; i < 2 * n; ++i) e.modes(i, i) = 1.0f;
    e.modesT.Transpose(e.modes);
    e.eigenvalues.Resize(2 * n, false);
    e.eigenvalues.Fill(1e4f);
    e.mahalanobisLimit = 1e9f;
    // One closed contour over the ring, landmarks activeFrom .. activeTo.
    const int32_t length = activeTo + 1 - activeFrom;
    e.contourCount = 1;
    e.contourCapacity = length;
    e.contourPoints.Resize(1, length, 1, 1, 1, 1);
    e.contourPointActive.Resize(1, length, 1, 1, 1, 1);
    for (int32_t j = 0; j < length; ++j) {
      e.contourPoints.Data()[j] = static_cast<float>(activeFrom + j + 1);
      e.contourPointActive.Data()[j] = 1.0f;
    }
    e.contourOpen.Resize(1, true);
    e.contourLengths.Resize(1, false);
    e.contourLengths.data[0] = static_cast<float>(length);
    e.profileLength = 19;
    e.exampleJetCount = 1;
    e.landmarkTables.Resize(1);
    e.landmarkTables.Table(0).Resize(19, 1, length, 1, 1, 1);
    // Every example is the normalised derivative of a step down at the
    // window's centre (the disc is brighter than the background).
    float* examples = e.landmarkTables.Table(0).Data();
    for (int32_t j = 0; j < length; ++j) {
      for (int32_t i = 0; i < 19; ++i) examples[i + 19 * j] = i == 8 || i == 9 ? -9.5f : 0.0f;
    }
    ZEPShapeModelSearch& a = appearance.engines[0];
    a.exampleLengthB = 21;
    a.exampleCount = 1;
    a.profileExamplesB.Resize(21, 1, 22, 2, 1, 1);
    std::memset(a.profileExamplesB.Data(), 0, sizeof(float) * 21 * 22 * 2);
    // The settings of the face-outline colour search.
    e.profileMode = 2;
    e.uniformWeights = 66;
    e.useJets = 0;
    e.tangentialRange = 0;
    e.bandHalfWidth = 0;
    e.candidateStep = 4;
    e.searchHalfWidth = 8.0f;
    e.iterationsPerLevel = 8;
    e.startLevel = 0;
    e.halfPixelShift = 0;
    e.learnFaceColours = 1;
    e.colourStyle = 3;  // the start outline shrunk by 0.8
    qvzep_test::BuildSearchPyramid(e.ownPyramid, qvzep_test::SkinDisc(200, 220, kCx, kCy, kRadius),
                                   1);
    e.activePyramid = &e.ownPyramid;
    float mx = 0, my = 0;
    for (int32_t p = 0; p < n; ++p) {
      mx += e.meanX.data[p];
      my += e.meanY.data[p];
    }
    e.fit.pose = SimilarityPose{1.0f, 0.0f, mx / n, my / n, 1.0f, 0.0f, 0.0f, 1.0f};
  }

  // With the fixture's appearance engine unless others are given.
  int32_t Run(ZEPShapeModelSearch* engines = nullptr) {
    engine.InitColourSearch();
    ZEPShapeModelSearch* used = engines != nullptr ? engines : appearance.engines;
    int32_t steps = 0;
    while (steps < 100 && engine.SearchStepColour(used) == 0) ++steps;
    return steps;
  }
};

}  // namespace

TEST(ColourSearchTest, RefusedSettings) {
  {
    ColourSearchFixture f(66.0f, 97);  // 67 active points
    f.engine.InitColourSearch();
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
              ZEP_ERR_FRONT_ANALYSIS);
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
  }
  {
    ColourSearchFixture f(66.0f);
    f.engine.InitColourSearch();
    f.engine.modelKind = 13;  // uniformWeights 66 with kind 13
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
              ZEP_ERR_FRONT_ANALYSIS);
    f.engine.modelKind = 0;
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
              ZEP_ERR_FRONT_ANALYSIS);
    f.engine.modelKind = 12;
    f.engine.profileMode = 0;
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
              ZEP_ERR_FRONT_ANALYSIS);
    f.engine.level = -1;  // the level is checked first
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
              ZEP_ERR_SEARCH_LEVEL);
  }
  {
    // Without appearance engines the chin points cannot be matched.
    ColourSearchFixture f(66.0f);
    f.engine.InitColourSearch();
    EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(nullptr); }), ZEP_ERR_INVALID_STATE);
  }
  ClearErrorState();
}

TEST(ColourSearchTest, InitColourSearchWidensAndPlaces) {
  ColourSearchFixture f(66.0f);
  ZEPShapeModelSearch& e = f.engine;
  e.colourStyle = 5;
  e.InitColourSearch();
  // Style 5: 0.7 about the centre of points 70 and 74, then x by 1.14.
  EXPECT_NEAR(std::fabs(e.currentX.data[99] - kCx), 66.0f * 0.7f * 1.14f, 1e-3);
  EXPECT_NEAR(e.currentY.data[120] - kCy, 66.0f * 0.7f * std::sin(RingAngle(120)), 1e-3);
  EXPECT_EQ(e.startX.data[99], e.targetX.data[99]);  // the unadjusted start shape
  EXPECT_TRUE(e.faceColourModels[5].learnt);
  e.colourStyle = 6;
  EXPECT_EQ(CaughtCode([&] { e.InitColourSearch(); }), ZEP_ERR_INVALID_STATE);
  // Kind 13: points 98 .. 121 scaled so that 109 lands at the height of
  // point 0 less 0.75 and 0.125 style face widths; 109 at the centre's
  // height cannot be placed.
  e.learnFaceColours = 0;
  e.modelKind = 13;
  e.colourStyle = 1;
  e.InitColourSearch();
  const float k = 2.0f * kRadius;
  EXPECT_NEAR(e.currentY.data[109], kCy - 0.75f * k - 0.125f * k, 1e-3);
  e.meanY.data[109] = kCy;
  EXPECT_EQ(CaughtCode([&] { e.InitColourSearch(); }), ZEP_ERR_DEGENERATE);
  ClearErrorState();
}

TEST(ColourSearchTest, OutlineMovesOntoTheDiscEdgeDeterministically) {
  ColourSearchFixture f(66.0f);
  // The outline starts 10 % too wide; style 3 shrinks it by 0.8, inside
  // the disc, where the face colours are learnt.
  const int32_t steps = f.Run();
  EXPECT_LT(steps, 100);
  const ZEPShapeModelSearch& e = f.engine;
  int32_t onEdge = 0, edgePoints = 0;
  for (int32_t l = 99; l <= 140; ++l) {
    if (!((l <= 109) || (l >= 130))) continue;
    ++edgePoints;
    const float radius = std::hypot(e.resultX.data[l] - kCx, e.resultY.data[l] - kCy);
    if (std::fabs(radius - kRadius) <= 2.0f) ++onEdge;
  }
  EXPECT_GE(onEdge, edgePoints * 9 / 10) << onEdge << " of " << edgePoints;
  EXPECT_TRUE(std::isfinite(e.score));
  // A second search from the same start gives the same bytes.
  ColourSearchFixture g(66.0f);
  g.Run();
  EXPECT_EQ(std::memcmp(e.resultX.data, g.engine.resultX.data, 164 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(e.resultY.data, g.engine.resultY.data, 164 * sizeof(float)), 0);
  EXPECT_EQ(e.score, g.engine.score);
}

TEST(ColourSearchTest, KindThirteenSearchesWithSurroundModels) {
  for (int32_t mode : {5, 4}) {
    SCOPED_TRACE(mode);
    // The 24 points 98 .. 121 against the surround models of style 0.
    auto make = [mode](ColourSearchFixture& f) {
      ZEPShapeModelSearch& e = f.engine;
      e.modelKind = 13;
      e.profileMode = mode;
      e.uniformWeights = 1;
      e.learnFaceColours = 0;
      e.learnSurroundColours = 1;
      e.colourStyle = 0;
      e.usePinnedPoints = 1;
      e.pinnedIndex.Resize(1, true);
      e.pinnedIndex.data[0] = 109.0f;
      e.pinnedX.data[0] = kCx;
      e.pinnedY.data[0] = kCy - kRadius;
      e.pinnedWeight = 0.0f;  // pinned weights summing to 0 are left as they are
    };
    ColourSearchFixture f(66.0f, 98, 121), g(66.0f, 98, 121);
    make(f);
    make(g);
    EXPECT_LT(f.Run(), 100);
    g.Run();
    const ZEPShapeModelSearch& e = f.engine;
    for (int32_t i = 0; i < 164; ++i) {
      ASSERT_TRUE(std::isfinite(e.resultX.data[i]) && std::isfinite(e.resultY.data[i])) << i;
    }
    EXPECT_EQ(e.resultX.data[109], kCx);  // pinned
    EXPECT_EQ(std::memcmp(e.resultX.data, g.engine.resultX.data, 164 * sizeof(float)), 0);
    EXPECT_EQ(e.score, g.engine.score);
  }
}

TEST(ColourSearchTest, AppearanceWindowMustFitTheProfiles) {
  ColourSearchFixture f(66.0f);
  f.engine.InitColourSearch();
  // An appearance example longer than the untrimmed profiles allow.
  f.appearance.engines[0].exampleLengthB = 23;
  f.appearance.engines[0].profileExamplesB.Resize(23, 1, 22, 2, 1, 1);
  EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
            ZEP_ERR_SIZE_MISMATCH);
  // A table without the chin position read.
  f.appearance.engines[0].exampleLengthB = 21;
  f.appearance.engines[0].profileExamplesB.Resize(21, 1, 5, 2, 1, 1);
  EXPECT_EQ(CaughtCode([&] { f.engine.SearchStepColour(f.appearance.engines); }),
            ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

// The guide-point search (kind 13, profile mode 5) is handed an appearance
// engine with nothing loaded: it reads none, so the result is the same as
// with a loaded one, while the outline search (kind 12) refuses the empty
// engine instead of reading its tables.
TEST(ColourSearchTest, GuidePointSearchReadsNoAppearanceEngine) {
  auto guidePoints = [](ColourSearchFixture& f) {
    ZEPShapeModelSearch& e = f.engine;
    e.modelKind = 13;
    e.profileMode = 5;
    e.uniformWeights = 1;
    e.learnFaceColours = 0;
    e.learnSurroundColours = 1;
    e.colourStyle = 0;
  };
  ColourSearchFixture loaded(66.0f, 98, 121), empty(66.0f, 98, 121);
  guidePoints(loaded);
  guidePoints(empty);
  ShapeSearchArrayHolder blank(1);
  EXPECT_LT(loaded.Run(), 100);
  EXPECT_LT(empty.Run(blank.engines), 100);
  EXPECT_EQ(std::memcmp(loaded.engine.resultX.data, empty.engine.resultX.data, 164 * sizeof(float)),
            0);
  EXPECT_EQ(std::memcmp(loaded.engine.resultY.data, empty.engine.resultY.data, 164 * sizeof(float)),
            0);
  EXPECT_EQ(loaded.engine.score, empty.engine.score);

  ColourSearchFixture outline(66.0f);
  outline.engine.InitColourSearch();
  EXPECT_EQ(CaughtCode([&] { outline.engine.SearchStepColour(blank.engines); }),
            ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

// With jets the colour step reads the model-wide example jets as the model
// file holds them, (level, example, contour, point, component); the
// preparation accepts tables of that layout and refuses others.
TEST(ColourSearchTest, JetSearchWithTablesInFileOrder) {
  struct Case {
    const char* name;
    int32_t extents[5];
    int32_t code;  // -1: the search runs to its end
  };
  const Case cases[] = {
      {"file order", {3, 2, 1, 66, 8}, -1},
      {"working order", {8, 2, 66, 1, 3}, ZEP_ERR_SIZE_MISMATCH},
      {"seven components", {3, 2, 1, 66, 7}, ZEP_ERR_SIZE_MISMATCH},
      {"too few points", {3, 2, 1, 65, 8}, ZEP_ERR_SIZE_MISMATCH},
      {"too few examples", {3, 1, 1, 66, 8}, ZEP_ERR_SIZE_MISMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&c](ColourSearchFixture& f) {
      ZEPShapeModelSearch& e = f.engine;
      e.useJets = 1;
      e.learnFaceColours = 0;
      e.exampleJetCount = 2;
      e.firstJetLevel = 0;
      e.candidateStep = 2;
      e.iterationsPerLevel = 3;
      qvzep_test::BuildSearchPyramid(e.ownPyramid,
                                     qvzep_test::SkinDisc(200, 220, kCx, kCy, kRadius), 3);
      const int32_t* x = c.extents;
      e.jetTableA.Resize(x[0], x[1], x[2], x[3], x[4], 1);
      e.jetTableB.Resize(x[0], x[1], x[2], x[3], x[4], 1);
      for (int64_t i = 0; i < e.jetTableA.Total(); ++i) {
        e.jetTableA.Data()[i] = 1.0f + 0.01f * static_cast<float>(i % 17);
        e.jetTableB.Data()[i] = 0.1f * static_cast<float>(i % 5);
      }
    };
    ColourSearchFixture f(60.0f), g(60.0f);
    make(f);
    make(g);
    const int32_t code = CaughtCode([&] { f.engine.InitColourSearch(); });
    EXPECT_EQ(code, c.code);
    if (c.code != -1) continue;
    EXPECT_LT(f.Run(), 100);
    g.Run();
    const ZEPShapeModelSearch& e = f.engine;
    EXPECT_EQ(e.level, -1);
    for (int32_t i = 0; i < 164; ++i) {
      ASSERT_TRUE(std::isfinite(e.resultX.data[i]) && std::isfinite(e.resultY.data[i])) << i;
    }
    EXPECT_EQ(std::memcmp(e.resultX.data, g.engine.resultX.data, 164 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(e.resultY.data, g.engine.resultY.data, 164 * sizeof(float)), 0);
  }
  ClearErrorState();
}
