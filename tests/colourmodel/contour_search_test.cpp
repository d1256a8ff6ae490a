// The fitter's contour search on a synthetic profile picture: convergence
// from an offset start for every cost family, the refusals, the placement
// without levels, pinned points, the end of a converged level, the return at
// a checkpoint with the job's error code set, and the cost dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/contour_costs.h"
#include "colourmodel/contour_fixture.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

using qvzep_test::CaughtCode;
using qvzep_test::kContourPoints;

namespace {

constexpr float kTrueBow = 20.0f;
constexpr float kTrueDx = 100.0f;
constexpr float kTrueDy = 30.0f;

class ContourSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrorState();
    qvzep_test::TrueContour(kTrueBow, kTrueDx, kTrueDy, trueX_, trueY_);
    Paint(0);
    Reset();
  }
  // The picture of the true profile with noise of up to +-noise.
  void Paint(int32_t noise) {
    const QV_Bitmap image = qvzep_test::ContourPicture(trueX_, trueY_, 240, 260, 7, noise);
    qvzep_test::BuildContourPyramid(pyramid_, image, 2);
  }
  void TearDown() override {
    ProgressCallback.store(nullptr);
    ClearErrorState();
  }
  // A fresh fitter with the model, the pyramid and the caller's settings of
  // a single feature search, anchored `ex`, `ey` off the true anchor point.
  void Reset(int32_t type = 1, float ex = 8.0f, float ey = 0.0f) {
    holder_ = std::make_unique<ColourFitterHolder>();
    ZEPColourModelFitter& f = Fitter();
    qvzep_test::LoadContourModel(f);
    f.pyramid = &pyramid_;
    f.featureType = type;
    f.iterationsPerLevel = 10;
    f.startLevel = 1;
    f.endLevel = 0;
    const int32_t a = AnchorOf(type);
    f.anchorX = trueX_[a] + ex;
    f.anchorY = trueY_[a] + ey;
  }
  static int32_t AnchorOf(int32_t type) {
    if (type == 1 || type == 4 || type == 19) return 14;
    if (type == 2 || type == 5 || type == 20) return 3;
    return 0;
  }
  ZEPColourModelFitter& Fitter() { return *holder_->fitter; }
  // RMS distance of the result points to the true profile.
  float ProfileError() {
    return qvzep_test::RmsDistanceToProfile(Fitter().resultX.data, Fitter().resultY.data,
                                            kContourPoints, trueX_, trueY_);
  }
  // RMS distance of the result points to their true places.
  float RmsError() {
    const ZEPColourModelFitter& f = Fitter();
    double sum = 0.0;
    for (int32_t i = 0; i < kContourPoints; ++i) {
      const double dx = f.resultX.data[i] - trueX_[i];
      const double dy = f.resultY.data[i] - trueY_[i];
      sum += dx * dx + dy * dy;
    }
    return static_cast<float>(std::sqrt(sum / kContourPoints));
  }
  // The mean shape placed with point a on (x, y).
  void ExpectPlacedMean(float x, float y, int32_t a) {
    const ZEPColourModelFitter& f = Fitter();
    ASSERT_EQ(f.resultX.count, kContourPoints);
    for (int32_t i = 0; i < kContourPoints; ++i) {
      EXPECT_NEAR(f.resultX.data[i], f.meanX.data[i] - f.meanX.data[a] + x, 1e-3f) << i;
      EXPECT_NEAR(f.resultY.data[i], f.meanY.data[i] - f.meanY.data[a] + y, 1e-3f) << i;
    }
  }

  std::vector<float> trueX_, trueY_;
  QV_GaussianPyramid pyramid_;
  std::unique_ptr<ColourFitterHolder> holder_;
};

