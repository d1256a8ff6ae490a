// The trained profile locator data: both files load through the locator's
// readers with the shapes it requires, every channel of the model built
// from them keeps informative pixels and a two-sided template, the peak map
// holds values strictly between 2 and 10 at its peaks, the windows the
// training cuts put "S8  " and "FB  " where the locator expects them, and
// training is repeatable byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "location/face_locator.h"
#include "location/profile_model.h"
#include "modeltrain/profile_locator_training.h"
#include "modeltrain/profile_windows.h"
#include "trained_files_test.h"

namespace {

using modeltrain::ProfileLocatorFiles;

constexpr int kRenders = 3;
constexpr uint64_t kFirstSeed = 40;

class TrainedProfileLocator : public TrainedFilesTest<ProfileLocatorFiles> {
 protected:
  static void SetUpTestSuite() {
    TrainOnce([](ProfileLocatorFiles* files, std::string* error) {
      modeltrain::SideTrainingOptions options;
      options.renders = kRenders;
      options.firstSeed = kFirstSeed;
      return modeltrain::TrainProfileLocator(options, files, error);
    });
  }
  void SetUp() override {
    TrainedFilesTest::SetUp();
    if (HasFatalFailure()) return;
    histogramsPath_ = dir_.Write(modeltrain::kProfileLocatorFile, files_->histograms);
    peaksPath_ = dir_.Write(modeltrain::kProfilePeakMapFile, files_->peakMap);
    ClearErrorState();
  }

  std::string histogramsPath_;
  std::string peaksPath_;
};

TEST_F(TrainedProfileLocator, FilesLoadAndBuildAModelOfEveryChannel) {
  ZEPFaceLocator locator;
  locator.LoadProfileModel(histogramsPath_.c_str(), peaksPath_.c_str());
  for (int m = 0; m < 5; ++m) {
    ASSERT_EQ(locator.profileData[m].Rows(), 16) << m;
    ASSERT_EQ(locator.profileData[m].Cols(), kProfileWindowPixels) << m;
  }
  // Counts stand for 162 windows: every pixel's histogram sums to 162 but
  // the orientation channel's (M2), which leaves out pixels without one.
  for (int m = 0; m < 5; ++m) {
    for (int p = 0; p < kProfileWindowPixels; p += 97) {
      double sum = 0;
      for (int l = 0; l < 16; ++l) sum += locator.profileData[m](l, p);
      if (m == 2) {
        EXPECT_LE(sum, 162.01) << p;
      } else {
        EXPECT_NEAR(sum, 162.0, 0.01) << m << " " << p;
      }
    }
  }
  locator.BuildProfileModel();
  const ZEPProfileModel& model = *locator.profileModel;
  for (int c = 0; c < 5; ++c) {
    ASSERT_TRUE(model.usable[c]) << c;
    EXPECT_GT(model.informative[c], 0) << c;
    EXPECT_GT(model.templatePixels[c], 0) << c;
  }
  // Templates with both signs (channel 2: all three classes).
  for (int c : {0, 1, 3, 4}) {
    const float* t = model.templates[c];
    EXPECT_TRUE(std::any_of(t, t + kProfileWindowPixels, [](float v) { return v > 0; })) << c;
    EXPECT_TRUE(std::any_of(t, t + kProfileWindowPixels, [](float v) { return v < 0; })) << c;
  }
  for (int k = 0; k < 3; ++k) EXPECT_GT(model.classWeights[k], 0.0f) << k;
}

TEST_F(TrainedProfileLocator, PeakMapHoldsPeaksBetweenTwoAndTen) {
  ZEPFaceLocator locator;
  locator.LoadProfileModel(histogramsPath_.c_str(), peaksPath_.c_str());
  const QV_MATRIX& peaks = locator.profileData[5];
  ASSERT_EQ(peaks.Rows(), 84);
  ASSERT_EQ(peaks.Cols(), 86);
  int count = 0;
  for (int i = 0; i < 84; ++i) {
    for (int j = 0; j < 86; ++j) {
      const float v = peaks(i, j);
      if (v == 0.0f) continue;
      EXPECT_GT(v, 2.0f) << i << "," << j;
      EXPECT_LT(v, 10.0f) << i << "," << j;
      ++count;
      // A peak has no other peak within 2 pixels.
      for (int a = std::max(i - 2, 0); a <= std::min(i + 2, 83); ++a) {
        for (int b = std::max(j - 2, 0); b <= std::min(j + 2, 85); ++b) {
          if (a != i || b != j) {
            EXPECT_EQ(peaks(a, b), 0.0f);
          }
        }
      }
    }
  }
  EXPECT_GE(count, 5);
  PeakTemplate t;
  MakePeakTemplate(peaks, &t);
  EXPECT_EQ(t.peaks, count);
  EXPECT_GT(t.marks, count);
}

// A grey photo with two dark dots at "S8  " and "FB  ".
QV_Bitmap DottedPhoto(double ax, double ay, double bx, double by) {
  QV_Bitmap photo(480, 600);
  photo.Fill(200);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 480; ++x) {
      if (std::hypot(x - ax, y - ay) <= 3.0 || std::hypot(x - bx, y - by) <= 3.0) {
        photo.SetPixel(x, y, QVPixel{20, 20, 20});
      }
    }
  }
  return photo;
}

