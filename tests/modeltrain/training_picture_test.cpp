// The conditions a training picture draws besides the person, as the
// evaluation tools report them per render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "modeltrain/training_picture.h"

namespace {

// The variance of the grey level over a square of the photo's top left
// corner, where every picture shows its background.
double CornerVariance(const QV_Bitmap& photo) {
  constexpr int kSide = 40;
  double sum = 0, squares = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* p = photo.PixelAt(x, y);
      const double grey = (p[0] + p[1] + p[2]) / 3.0;
      sum += grey;
      squares += grey * grey;
    }
  }
  const double n = kSide * kSide;
  return squares / n - (sum / n) * (sum / n);
}

// The conditions come with the picture, from its render or from the kept
// copy alike, lie within the ranges they are drawn from, and are the ones
// rendered: the picture said to have the noise background shows it in its
// corner, the one with the gradient a smooth corner.
TEST(TrainingPicture, ReportsTheConditionsItWasRenderedWith) {
  const uint64_t seeds[2] = {1000000, 1000001};
  synth::Background backgrounds[2];
  double variances[2];
  for (int k = 0; k < 2; ++k) {
    const modeltrain::TrainingPicture picture(seeds[k]);
    const modeltrain::TrainingPicture copy(seeds[k]);
    const modeltrain::PictureConditions& c = picture.Conditions();
    const modeltrain::PictureConditions& d = copy.Conditions();
    EXPECT_EQ(c.view.yaw, d.view.yaw);
    EXPECT_EQ(c.view.roll, d.view.roll);
    EXPECT_EQ(c.focal, d.focal);
    EXPECT_EQ(c.settings.background, d.settings.background);
    EXPECT_EQ(c.settings.ambient, d.settings.ambient);
    ASSERT_FALSE(c.settings.lights.empty());
    ASSERT_EQ(c.settings.lights.size(), d.settings.lights.size());
    EXPECT_EQ(c.settings.lights[0].direction.x, d.settings.lights[0].direction.x);
    EXPECT_EQ(c.settings.noise, d.settings.noise);
    EXPECT_LE(std::abs(c.view.yaw), 8.0);
    EXPECT_LE(std::abs(c.view.pitch), 6.0);
    EXPECT_LE(std::abs(c.view.roll), 6.0);
    EXPECT_TRUE(c.focal >= 1100.0 && c.focal <= 1400.0) << c.focal;
    EXPECT_TRUE(c.settings.ambient >= 0.30 && c.settings.ambient <= 0.46) << c.settings.ambient;
    EXPECT_LE(std::abs(c.settings.lights[0].direction.x), 0.6);
    EXPECT_TRUE(c.settings.noise >= 0.0 && c.settings.noise <= 3.0) << c.settings.noise;
    backgrounds[k] = c.settings.background;
    variances[k] = CornerVariance(picture.Photo());
  }
  ASSERT_EQ(backgrounds[0], synth::Background::kNoise);
  ASSERT_EQ(backgrounds[1], synth::Background::kGradient);
  EXPECT_GT(variances[0], 10.0 * variances[1]) << variances[0] << " " << variances[1];
}

}  // namespace
