// The automatic front analysis with the sample data set's automatic models:
// a failure of the face locator's data passes through unchanged, and the
// guide set and the photo stay as they were.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/alpha_bitmap.h"
#include "foundation/error_model.h"
#include "location/front_render.h"
#include "location/image_analysis_front.h"
#include "modeltrain/auto_models.h"

namespace {

TEST(FrontAnalysisAuto, LocatorDataFailurePassesThroughAndWritesNothing) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  const std::string dir = qvzep_test::SampleDataDirectory();
  auto resources = qvzep_test::SampleResources();
  std::snprintf(resources->mainModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kMainModelAutoFile);
  std::snprintf(resources->appearanceModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kFaceAppearanceFile);
  std::snprintf(resources->colourAppearanceModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kChinAppearanceFile);
  resources->guidePointsGiven = 0;
  qvzep_test::FrontPicture picture =
      qvzep_test::RenderFrontPicture(1000110, synth::Background::kGradient);
  const QV_Bitmap original(picture.photo);
  QVSG_FPCOORDS guide, points;
  guide.setCollection(MakeTag("FUND"));
  QV_AlphaBitmap mask;
  QV_Bitmap hair;
  float colours[15] = {};
  ZEPImageAnalysisFront analyser;
  ClearErrorState();
  try {
    analyser.DoAnalysisAuto(guide, picture.photo, mask, nullptr, nullptr, nullptr, points, 0,
                            colours, hair, *resources);
  } catch (CoreException) {
  }
  // The sample set's locator matrices are placeholders that the face
  // locator refuses.
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_MODEL_HEADER);
  ClearErrorState();
  EXPECT_EQ(guide.countSetPoints(), 0);
  ASSERT_EQ(picture.photo.width, original.width);
  EXPECT_EQ(std::memcmp(picture.photo.data, original.data, original.ByteCount()), 0);
}

}  // namespace
