// The automatic front analysis with the sample data set's automatic models:
// a picture without a face fails with 40, and the guide set and the photo
// stay as they were; the searches from the face box of the render's truth
// find the nine guide points, also on a small photo that is enlarged; the
// evaluation's view of one photo (the located box, the quality test's
// score) speaks of the photo's own pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/alpha_bitmap.h"
#include "foundation/error_model.h"
#include "location/front_render.h"
#include "location/front_search_choice.h"
#include "location/image_analysis_front.h"
#include "modeltrain/auto_front_given_box.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/front_analysis_evaluation.h"

namespace {

// Resources of an automatic job that read the sample data set's models.
qvzep_test::ResourcesPtr AutoResources() {
  const std::string dir = qvzep_test::SampleDataDirectory();
  auto resources = qvzep_test::SampleResources();
  std::snprintf(resources->mainModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kMainModelAutoFile);
  std::snprintf(resources->appearanceModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kFaceAppearanceFile);
  std::snprintf(resources->colourAppearanceModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kChinAppearanceFile);
  resources->guidePointsGiven = 0;
  return resources;
}

// A picture without a face (the renderer's cluttered background alone):
// the analysis ends with 40, writes no guide point and leaves the photo.
TEST(FrontAnalysisAuto, FaceFreePictureFailsWith40AndWritesNothing) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  auto resources = AutoResources();
  synth::RenderSettings settings;
  settings.background = synth::Background::kClutter;
  settings.noise = 3.0;
  settings.seed = 1000110;
  const synth::RenderResult render = synth::Render(
      {}, synth::MakeCamera(300, 400, 640.0, 60.0, false, synth::ViewSpec()), settings);
  qvzep_test::FrontPicture picture;
  picture.photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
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
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_FACE_NOT_FOUND);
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

// 24 held-out renders, one a test (the figures over hundreds of renders
// come from eval-front --auto 1 --truth-box 1): from the face box of the
// truth the run ends with the nine guide points, the first face search's
// summary passes the plausibility limits of the quality test, every guide
// point lies within 0.12 D of the truth and at least eight of the nine
// within 0.08 D. Over the 24, 21 have all nine within 0.08 D and the worst
// point of any render lies at 0.094 D. Guide points taken from the
// guide-point search's own shape (which matches only the top of the head
// and keeps few modes) put "FR3 " of turned heads up to 0.134 D inward and
// left 13 of the 24 with all nine within 0.08 D.
class FrontAnalysisAutoAccuracy : public ::testing::TestWithParam<int> {};

TEST_P(FrontAnalysisAutoAccuracy, GuidePointsFromTheTrueFaceBoxNearTheTruth) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  modeltrain::GuidedFrontOptions options;
  options.dataDirectory = qvzep_test::SampleDataDirectory();
  options.firstSeed = 1000000 + static_cast<uint64_t>(GetParam());
  options.renders = 1;
  options.truthFaceBox = true;
  std::vector<modeltrain::AutoFrontResult> results;
  std::string error;
  ASSERT_TRUE(modeltrain::EvaluateAutoFront(options, &results, &error)) << error;
  ASSERT_EQ(results.size(), 1u);
  const modeltrain::AutoFrontResult& r = results[0];
  ASSERT_EQ(r.errorCode, 0);
  EXPECT_TRUE(r.firstSearchPlausible);
  int within = 0;
  for (int k = 0; k < 9; ++k) {
    EXPECT_LE(r.guideErrors[k], 0.12) << modeltrain::kFrontGuideIds[k].tag;
    within += r.guideErrors[k] <= 0.08 ? 1 : 0;
  }
  EXPECT_GE(within, 8);
}

INSTANTIATE_TEST_SUITE_P(Renders, FrontAnalysisAutoAccuracy, ::testing::Range(0, 24));