TEST_F(ContourSearchTest, FindsTheProfileFromAnOffsetStart) {
  struct Case {
    int32_t type;
    float ex, ey;
  };
  // Chromaticity clusters (1, 2), RGB clusters (4, 5), profile cells (at
  // some positions of 1, 2, 4, 5) and contrast (19); every iteration of
  // both levels runs.
  const Case cases[] = {{1, 8, 0},  {1, -5, -6}, {2, 8, 0},  {2, 0, 8},  {4, -8, 0},
                        {4, 6, 6},  {5, 8, 3},   {5, -8, 0}, {19, 8, 0}, {19, -5, -6}};
  for (const Case& c : cases) {
    Reset(c.type, c.ex, c.ey);
    Fitter().convergenceFraction = 2.0f;
    Fitter().Search(0);
    EXPECT_LT(ProfileError(), 0.75f) << c.type << " " << c.ex << "," << c.ey;
    EXPECT_LT(RmsError(), 1.5f) << c.type << " " << c.ex << "," << c.ey;
    EXPECT_LT(std::fabs(Fitter().fitAngle), 0.05f) << c.type;
    EXPECT_LT(Fitter().fitScaleError, 0.05f) << c.type;
  }
  // On a noisy picture, contrast alone.
  Paint(2);
  for (const Case& c : {Case{19, 8, 0}, Case{19, -5, -6}}) {
    Reset(c.type, c.ex, c.ey);
    Fitter().convergenceFraction = 2.0f;
    Fitter().Search(0);
    EXPECT_LT(ProfileError(), 1.0f) << c.ex << "," << c.ey;
    EXPECT_LT(RmsError(), 1.5f) << c.ex << "," << c.ey;
  }
}

TEST_F(ContourSearchTest, RefusedSettingsAndDataChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(ZEPColourModelFitter&)> change;
    int32_t code;
  };
  const Case cases[] = {
      {"profile mode 7", [](ZEPColourModelFitter& f) { f.profileMode = 7; }, 42},
      {"profile mode -1", [](ZEPColourModelFitter& f) { f.profileMode = -1; }, 42},
      {"b not whole", [](ZEPColourModelFitter& f) { f.profileLength = 20; }, 42},
      {"b below 1", [](ZEPColourModelFitter& f) { f.profileLength = 3; }, 42},
      {"d not whole", [](ZEPColourModelFitter& f) { f.searchHalfWidth = 12.5f; }, 42},
      {"negative half-width", [](ZEPColourModelFitter& f) { f.searchHalfWidth = -2.0f; }, 42},
      {"type 2, cells beyond b",
       [](ZEPColourModelFitter& f) {
         f.featureType = 2;
         f.sampleCount = 4;
       },
       42},
      {"type 1 without cells", [](ZEPColourModelFitter& f) { f.sampleCount = 0; }, 42},
      {"no pyramid", [](ZEPColourModelFitter& f) { f.pyramid = nullptr; }, 2},
      {"level beyond the pyramid", [](ZEPColourModelFitter& f) { f.startLevel = 2; }, 2},
      {"negative band", [](ZEPColourModelFitter& f) { f.bandHalfWidth = -1; }, 2},
      {"point number 41",
       [](ZEPColourModelFitter& f) { f.contourPoints.Data()[5] = 41.0f; }, 46},
      {"point number 0", [](ZEPColourModelFitter& f) { f.contourPoints.Data()[0] = 0.0f; }, 46},
      {"contour longer than its table",
       [](ZEPColourModelFitter& f) { f.contourLengths.data[0] = 41.0f; }, 46},
      {"pinned point 40",
       [](ZEPColourModelFitter& f) {
         f.usePinnedPoints = 1;
         f.pinnedIndex.data[0] = 40.0f;
       },
       46},
      {"cells of one level", [](ZEPColourModelFitter& f) { f.profileInvCov.Resize(1, 1, 40, 2, 2, 2); },
       46},
      {"modes of another length", [](ZEPColourModelFitter& f) { f.modes.Resize(78, 2, true); }, 46},
      {"anchor beyond the points",
       [](ZEPColourModelFitter& f) {
         f.featureType = 3;
         f.anchorIndexC = 40;
       },
       46},
  };
  for (const Case& c : cases) {
    Reset();
    ZEPColourModelFitter& f = Fitter();
    c.change(f);
    f.resultX.Resize(1, false);
    f.resultX.data[0] = -7.0f;
    const float anchorX = f.anchorX;
    EXPECT_EQ(CaughtCode([&] { f.Search(0); }), c.code) << c.name;
    EXPECT_EQ(f.resultX.count, 1) << c.name;
    EXPECT_EQ(f.anchorX, anchorX) << c.name;
    ClearErrorState();
  }
}

