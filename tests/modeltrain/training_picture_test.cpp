// The conditions a training picture draws besides the person, as the
// evaluation tools report them per render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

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

// The photos' spread changes the background and the key light's intensity
// alone: the turn of the head, the lens, the light's direction, the ambient
// level and the sensor noise are the narrow spread's. Its backgrounds are
// all four kinds (five seeds draw them all), its key light within the
// photos' range, and the flat background is rendered flat.
TEST(TrainingPicture, PhotoSpreadChangesTheBackgroundAndKeyLightAlone) {
  using modeltrain::LensChoice;
  using modeltrain::PictureSpread;
  const modeltrain::TrainingPicture narrow(1000000);
  const modeltrain::PictureConditions& n = narrow.Conditions();
  ASSERT_FALSE(n.settings.lights.empty());
  EXPECT_EQ(n.settings.lights[0].intensity, synth::RenderSettings().lights[0].intensity);
  std::set<synth::Background> kinds;
  double flatVariance = -1, noiseVariance = -1;
  for (uint64_t seed = 1000000; seed < 1000005; ++seed) {
    const modeltrain::TrainingPicture picture(seed, LensChoice::kReference, PictureSpread::kPhotos);
    const modeltrain::PictureConditions& c = picture.Conditions();
    ASSERT_FALSE(c.settings.lights.empty());
    const double key = c.settings.lights[0].intensity;
    EXPECT_TRUE(key >= 0.45 && key <= 0.65) << key;
    kinds.insert(c.settings.background);
    if (c.settings.background == synth::Background::kFlat) flatVariance = CornerVariance(picture.Photo());
    if (c.settings.background == synth::Background::kNoise) noiseVariance = CornerVariance(picture.Photo());
    if (seed != 1000000) continue;
    EXPECT_EQ(c.view.yaw, n.view.yaw);
    EXPECT_EQ(c.view.pitch, n.view.pitch);
    EXPECT_EQ(c.view.roll, n.view.roll);
    EXPECT_EQ(c.focal, n.focal);
    EXPECT_EQ(c.settings.ambient, n.settings.ambient);
    EXPECT_EQ(c.settings.lights[0].direction.x, n.settings.lights[0].direction.x);
    EXPECT_EQ(c.settings.lights[0].direction.y, n.settings.lights[0].direction.y);
    EXPECT_EQ(c.settings.noise, n.settings.noise);
    EXPECT_NE(key, n.settings.lights[0].intensity);
  }
  EXPECT_EQ(kinds.size(), 4u);
  ASSERT_GE(flatVariance, 0.0);
  ASSERT_GE(noiseVariance, 0.0);
  EXPECT_GT(noiseVariance, 10.0 * flatVariance) << noiseVariance << " " << flatVariance;
}

// The command lines' spread option names the two spreads exactly; any
// other text is refused and leaves the spread as it was.
TEST(TrainingPicture, SpreadOptionNamesTheTwoSpreadsExactly) {
  using modeltrain::PictureSpread;
  PictureSpread spread = PictureSpread::kNarrow;
  EXPECT_TRUE(modeltrain::ParseSpreadOption("photos", &spread));
  EXPECT_EQ(spread, PictureSpread::kPhotos);
  EXPECT_TRUE(modeltrain::ParseSpreadOption("narrow", &spread));
  EXPECT_EQ(spread, PictureSpread::kNarrow);
  spread = PictureSpread::kPhotos;
  for (const char* text : {"", "photo", "Photos", "narrow ", "wide"}) {
    EXPECT_FALSE(modeltrain::ParseSpreadOption(text, &spread)) << text;
    EXPECT_EQ(spread, PictureSpread::kPhotos) << text;
  }
}

}  // namespace