// A 200 x 150 render: the photo comes back enlarged to a short side of 300
// (twice its size, no point lies outside it) with the guide points scaled.
TEST(FrontAnalysisAuto, SmallPhotoIsEnlargedWithItsPoints) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  auto resources = AutoResources();
  qvzep_test::FrontPicture picture =
      qvzep_test::RenderFrontPicture(1000300, synth::Background::kGradient, 200, 150, 240.0);
  double rx = 0, ry = 0, lx = 0, ly = 0, bx = 0, by = 0;
  ASSERT_TRUE(picture.Point("EYR3", &rx, &ry) && picture.Point("EYL3", &lx, &ly) &&
              picture.Point("FB", &bx, &by));
  float box[4];
  modeltrain::FaceBoxFromPoints(rx, ry, lx, ly, by, box);
  QVSG_FPCOORDS guide;
  guide.setCollection(MakeTag("FUND"));
  ASSERT_EQ(modeltrain::RunAutoFrontWithBox(picture.photo, box, guide, *resources, false, nullptr,
                                            nullptr),
            0);
  EXPECT_EQ(picture.photo.width, 400);
  EXPECT_EQ(picture.photo.height, 300);
  const double d = 2.0 * picture.D();
  for (const modeltrain::GuideShift& g : modeltrain::kFrontGuideIds) {
    double tx = 0, ty = 0;
    float x = 0, y = 0, z = 0, w = 0;
    ASSERT_TRUE(picture.Point(g.id, &tx, &ty)) << g.id;
    ASSERT_TRUE(guide.getPoint(qvzep_test::TagOf(g.tag), &x, &y, &z, &w)) << g.tag;
    EXPECT_LE(std::hypot(x - 2.0 * tx, y - 2.0 * ty), 0.1 * d) << g.tag;
  }
}

// eval-front --photo's view of a rendered face: the box the locator finds
// on the padded photo comes back in the photo's own pixels (on the eye
// line and the chin of the truth), and the searches from it pass the
// quality test with the first face search's score above the limit and
// the guide points near the truth.
TEST(FrontAnalysisAuto, PhotoViewSpeaksOfThePhotosOwnPixels) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  const qvzep_test::FrontPicture picture =
      qvzep_test::RenderFrontPicture(1000301, synth::Background::kGradient, 600, 800, 1280.0);
  double rx = 0, ry = 0, lx = 0, ly = 0, bx = 0, by = 0;
  ASSERT_TRUE(picture.Point("EYR3", &rx, &ry) && picture.Point("EYL3", &lx, &ly) &&
              picture.Point("FB", &bx, &by));
  const double d = picture.D();
  const std::string dir = qvzep_test::SampleDataDirectory();
  int code = -1;
  float box[4] = {};
  std::string error;
  ASSERT_TRUE(modeltrain::LocateFaceAsAnalysed(dir, picture.photo, &code, box, &error)) << error;
  ASSERT_EQ(code, 0);
  EXPECT_EQ(box[0], box[1]);
  EXPECT_LE(std::fabs(box[0] - 0.5 * (rx + lx)), 0.15 * d);
  EXPECT_LE(std::fabs(box[2] - 0.5 * (ry + ly)), 0.15 * d);
  EXPECT_LE(std::fabs(box[3] - by), 0.2 * d);

  QV_Bitmap photo(picture.photo);
  float points[9][2];
  modeltrain::FirstFaceSearch first;
  ASSERT_TRUE(
      modeltrain::RunAutoFrontOnPhotoWithBox(dir, photo, box, &code, points, &first, &error))
      << error;
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(first.judged);
  EXPECT_TRUE(FaceSearchPlausible(first.summary));
  EXPECT_GT(first.score, kFaceScoreLimit);
  const float pad = 0.5f * static_cast<float>(photo.width - picture.photo.width);
  for (int k = 0; k < 9; ++k) {
    const modeltrain::GuideShift& g = modeltrain::kFrontGuideIds[k];
    double tx = 0, ty = 0;
    ASSERT_TRUE(picture.Point(g.id, &tx, &ty)) << g.id;
    EXPECT_LE(std::hypot(points[k][0] - pad - tx, points[k][1] - pad - ty), 0.08 * d) << g.id;
  }
}

}  // namespace