// The extreme value of a window within 8 pixels of (x, y) lies within
// `slack` of it.
void ExpectDotNear(const modeltrain::ProfileWindow& w, bool darkIsLow, int x, int y, int slack) {
  int best = -1;
  float bestValue = 0;
  for (int yy = y - 8; yy <= y + 8; ++yy) {
    for (int xx = x - 8; xx <= x + 8; ++xx) {
      const float v = w[yy * 84 + xx];
      const float score = darkIsLow ? -v : v;
      if (best < 0 || score > bestValue) {
        best = yy * 84 + xx;
        bestValue = score;
      }
    }
  }
  EXPECT_NEAR(best % 84, x, slack);
  EXPECT_NEAR(best / 84, y, slack);
}

TEST(ProfileWindows, PutTheTwoPointsWhereTheLocatorExpectsThem) {
  // A head leaning forward: the window is upright, so the points land
  // beside column 71 by half their horizontal distance.
  const double ax = 330, ay = 250, bx = 310, by = 410;
  const QV_Bitmap photo = DottedPhoto(ax, ay, bx, by);
  auto locator = std::make_unique<modeltrain::LocatorWindows>();
  // 160 rows span 32 window rows (5 photo pixels a window pixel), or 40
  // rows about the same midpoint for a head a quarter larger than the
  // window's.
  const struct {
    double span;
    int topX, topY, bottomX, bottomY;
  } cases[] = {{1.0, 73, 40, 69, 72}, {1.25, 73, 36, 69, 76}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span);
    ASSERT_TRUE(modeltrain::CutLocatorWindows(photo, ax, ay, bx, by, c.span, locator.get()));
    ExpectDotNear(locator->rank, true, c.topX, c.topY, 1);
    ExpectDotNear(locator->rank, true, c.bottomX, c.bottomY, 1);
  }
  auto features = std::make_unique<modeltrain::FeatureWindows>();
  ASSERT_TRUE(modeltrain::CutFeatureWindows(photo, ax, ay, bx, by, features.get()));
  // The cut-out is upright: both dots on column 71.
  ExpectDotNear(features->magnitude, false, 71, 40, 1);
  ExpectDotNear(features->magnitude, false, 71, 72, 1);
  // "FB  " above "S8  ", or the points together, give no window.
  EXPECT_FALSE(modeltrain::CutLocatorWindows(photo, bx, by, ax, ay, 1.0, locator.get()));
  EXPECT_FALSE(modeltrain::CutFeatureWindows(photo, ax, ay, ax, ay, features.get()));
}

TEST(ProfileLocatorTraining, SameOptionsGiveTheSameBytes) {
  modeltrain::SideTrainingOptions options;
  options.renders = 3;
  options.firstSeed = 11;
  ProfileLocatorFiles once, again;
  std::string error;
  ASSERT_TRUE(modeltrain::TrainProfileLocator(options, &once, &error)) << error;
  ASSERT_TRUE(modeltrain::TrainProfileLocator(options, &again, &error)) << error;
  EXPECT_EQ(once.histograms.size(), (2 + 16 * 7224 * 5) * 4u);
  EXPECT_EQ(once.peakMap.size(), (2 + 84 * 86) * 4u);
  EXPECT_TRUE(once.histograms == again.histograms);
  EXPECT_TRUE(once.peakMap == again.peakMap);
}

TEST(ProfileLocatorTraining, RefusesTooFewRendersAndEvaluationSeeds) {
  ProfileLocatorFiles files;
  std::string error;
  modeltrain::SideTrainingOptions options;
  options.renders = 2;
  EXPECT_FALSE(modeltrain::TrainProfileLocator(options, &files, &error));
  options.renders = 3;
  options.firstSeed = 999998;
  EXPECT_FALSE(modeltrain::TrainProfileLocator(options, &files, &error));
  EXPECT_TRUE(files.histograms.empty());
}

}  // namespace
