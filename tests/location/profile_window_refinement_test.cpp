// Refinement of a level's chosen profile window: a model that votes for a
// bright block in the lower half of the rank window, maps with that block
// at one window position, and starts around it.
#include "location/profile_window_refinement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kMapWidth = 130;
constexpr int32_t kMapHeight = 140;
// The window position whose block lines up with the model's.
constexpr int32_t kTrueX = 21;
constexpr int32_t kTrueY = 17;
// The block in window pixels: columns 30..39, rows 50..59 (below row 43,
// where the model's rank windows are not equalised).
constexpr int32_t kBlockX = 30;
constexpr int32_t kBlockY = 50;
constexpr int32_t kBlockSize = 10;
constexpr int32_t kInformative = 100;

std::unique_ptr<ZEPProfileModel> BlockModel() {
  auto model = std::make_unique<ZEPProfileModel>();
  model->usable[1] = true;
  model->informative[1] = kInformative;
  model->histograms[1].Resize(16, kProfileWindowPixels, true);
  for (int32_t y = kBlockY; y < kBlockY + kBlockSize; ++y) {
    for (int32_t x = kBlockX; x < kBlockX + kBlockSize; ++x) {
      model->histograms[1](15, y * kProfileWindowWidth + x) = 1.0f;
    }
  }
  return model;
}

void Fill(QVGreyBitmapFloat& image, float value) {
  image.Allocate(kMapWidth, kMapHeight);
  for (int32_t i = 0; i < kMapWidth * kMapHeight; ++i) image.data[i] = value;
}

class ProfileWindowRefinementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(orientation_, 255.0f);  // no orientation anywhere
    Fill(rank_, 0.0f);
    Fill(magnitude_, 0.0f);
    for (int32_t y = 0; y < kBlockSize; ++y) {
      for (int32_t x = 0; x < kBlockSize; ++x) {
        rank_.data[(kTrueY + kBlockY + y) * kMapWidth + kTrueX + kBlockX + x] = 255.0f;
      }
    }
    maps_ = ProfileLevelMaps{&orientation_, &rank_, &magnitude_};
  }
  QVGreyBitmapFloat orientation_, rank_, magnitude_;
  ProfileLevelMaps maps_;
  std::unique_ptr<ZEPProfileModel> model_ = BlockModel();
};

TEST_F(ProfileWindowRefinementTest, ScoreCountsTheBlockOnEveryPixel) {
  // 4 / A times the votes of all 100 block pixels, negated; one column
  // off, 90 of them.
  EXPECT_FLOAT_EQ(ProfileWindowScore(*model_, maps_, kTrueX, kTrueY), -4.0f);
  EXPECT_FLOAT_EQ(ProfileWindowScore(*model_, maps_, kTrueX + 1, kTrueY), -3.6f);
  EXPECT_FLOAT_EQ(ProfileWindowScore(*model_, maps_, kTrueX, kTrueY - 1), -3.6f);
}

TEST_F(ProfileWindowRefinementTest, MovesToTheBestWindowWithinRadiusAndRange) {
  const ProfileWindowRange whole{4, kMapWidth - 88, 4, kMapHeight - 90};
  const struct {
    int32_t x, y, radius;
    ProfileWindowRange range;
    int32_t expectedX, expectedY;
  } cases[] = {
      {kTrueX - 2, kTrueY - 2, 2, whole, kTrueX, kTrueY},  // odd offsets from an even grid
      {kTrueX + 2, kTrueY + 1, 2, whole, kTrueX, kTrueY},
      {kTrueX - 3, kTrueY, 2, whole, kTrueX - 1, kTrueY},  // out of reach: the nearest
      {kTrueX - 2, kTrueY, 2, {4, kTrueX, 4, kMapHeight - 90}, kTrueX - 1, kTrueY},  // range
      {kTrueX - 1, kTrueY + 1, 0, whole, kTrueX - 1, kTrueY + 1},
      // Every window in reach misses the block: equal scores keep the
      // first in scan order.
      {kTrueX + 20, kTrueY + 20, 1, whole, kTrueX + 19, kTrueY + 19},
  };
  for (const auto& c : cases) {
    int32_t x = c.x, y = c.y;
    RefineProfileWindow(*model_, maps_, c.range, c.radius, &x, &y);
    EXPECT_EQ(x, c.expectedX) << c.x << "," << c.y << " radius " << c.radius;
    EXPECT_EQ(y, c.expectedY) << c.x << "," << c.y << " radius " << c.radius;
  }
}

}  // namespace
