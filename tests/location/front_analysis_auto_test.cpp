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

// Photos whose padded copy breaks the image size limits end with 40 before
// any model file is read.
TEST(FrontAnalysisAuto, PhotosBeyondTheSizeLimitsFailWith40) {
  struct Case {
    const char* what;
    int32_t w, h;
  };
  for (const Case& c : {Case{"empty photo", 0, 0}, Case{"16384 x 2", 16384, 2}}) {
    auto resources = qvzep_test::SampleResources();
    std::snprintf(resources->mainModelPath, kJobPathSize, "%s", "/nonexistent/model.bin");
    resources->guidePointsGiven = 0;
    QV_Bitmap photo(c.w, c.h);
    if (photo.data != nullptr) photo.Fill(90);
    QVSG_FPCOORDS guide, points;
    guide.setCollection(MakeTag("FUND"));
    QV_AlphaBitmap mask;
    QV_Bitmap hair;
    ZEPImageAnalysisFront analyser;
    ClearErrorState();
    EXPECT_THROW(analyser.DoAnalysisAuto(guide, photo, mask, nullptr, nullptr, nullptr, points, 0,
                                         nullptr, hair, *resources),
                 CoreException)
        << c.what;
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_FACE_NOT_FOUND) << c.what;
    ClearErrorState();
    EXPECT_EQ(guide.countSetPoints(), 0) << c.what;
    EXPECT_EQ(photo.width, c.w) << c.what;
  }
}

}  // namespace
