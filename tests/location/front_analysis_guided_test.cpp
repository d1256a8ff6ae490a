// The guided front analysis on renders of held-out synthetic persons with
// exact truth, with the sample data set's guided models: the points that
// carry the guide points, accuracy, the mouth fallback, the skin mask, the
// eye colour and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/alpha_bitmap.h"
#include "foundation/error_model.h"
#include "location/front_point_set.h"
#include "location/front_render.h"
#include "location/image_analysis_front.h"

namespace {

using qvzep_test::FrontPicture;
using qvzep_test::RenderFrontPicture;
using qvzep_test::TagOf;

#define SKIP_WITHOUT_SAMPLE_DATA()                                          \
  if (qvzep_test::SampleDataDirectory().empty()) {                          \
    GTEST_SKIP() << "the build has no sample data set";                     \
  }

struct Outputs {
  QV_AlphaBitmap mask;
  QVSG_FPCOORDS points;
  float colours[15] = {};
  ZEPImageAnalysisFront analyser;
};

// Runs the analysis; the internal code it ended with (0 = done).
int32_t Analyse(QVSG_FPCOORDS& guide, QV_Bitmap& photo, JobResources& resources, Outputs& out) {
  ClearErrorState();
  QV_Bitmap hair;
  try {
    out.analyser.DoAnalysisMetaData(guide, photo, out.mask, nullptr, nullptr, nullptr, out.points,
                                    0, out.colours, hair, resources);
  } catch (CoreException) {
  }
  const int32_t code = InternalErrorCode;
  ClearErrorState();
  return code;
}

void Get(const QVSG_FPCOORDS& set, const char* tag, float* x, float* y) {
  float z = 0, w = 0;
  ASSERT_TRUE(set.getPoint(TagOf(tag), x, y, &z, &w)) << tag;
}

TEST(FrontAnalysisGuided, JawPointsCarryTheGuidePointsAndDerivedPointsMatch) {
  SKIP_WITHOUT_SAMPLE_DATA();
  const auto resources = qvzep_test::SampleResources();
  struct Case {
    uint64_t seed;
    double dx, dy;
  };
  for (const Case& c : {Case{1000100, 0.0, 0.0}, Case{1000101, 1.5, -1.0}}) {
    FrontPicture picture = RenderFrontPicture(c.seed, synth::Background::kGradient);
    QVSG_FPCOORDS guide;
    qvzep_test::TrueGuideSet(picture, guide, c.dx, c.dy);
    Outputs out;
    ASSERT_EQ(Analyse(guide, picture.photo, *resources, out), 0) << c.seed;
    const struct {
      const char* written;
      const char* guide;
    } carried[] = {{"FR3 ", "FR3 "}, {"FB  ", "FB  "}, {"FL3 ", "FL3 "}, {"JW7 ", "JW22"}, {"JW15", "JW23"}};
    for (const auto& k : carried) {
      float x = 0, y = 0, gx = 0, gy = 0;
      Get(out.points, k.written, &x, &y);
      Get(guide, k.guide, &gx, &gy);
      EXPECT_NEAR(x, gx, 1e-3) << c.seed << " " << k.written;
      EXPECT_NEAR(y, gy, 1e-3) << c.seed << " " << k.written;
    }
    float ax = 0, ay = 0, bx = 0, by = 0, rx = 0, ry = 0, lx = 0, ly = 0, sx = 0, sy = 0;
    Get(out.points, "EYR3", &ax, &ay);
    Get(out.points, "ER1 ", &bx, &by);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    Get(out.points, "EYR3", &rx, &ry);
    Get(out.points, "EYL3", &lx, &ly);
    Get(out.points, "S8  ", &sx, &sy);
    EXPECT_EQ(sx, (rx + lx) / 2.0f);
    EXPECT_EQ(sy, (ry + ly) / 2.0f);
    // The guide set is read only.
    float gx = 0, gy = 0;
    Get(guide, "FT  ", &gx, &gy);
    double tx = 0, ty = 0;
    picture.Point("FT", &tx, &ty);
    EXPECT_EQ(gx, static_cast<float>(tx + c.dx));
  }
}

// Eight blocks of three held-out renders, 24 in all (the figures over
// hundreds of renders come from eval-front): guide points at the truth
// +- 2 px. Each render ends with 0, its mean error within the
// 95th-percentile bound, each block's median within the median bound.
class FrontAnalysisGuidedAccuracy : public ::testing::TestWithParam<int> {};

std::vector<modeltrain::GuidedFrontResult> EvaluateGuided(uint64_t firstSeed, int renders) {
  modeltrain::GuidedFrontOptions options;
  options.dataDirectory = qvzep_test::SampleDataDirectory();
  options.firstSeed = firstSeed;
  options.renders = renders;
  std::vector<modeltrain::GuidedFrontResult> results;
  std::string error;
  EXPECT_TRUE(modeltrain::EvaluateGuidedFront(options, &results, &error)) << error;
  return results;
}

void ExpectWithinBounds(const modeltrain::GuidedFrontResult& r) {
  ASSERT_EQ(r.errorCode, 0) << "seed " << r.seed;
  EXPECT_LE(r.meanError, 0.07) << "seed " << r.seed;
  EXPECT_LE(r.eyeError, 0.03) << "seed " << r.seed;
  EXPECT_LE(r.invariantError, 1e-3) << "seed " << r.seed;
}

TEST_P(FrontAnalysisGuidedAccuracy, NamedPointsAndEyeContoursNearTheTruth) {
  SKIP_WITHOUT_SAMPLE_DATA();
  const std::vector<modeltrain::GuidedFrontResult> results =
      EvaluateGuided(1000000 + 3 * static_cast<uint64_t>(GetParam()), 3);
  ASSERT_EQ(results.size(), 3u);
  std::vector<double> mean;
  for (const modeltrain::GuidedFrontResult& r : results) {
    ExpectWithinBounds(r);
    mean.push_back(r.meanError);
  }
  std::sort(mean.begin(), mean.end());
  EXPECT_LE(mean[1], 0.04);
}

// Held-out persons whose nose lies far from where the eight-pin pre-fit
// expected it while it used every mode: the nose search found the nose
// 8.8-9.2 patch pixels from that height (limit 8.75) and the analysis
// ended with 37. Fitted with the leading modes only, the expected height
// is close enough.
TEST(FrontAnalysisGuided, NoseOfUncommonProportionsIsAccepted) {
  SKIP_WITHOUT_SAMPLE_DATA();
  for (uint64_t seed : {1000024ull, 1000038ull, 1000224ull}) {
    const std::vector<modeltrain::GuidedFrontResult> results = EvaluateGuided(seed, 1);
    ASSERT_EQ(results.size(), 1u);
    ExpectWithinBounds(results[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, FrontAnalysisGuidedAccuracy, ::testing::Range(0, 8));

TEST(FrontAnalysisGuided, PaintedOverMouthTakesTheFallbackNearS12) {
  SKIP_WITHOUT_SAMPLE_DATA();
  const auto resources = qvzep_test::SampleResources();
  FrontPicture picture = RenderFrontPicture(1000102, synth::Background::kFlat);
  const double d = picture.D();
  // The mouth's box, widened, painted in the colour of the skin below the nose.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (int k = 1; k <= 24; ++k) {
    double x = 0, y = 0;
    ASSERT_TRUE(picture.Point("M" + std::to_string(k), &x, &y));
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  double nx = 0, ny = 0;
  ASSERT_TRUE(picture.Point("S10", &nx, &ny));
  const QVPixel skin = picture.photo.SampleBilinear(static_cast<float>(nx),
                                                    static_cast<float>(0.5 * (ny + y0)));
  for (int32_t y = static_cast<int32_t>(y0 - 0.1 * d); y <= static_cast<int32_t>(y1 + 0.1 * d); ++y) {
    for (int32_t x = static_cast<int32_t>(x0 - 0.15 * d); x <= static_cast<int32_t>(x1 + 0.15 * d); ++x) {
      picture.photo.SetPixel(x, y, skin);
    }
  }
  QVSG_FPCOORDS guide;
  qvzep_test::TrueGuideSet(picture, guide);
  Outputs out;
  ASSERT_EQ(Analyse(guide, picture.photo, *resources, out), 0);
  EXPECT_EQ(out.analyser.fallbackFlags[kMouthPart], 1);
  double cx = 0, cy = 0;
  for (int k = 1; k <= 24; ++k) {
    char tag[8];
    std::snprintf(tag, sizeof(tag), "M%-3d", k);
    float x = 0, y = 0;
    Get(out.points, tag, &x, &y);
    cx += x / 24.0;
    cy += y / 24.0;
  }
  float sx = 0, sy = 0;
  Get(guide, "S12 ", &sx, &sy);
  EXPECT_LE(std::hypot(cx - sx, cy - sy), 0.1 * d);
}

TEST(FrontAnalysisGuided, SkinMaskOnFlatBackgrounds) {
  SKIP_WITHOUT_SAMPLE_DATA();
  const auto resources = qvzep_test::SampleResources();
  for (uint64_t seed : {1000103ull, 1000104ull}) {
    FrontPicture picture = RenderFrontPicture(seed, synth::Background::kFlat);
    QVSG_FPCOORDS guide;
    qvzep_test::TrueGuideSet(picture, guide);
    Outputs out;
    ASSERT_EQ(Analyse(guide, picture.photo, *resources, out), 0) << seed;
    ASSERT_EQ(out.mask.width, picture.photo.width);
    ASSERT_EQ(out.mask.height, picture.photo.height);
    // Skin: pixels of the skin mesh on the cheeks and forehead, away from
    // the eyes, brows, nose and mouth.
    const double d = picture.D();
    double ftx = 0, fty = 0, fbx = 0, fby = 0, rx = 0, ry = 0, lx = 0, ly = 0, mx = 0, my = 0,
           nx = 0, ny = 0;
    picture.Point("FT", &ftx, &fty);
    picture.Point("FB", &fbx, &fby);
    picture.Point("EYR3", &rx, &ry);
    picture.Point("EYL3", &lx, &ly);
    picture.Point("S12", &mx, &my);
    picture.Point("S10", &nx, &ny);
    const auto nearFeature = [&](double x, double y) {
      const double eyeY = 0.5 * (ry + ly);
      const bool eyes = y > eyeY - 0.35 * d && y < eyeY + 0.15 * d;
      const bool nose = std::fabs(x - nx) < 0.25 * d && y < ny + 0.1 * d;
      const bool mouth = std::fabs(x - mx) < 0.4 * d && std::fabs(y - my) < 0.15 * d;
      return eyes || nose || mouth;
    };
    int skin = 0, skinMarked = 0, background = 0, backgroundMarked = 0;
    for (int32_t y = 0; y < picture.photo.height; ++y) {
      for (int32_t x = 0; x < picture.photo.width; ++x) {
        const uint8_t v = out.mask.Row(y)[x];
        EXPECT_TRUE(v == 128 || v == 13);
        if (picture.IsBackground(x, y)) {
          ++background;
          backgroundMarked += v == 13;
        } else if (picture.IsSkin(x, y) && x > rx + 0.05 * d && x < lx - 0.05 * d &&
                   y > fty + 0.1 * d && y < fby - 0.1 * d && !nearFeature(x, y)) {
          ++skin;
          skinMarked += v == 128;
        }
      }
    }
    ASSERT_GT(skin, 1000);
    EXPECT_GE(skinMarked, 0.90 * skin) << seed;
    EXPECT_GE(backgroundMarked, 0.95 * background) << seed;
  }
}

TEST(FrontAnalysisGuided, EyeColourNearTheMeanAlongTheTruePath) {
  SKIP_WITHOUT_SAMPLE_DATA();
  const auto resources = qvzep_test::SampleResources();
  FrontPicture picture = RenderFrontPicture(1000105, synth::Background::kGradient);
  QVSG_FPCOORDS guide;
  qvzep_test::TrueGuideSet(picture, guide);
  Outputs out;
  ASSERT_EQ(Analyse(guide, picture.photo, *resources, out), 0);
  QVSG_FPCOORDS truth;
  truth.setCollection(MakeTag("FUND"));
  for (const char* id : {"ER4", "ER14", "ER10", "ER17"}) {
    double x = 0, y = 0;
    ASSERT_TRUE(picture.Point(id, &x, &y));
    char tag[5];
    std::snprintf(tag, sizeof(tag), "%-4s", id);
    truth.setPoint(TagOf(tag), static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
  }
  float expected[15] = {};
  MeasureEyeColour(picture.photo, expected, truth);
  for (int c = 12; c < 15; ++c) EXPECT_NEAR(out.colours[c], expected[c], 3.0) << "channel " << c;
}

// Failures: each case's code, and which fail before any model file is read.
TEST(FrontAnalysisGuided, FailuresRaiseTheirCodes) {
  SKIP_WITHOUT_SAMPLE_DATA();
  FrontPicture picture = RenderFrontPicture(1000106, synth::Background::kFlat);
  // A data directory of its own (the file layer opens files of the data
  // directory only): the guided main model and an example set with one
  // example whose outline holds 5 x 2 values instead of 100 x 2.
  const std::string shortDir = ::testing::TempDir() + "front_short_examples";
  const std::string shortSet = shortDir + "/examples_short.bin";
  const std::string copiedModel = shortDir + "/model.bin";
  {
    ASSERT_EQ(std::system(("mkdir -p " + shortDir).c_str()), 0);
    FILE* f = std::fopen(shortSet.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const float values[] = {1, 1, 0, /* first */ 1, 1, 0, /* second */ 5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::fwrite(values, sizeof(float), sizeof(values) / sizeof(float), f);
    std::fclose(f);
    const std::string model = qvzep_test::SampleDataDirectory() + modeltrain::kMainModelGuidedFile;
    ASSERT_EQ(std::system(("cp " + model + " " + copiedModel).c_str()), 0);
  }
  struct Case {
    const char* what;
    const char* unset;        // guide tag left out, or null
    bool mirrored;            // eyes exchanged
    bool missingModel;        // the main model path names no file
    bool shortOutlines;       // an example set with too short outlines
    int32_t code;
  };
  const Case cases[] = {
      {"no S12", "S12 ", false, true, false, ZEP_ERR_FRONT_ANALYSIS},
      {"no FT", "FT  ", false, true, false, ZEP_ERR_FRONT_LAYOUT},
      {"no JW22", "JW22", false, true, false, ZEP_ERR_FRONT_LAYOUT},
      {"mirrored eyes", nullptr, true, true, false, ZEP_ERR_FRONT_LAYOUT},
      {"missing main model", nullptr, false, true, false, ZEP_ERR_MODEL_HEADER},
      {"short example outlines", nullptr, false, false, true, ZEP_ERR_MODEL_HEADER},
  };
  for (const Case& c : cases) {
    auto resources = qvzep_test::SampleResources();
    if (c.missingModel) std::snprintf(resources->mainModelPath, kJobPathSize, "%s", "/nonexistent/model.bin");
    if (c.shortOutlines) {
      SetDataDirectory(shortDir.c_str());
      std::snprintf(resources->mainModelPath, kJobPathSize, "%s", copiedModel.c_str());
      std::snprintf(resources->frontExamplesPath, kJobPathSize, "%s", shortSet.c_str());
    }
    QVSG_FPCOORDS guide;
    qvzep_test::TrueGuideSet(picture, guide);
    if (c.unset != nullptr) {
      QVSG_FPCOORDS full;
      full.copy(guide);
      guide.setCollection(MakeTag("BETA"));
      guide.setCollection(MakeTag("FUND"));
      for (const modeltrain::GuideShift& g : modeltrain::kFrontGuideIds) {
        if (std::string(g.tag) == c.unset) continue;
        float x = 0, y = 0;
        Get(full, g.tag, &x, &y);
        guide.setPoint(TagOf(g.tag), x, y, 0.0f, 1.0f);
      }
    }
    if (c.mirrored) {
      float rx = 0, ry = 0, lx = 0, ly = 0;
      Get(guide, "EYR3", &rx, &ry);
      Get(guide, "EYL3", &lx, &ly);
      guide.setPoint(TagOf("EYR3"), lx, ly, 0.0f, 1.0f);
      guide.setPoint(TagOf("EYL3"), rx, ry, 0.0f, 1.0f);
    }
    Outputs out;
    EXPECT_EQ(Analyse(guide, picture.photo, *resources, out), c.code) << c.what;
    EXPECT_EQ(out.points.countSetPoints(), 0) << c.what;
    EXPECT_EQ(out.mask.width, 0) << c.what;
  }
}

}  // namespace