TEST_F(ContourSearchTest, WithoutIterationsTheMeanIsPlacedOnTheAnchor) {
  for (int32_t variant = 0; variant < 2; ++variant) {
    Reset(2);
    ZEPColourModelFitter& f = Fitter();
    if (variant == 0) {
      f.iterationsPerLevel = 0;
    } else {
      f.startLevel = 0;
      f.endLevel = 1;
      f.pyramid = nullptr;  // not needed when no level is searched
    }
    const float x = f.anchorX, y = f.anchorY;
    f.Search(0);
    ExpectPlacedMean(x, y, 3);
    // The anchor becomes the start centre.
    EXPECT_NEAR(f.anchorX, x - f.meanX.data[3] + f.meanX.Mean(), 1e-4f);
    EXPECT_NEAR(f.anchorY, y - f.meanY.data[3] + f.meanY.Mean(), 1e-4f);
  }
}

TEST_F(ContourSearchTest, EqualCostsKeepThePlacedShape) {
  // Feature type 7 has no cost: every candidate costs 0.
  Reset(7);
  ZEPColourModelFitter& f = Fitter();
  const float x = f.anchorX, y = f.anchorY;
  f.Search(0);
  ExpectPlacedMean(x, y, 0);
  EXPECT_NEAR(f.fitAngle, 0.0f, 1e-5f);
  EXPECT_NEAR(f.fitScaleError, 0.0f, 1e-5f);
  EXPECT_EQ(f.searchScore, 0.0f);
}

TEST_F(ContourSearchTest, PinnedPointsHoldOnlyWhenSwitchedOn) {
  for (int32_t use : {1, 2}) {
    Reset(19);
    ZEPColourModelFitter& f = Fitter();
    f.usePinnedPoints = use;
    f.pinnedIndex.data[0] = 5.0f;
    f.pinnedX.data[0] = 200.0f;
    f.pinnedY.data[0] = 300.0f;
    f.Search(0);
    if (use == 1) {
      EXPECT_EQ(f.resultX.data[5], 200.0f);
      EXPECT_EQ(f.resultY.data[5], 300.0f);
    } else {
      EXPECT_LT(ProfileError(), 2.5f);
    }
  }
}

int tickCount = 0;
int CountTick(int code) {
  if (code == 1) ++tickCount;
  return 0;
}

TEST_F(ContourSearchTest, AConvergedLevelEndsAtOnce) {
  ProgressCallback.store(&CountTick);
  struct Case {
    float fraction;
    bool early;
  };
  for (const Case& c : {Case{0.9f, true}, Case{1.5f, false}}) {
    Reset(19);
    ZEPColourModelFitter& f = Fitter();
    f.startLevel = 0;
    f.iterationsPerLevel = 150;
    f.convergenceFraction = c.fraction;
    tickCount = 0;
    f.Search(0);
    if (c.early) {
      EXPECT_LT(tickCount, 20);
    } else {
      EXPECT_EQ(tickCount, 150);
    }
  }
}

TEST_F(ContourSearchTest, ScoreOfLevelOneAndTheCheckpoint) {
  Reset(19);
  ZEPColourModelFitter& f = Fitter();
  f.startLevel = 0;
  f.searchScore = 5.0f;
  f.Search(0);
  EXPECT_EQ(f.searchScore, 0.0f);  // only level 1 scores
  Reset(19);
  Fitter().endLevel = 1;
  Fitter().Search(0);
  EXPECT_LT(Fitter().searchScore, -1000.0f);  // 17 points of strong contrast
  // With the job's error code set the search returns at its first
  // checkpoint and leaves the results alone.
  Reset(19);
  Fitter().resultX.Resize(2, true);
  InternalErrorCode = ZEP_ERR_NO_MEMORY;
  Fitter().Search(0);
  EXPECT_EQ(Fitter().resultX.count, 2);
}

