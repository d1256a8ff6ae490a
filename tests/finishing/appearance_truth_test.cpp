// The appearance stage on a rendered person with its true cameras and 3D
// points (one evaluation seed; eval-texture measures more): the skin
// texture covers the head, keeps no magenta, re-renders the face and the
// seam bands close to the photos, keeps the iris colour, and blends away a
// brightness step between the front and the profiles.
#include <gtest/gtest.h>

#include "foundation/error_model.h"
#include "texture-truth/texture_truth.h"

namespace {

TEST(AppearanceOnGroundTruth, TheSkinAndEyeTexturesMatchThePhotos) {
  ClearErrorState();
  texture_truth::TruthOptions options;
  options.seed = 1000003;
  texture_truth::TruthJob base(options);
  base.RunAppearance();
  const texture_truth::TextureFigures f = base.Measure();
  EXPECT_GT(f.coverage, 0.95);
  EXPECT_EQ(f.magentaLeft, 0);
  EXPECT_GE(f.frontPsnr, 25.0);
  // Where the front hands over to the profiles the blend stays near both.
  EXPECT_GE(f.seamPsnr, 20.0);
  EXPECT_LE(f.irisError, 15.0);
  // The colour bytes the creation record reads.
  const uint8_t* eye = base.appearance.EyeColourBytes();
  const synth::Rgb& iris = base.head.person.iris;
  EXPECT_EQ(eye[2], static_cast<uint8_t>(255.0 * iris.r));
  EXPECT_EQ(eye[0], static_cast<uint8_t>(255.0 * iris.b));
  const uint8_t* skin = base.appearance.SkinColourBytes();
  const uint8_t* bytes = base.photos[0]->colourBytes;
  EXPECT_TRUE(skin[0] == bytes[0] && skin[1] == bytes[1] && skin[2] == bytes[2]);

  options.profileExposure = 25;
  texture_truth::TruthJob bright(options);
  bright.RunAppearance();
  double farOffset = 0.0;
  const double step = texture_truth::SeamStep(*base.SkinTexture(), *bright.SkinTexture(), &farOffset);
  EXPECT_GT(farOffset, 15.0);  // the offset reached the profile's side
  EXPECT_LE(step, 25.0 / 3.0);
}

}  // namespace
