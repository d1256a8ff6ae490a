// Refinement of a level's chosen profile window: a model that votes for an
// oriented block in the upper half of the orientation window and a bright
// block in the lower half of the rank window, maps with the blocks where
// given windows would see them, and starts around them.
#include "location/profile_window_refinement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kMapWidth = 130;
constexpr int32_t kMapHeight = 140;
constexpr int32_t kTrueX = 21;
constexpr int32_t kTrueY = 17;
// The blocks in window pixels: columns 30..39, rows 20..29 (orientation
// 100, level 6 of 16) and rows 50..59 (rank 255, level 15; below row 43,
// where the model's rank windows are not equalised).
constexpr int32_t kBlockX = 30;
constexpr int32_t kUpperBlockY = 20;
constexpr int32_t kLowerBlockY = 50;
constexpr int32_t kBlockSize = 10;
constexpr int32_t kInformative = 100;
constexpr float kOrientation = 100.0f;

void VoteForBlock(QV_MATRIX& histogram, int32_t level, int32_t top) {
  histogram.Resize(16, kProfileWindowPixels, true);
  for (int32_t y = top; y < top + kBlockSize; ++y) {
    for (int32_t x = kBlockX; x < kBlockX + kBlockSize; ++x) {
      histogram(level, y * kProfileWindowWidth + x) = 1.0f;
    }
  }
}

std::unique_ptr<ZEPProfileModel> BlockModel() {
  auto model = std::make_unique<ZEPProfileModel>();
  model->usable[0] = model->usable[1] = true;
  model->informative[0] = model->informative[1] = kInformative;
  VoteForBlock(model->histograms[0], 6, kUpperBlockY);
  VoteForBlock(model->histograms[1], 15, kLowerBlockY);
  return model;
}

void Fill(QVGreyBitmapFloat& image, float value) {
  image.Allocate(kMapWidth, kMapHeight);
  for (int32_t i = 0; i < kMapWidth * kMapHeight; ++i) image.data[i] = value;
}

void DrawBlock(QVGreyBitmapFloat& image, int32_t left, int32_t top, float value) {
  for (int32_t y = top; y < top + kBlockSize; ++y) {
    for (int32_t x = left; x < left + kBlockSize; ++x) image.data[y * kMapWidth + x] = value;
  }
}

class ProfileWindowRefinementTest : public ::testing::Test {
 protected:
  // The upper block where the window at (ux, uy) expects it, the lower
  // where the window at (lx, ly) does.
  void Draw(int32_t ux, int32_t uy, int32_t lx, int32_t ly) {
    Fill(orientation_, 255.0f);  // no orientation elsewhere
    Fill(rank_, 0.0f);
    Fill(magnitude_, 0.0f);
    DrawBlock(orientation_, ux + kBlockX, uy + kUpperBlockY, kOrientation);
    DrawBlock(rank_, lx + kBlockX, ly + kLowerBlockY, 255.0f);
  }
  QVGreyBitmapFloat orientation_, rank_, magnitude_;
  const ProfileLevelMaps maps_{&orientation_, &rank_, &magnitude_};
  std::unique_ptr<ZEPProfileModel> model_ = BlockModel();
  const ProfileWindowRange whole_{4, kMapWidth - 88, 4, kMapHeight - 90};
};

TEST_F(ProfileWindowRefinementTest, HalvesCountTheirBlockOnEveryPixel) {
  Draw(kTrueX, kTrueY, kTrueX, kTrueY);
  // 4 / A times the votes of all 100 block pixels, negated; one pixel
  // off, 90 of them.
  const struct {
    int32_t dx, dy;
    float expected;
  } cases[] = {{0, 0, -4.0f}, {1, 0, -3.6f}, {0, -1, -3.6f}, {-1, 1, -4.0f * 0.81f}};
  for (const auto& c : cases) {
    const ProfileHalfScores s = ProfileWindowScores(*model_, maps_, kTrueX + c.dx, kTrueY + c.dy);
    EXPECT_FLOAT_EQ(s.upper, c.expected) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(s.lower, c.expected) << c.dx << "," << c.dy;
  }
}

TEST_F(ProfileWindowRefinementTest, CentresBetweenTheBestHalvesWithinRadiusAndRange) {
  const struct {
    int32_t upperDx, upperDy, lowerDx, lowerDy;  // where the blocks lie
    int32_t x, y, radius;                        // the level's choice
    ProfileWindowRange range;
    double expectedX, expectedY;
  } cases[] = {
      // Odd offsets from the level's even grid.
      {0, 0, 0, 0, kTrueX - 2, kTrueY - 2, 3, whole_, kTrueX, kTrueY},
      {0, 0, 0, 0, kTrueX + 3, kTrueY + 1, 3, whole_, kTrueX, kTrueY},
      // A head taller than the window: its halves lie apart and the
      // window is centred between them, on half pixels where need be.
      {0, -1, 0, 1, kTrueX, kTrueY, 3, whole_, kTrueX, kTrueY},
      {0, -1, 0, 2, kTrueX, kTrueY, 3, whole_, kTrueX, kTrueY + 0.5},
      {-1, 0, 2, 0, kTrueX, kTrueY, 3, whole_, kTrueX + 0.5, kTrueY},
      // Out of reach: the nearest; a range that ends before the blocks.
      {0, 0, 0, 0, kTrueX - 4, kTrueY, 3, whole_, kTrueX - 1, kTrueY},
      {0, 0, 0, 0, kTrueX - 2, kTrueY, 3, {4, kTrueX, 4, kMapHeight - 90}, kTrueX - 1, kTrueY},
      {0, 0, 0, 0, kTrueX - 1, kTrueY + 1, 0, whole_, kTrueX - 1, kTrueY + 1},
      // Every window in reach misses both blocks: equal scores keep the
      // first in scan order.
      {0, 0, 0, 0, kTrueX + 20, kTrueY + 20, 1, whole_, kTrueX + 19, kTrueY + 19},
  };
  for (const auto& c : cases) {
    Draw(kTrueX + c.upperDx, kTrueY + c.upperDy, kTrueX + c.lowerDx, kTrueY + c.lowerDy);
    double x = 0, y = 0;
    RefineProfileWindow(*model_, maps_, c.range, c.radius, c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.expectedX) << c.x << "," << c.y << " radius " << c.radius;
    EXPECT_EQ(y, c.expectedY) << c.x << "," << c.y << " radius " << c.radius;
  }
}

}  // namespace