TEST_F(ContourSearchTest, CandidateCostDispatch) {
  ZEPColourModelFitter& f = Fitter();
  // A window of b = 3: skin on the outer side, background on the inner.
  QVFloatVector R(7, false), G(7, false), B(7, false), r(7, false), g(7, false);
  for (int32_t i = 0; i < 7; ++i) {
    const uint8_t* c = i > 3 ? qvzep_test::kSkin : qvzep_test::kBackground;
    R.data[i] = c[0];
    G.data[i] = c[1];
    B.data[i] = c[2];
    qvzep_test::Chroma(c, &r.data[i], &g.data[i]);
  }
  QVFloatVector inv(8, false), mean(4, false);
  for (int32_t i = 0; i < 2; ++i) {
    inv.data[4 * i] = inv.data[4 * i + 3] = 1e4f;
    inv.data[4 * i + 1] = inv.data[4 * i + 2] = 0.0f;
    mean.data[2 * i] = f.chromaMeans[0].data[0];
    mean.data[2 * i + 1] = f.chromaMeans[0].data[1];
  }
  // The region clusters: cluster 2 of the skin.
  f.regionMeans[2].data[0] = 200.0f;
  f.regionMeans[2].data[1] = 120.0f;
  f.regionMeans[2].data[2] = 90.0f;
  for (int32_t c = 0; c < 3; ++c) f.regionInvCov[2](c, c) = 0.05f;
  f.regionCounts[2].data[0] = 100.0f;
  f.middleCostSelector = 1;
  f.upperCostSelector = 5;
  const float chroma = ChromaContourCost(3, r, g, f.chromaInvCov, f.chromaMeans, f.chromaCounts,
                                         f.chromaUseFlags);
  const float rgb =
      RgbContourCost(3, R, G, B, f.rgbInvCov, f.rgbMeans, f.rgbCounts, f.rgbUseFlags, true);
  const float region = RgbContourCost(3, R, G, B, f.regionInvCov, f.regionMeans, f.regionCounts,
                                      nullptr, false);
  const float contrast = ContrastContourCost(3, R, G, B);
  // Cells: outer matches (0), inner misses (12): 2 x 0 - 12 per use.
  const float cellMean = -12.0f;
  const float cellSamples = -24.0f;
  struct Case {
    int32_t type, position;
    float expected;
  };
  const Case cases[] = {
      {1, 0, chroma},          {1, 19, cellMean}, {4, 20, cellMean},     {4, 21, rgb},
      {2, 8, cellSamples},     {2, 12, chroma},   {5, 21, cellSamples},  {5, 22, rgb},
      {0, 3, chroma},          {19, 19, contrast}, {20, 2, contrast},    {3, 16, region},
      {22, 0, region},         {3, 17, chroma},   {22, 30, chroma},      {3, 31, rgb},
      {7, 5, 0.0f},            {21, 5, 0.0f},     {23, 5, 0.0f},
  };
  for (const Case& c : cases) {
    f.featureType = c.type;
    EXPECT_NEAR(f.CandidateCost(r, g, c.position, 3.0f, inv, mean, R, G, B), c.expected, 1e-3f)
        << c.type << " at " << c.position;
  }
  // Other selectors fall back to the contrast cost; a region cluster counts
  // even where the RGB flags are cleared.
  f.featureType = 3;
  f.middleCostSelector = 2;
  f.upperCostSelector = 1;
  EXPECT_EQ(f.CandidateCost(r, g, 20, 3.0f, inv, mean, R, G, B), contrast);
  EXPECT_EQ(f.CandidateCost(r, g, 40, 3.0f, inv, mean, R, G, B), contrast);
  for (int32_t& flag : f.rgbUseFlags) flag = 0;
  EXPECT_EQ(f.CandidateCost(r, g, 16, 3.0f, inv, mean, R, G, B), region);
  // A cell shorter than the samples read is refused.
  f.featureType = 2;
  QVFloatVector shortInv(4, true);
  EXPECT_EQ(CaughtCode([&] { f.CandidateCost(r, g, 8, 3.0f, shortInv, mean, R, G, B); }),
            ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
