// The profile locator's data files, the model built from them and the
// peak template.
#include "location/profile_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "location/face_locator.h"
#include "location/profile_scores.h"
#include "shapemodel/model_file_writer.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;
using qvzep_test::ModelStream;

// Record (i, j), value v of the histogram file.
float RecordValue(int32_t i, int32_t j, int32_t v) {
  return static_cast<float>((i * 31 + j * 7 + v * 3) % 50);
}

ModelStream HistogramFile(float rows = 16, float cols = 7224, size_t dropValues = 0) {
  ModelStream out;
  out.Put(rows).Put(cols);
  const size_t total = 16 * 7224 * 5 - dropValues;
  size_t written = 0;
  for (int32_t i = 0; i < 16; ++i) {
    for (int32_t j = 0; j < 7224; ++j) {
      for (int32_t v = 0; v < 5; ++v) {
        if (written++ < total) out.Put(RecordValue(i, j, v));
      }
    }
  }
  return out;
}

ModelStream PeakFile(float rows = 84, float cols = 86) {
  ModelStream out;
  out.Put(rows).Put(cols);
  for (int32_t i = 0; i < 84 * 86; ++i) out.Put(static_cast<float>(i % 5));
  return out;
}

class ProfileModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrorState();
    SetDataDirectory(dir_.path().c_str());
  }
  void TearDown() override {
    SetDataDirectory(nullptr);
    ClearErrorState();
  }
  std::string Save(const ModelStream& stream, const std::string& name) {
    const std::string path = dir_ / name;
    stream.Save(path);
    return path;
  }
  qvzep_test::TempDir dir_;
};

TEST_F(ProfileModelTest, FilesFillTheSixMatrices) {
  const std::string a = Save(HistogramFile(), "90016.bin");
  const std::string b = Save(PeakFile(), "90017.bin");
  ZEPFaceLocator locator;
  locator.LoadProfileModel(a.c_str(), b.c_str());
  // Record values 0..4 go to M2, M3, M4, M0, M1.
  const int32_t matrixOf[5] = {2, 3, 4, 0, 1};
  for (int32_t v = 0; v < 5; ++v) {
    const QV_MATRIX& m = locator.profileData[matrixOf[v]];
    ASSERT_EQ(m.Rows(), 16);
    ASSERT_EQ(m.Cols(), 7224);
    EXPECT_EQ(m(0, 0), RecordValue(0, 0, v));
    EXPECT_EQ(m(15, 7223), RecordValue(15, 7223, v));
    EXPECT_EQ(m(9, 4000), RecordValue(9, 4000, v));
  }
  const QV_MATRIX& peaks = locator.profileData[5];
  ASSERT_EQ(peaks.Rows(), 84);
  ASSERT_EQ(peaks.Cols(), 86);
  EXPECT_EQ(peaks(1, 0), static_cast<float>(86 % 5));
  EXPECT_EQ(peaks(83, 85), static_cast<float>((84 * 86 - 1) % 5));
}

TEST_F(ProfileModelTest, FilesThatAreRefused) {
  const std::string peaks = Save(PeakFile(), "peaks.bin");
  const std::string histograms = Save(HistogramFile(), "histograms.bin");
  struct Case {
    const char* name;
    ModelStream histogramFile;
    ModelStream peakFile;
  };
  ModelStream nan = HistogramFile();
  nan.Put(0.0f);
  ModelStream withNan;
  withNan.Put(16.0f).Put(7224.0f).Put(std::numeric_limits<float>::quiet_NaN());
  ModelStream headerOnly;
  headerOnly.Put(16.0f);
  ModelStream empty;
  const Case cases[] = {
      {"truncated", HistogramFile(16, 7224, 1), PeakFile()},
      {"rows", HistogramFile(15, 7224), PeakFile()},
      {"columns", HistogramFile(16, 7225), PeakFile()},
      {"zero rows", HistogramFile(0, 7224), PeakFile()},
      {"header only", headerOnly, PeakFile()},
      {"empty", empty, PeakFile()},
      {"peak rows", HistogramFile(), PeakFile(86, 84)},
      {"peak short", HistogramFile(), headerOnly},
  };
  for (const Case& c : cases) {
    ClearErrorState();
    const std::string a = Save(c.histogramFile, "a.bin");
    const std::string b = Save(c.peakFile, "b.bin");
    ZEPFaceLocator locator;
    EXPECT_EQ(CaughtCode([&] { locator.LoadProfileModel(a.c_str(), b.c_str()); }),
              ZEP_ERR_MODEL_VERSION)
        << c.name;
  }
  // A value that is not a number, and a missing file.
  ModelStream bad = HistogramFile();
  ModelStream patched;
  patched.Put(16.0f).Put(7224.0f).Put(std::numeric_limits<float>::quiet_NaN());
  for (size_t i = 1; i < 16 * 7224 * 5; ++i) patched.Put(1.0f);
  const std::string a = Save(patched, "nan.bin");
  ZEPFaceLocator locator;
  EXPECT_EQ(CaughtCode([&] { locator.LoadProfileModel(a.c_str(), peaks.c_str()); }),
            ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CaughtCode([&] { locator.LoadProfileModel((dir_ / "none.bin").c_str(), peaks.c_str()); }),
            ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CaughtCode([&] { locator.LoadProfileModel(histograms.c_str(), peaks.c_str()); }), -1);
}

// Data matrices M0..M4 whose pixel columns take the shapes the rules look
// at: a peaked histogram whose mode moves across the window.
void SyntheticData(QV_MATRIX* data) {
  for (int32_t m = 0; m < 5; ++m) {
    data[m].Resize(16, kProfileWindowPixels, true);
    for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
      const int32_t mode = (p / 84 + p % 84 + 3 * m) % 16;
      data[m](mode, p) = 120.0f;
      data[m]((mode + 1) % 16, p) = 30.0f;
      data[m]((mode + 15) % 16, p) = 12.0f;
    }
  }
}

TEST_F(ProfileModelTest, ModelSelectsPixelsAndBalancesTemplates) {
  QV_MATRIX data[6];
  SyntheticData(data);
  std::unique_ptr<ZEPProfileModel> model(BuildProfileModelFrom(data));
  ASSERT_NE(model, nullptr);
  for (int32_t c = 0; c < 5; ++c) {
    ASSERT_TRUE(model->usable[c]);
    EXPECT_GT(model->informative[c], 0) << c;
    EXPECT_LT(model->informative[c], kProfileWindowPixels) << c;
    EXPECT_GT(model->templatePixels[c], 0) << c;
    // Columns of uninformative pixels sum to 0.01; the corner is one.
    float corner = 0.0f;
    for (int32_t l = 0; l < 16; ++l) corner += model->histograms[c](l, 0);
    EXPECT_FLOAT_EQ(corner, 0.01f);
    EXPECT_EQ(model->templates[c][0], 0.0f);
  }
  // Weights sum to zero when both signs occur; channel 3 of this data has
  // no negative pixel (its mode-0 pixels spread too far), so its positive
  // weight is N / n+ = 1.
  for (int32_t c : {0, 1, 3, 4}) {
    double sum = 0.0;
    int32_t negative = 0;
    for (float t : model->templates[c]) {
      sum += t;
      negative += t < 0.0f;
    }
    if (c == 3) {
      EXPECT_EQ(negative, 0);
      EXPECT_EQ(sum, model->templatePixels[3]);
    } else {
      EXPECT_GT(negative, 0) << c;
      EXPECT_NEAR(sum, 0.0, 0.05) << c;
    }
  }
  // Channel 2: w1 c1 - w2 c2 - w3 c3 = 0.01 N.
  int32_t counts[4] = {};
  for (float t : model->templates[2]) ++counts[static_cast<int32_t>(t)];
  const float n = static_cast<float>(counts[1] + counts[2] + counts[3]);
  EXPECT_EQ(model->templatePixels[2], counts[1] + counts[2] + counts[3]);
  EXPECT_NEAR(model->classWeights[0] * counts[1] - model->classWeights[1] * counts[2] -
                  model->classWeights[2] * counts[3],
              0.01f * n, 0.01f);
  // Of the ring 1.1 < e <= 1.4 only the lower-right quarter stays in a
  // template; channel 4 excludes nothing else.
  for (int32_t y = 0; y < 86; ++y) {
    for (int32_t x = 0; x < 84; ++x) {
      const float e = ProfileEllipse(x, y);
      const bool kept = e <= 1.1f || (e <= 1.4f && x >= 43 && y >= 43);
      ASSERT_EQ(model->templates[4][y * 84 + x] != 0.0f, kept) << x << "," << y;
    }
  }
}

TEST_F(ProfileModelTest, EmptyAndOneSidedDataGiveZeroWeights) {
  QV_MATRIX empty[6];
  std::unique_ptr<ZEPProfileModel> model(BuildProfileModelFrom(empty));
  for (int32_t c = 0; c < 5; ++c) {
    EXPECT_FALSE(model->usable[c]);
    EXPECT_EQ(HistogramWeight(*model, c), 0.0f);
    EXPECT_EQ(TemplateWeight(*model, c), 0.0f);
  }
  float window[kProfileWindowPixels];
  for (float& v : window) v = 100.0f;
  float acc = 0.0f;
  ProfileChannelScore(*model, 1, window, ProfileGrid(), false, &acc);
  ProfileTemplateScore(*model, 4, window, ProfileGrid(), &acc);
  EXPECT_EQ(acc, 0.0f);
  // Every pixel's mode at level 15: channel 1 has no negative pixel, so
  // its template weights are +1 and 0, never a division by 0.
  QV_MATRIX data[6];
  for (int32_t m = 0; m < 5; ++m) {
    data[m].Resize(16, kProfileWindowPixels, true);
    for (int32_t p = 0; p < kProfileWindowPixels; ++p) data[m](15, p) = 50.0f;
  }
  model.reset(BuildProfileModelFrom(data));
  for (float t : model->templates[1]) EXPECT_TRUE(t == 0.0f || t == 1.0f);
  EXPECT_EQ(model->classWeights[1], 0.0f);  // no pixel of class 2
  EXPECT_TRUE(std::isfinite(model->classWeights[0]));
}

TEST_F(ProfileModelTest, ScoresSkipPixelsWithoutOrientation) {
  QV_MATRIX data[6];
  SyntheticData(data);
  std::unique_ptr<ZEPProfileModel> model(BuildProfileModelFrom(data));
  float window[kProfileWindowPixels];
  for (float& v : window) v = 255.0f;
  float a = 0.0f, b = 0.0f;
  ProfileChannelScore(*model, 0, window, ProfileGrid(), true, &a);
  ProfileOrientationTemplateScore(*model, window, ProfileGrid(), &b);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  ProfileChannelScore(*model, 0, window, ProfileGrid(), false, &a);
  EXPECT_NE(a, 0.0f);
  // Quadrants tile the window.
  int32_t covered[kProfileWindowPixels] = {};
  for (int32_t q = 0; q < 4; ++q) {
    const ProfileGrid g = ProfileQuadrant(q, 1);
    for (int32_t y = g.y0; y < g.y1; ++y) {
      for (int32_t x = g.x0; x < g.x1; ++x) ++covered[y * 84 + x];
    }
  }
  for (int32_t c : covered) ASSERT_EQ(c, 1);
}

TEST_F(ProfileModelTest, PeakTemplate) {
  QV_MATRIX map(84, 86);
  map.Zero();
  map(0, 0) = 5.0f;    // corner: 3 x 3 of the 5 x 5 inside
  map(40, 40) = 2.0f;  // not above 2
  map(40, 50) = 7.0f;
  PeakTemplate t;
  MakePeakTemplate(map, &t);
  EXPECT_EQ(t.peaks, 2);
  EXPECT_EQ(t.marks, 9 - 1 + 25 - 1);
  EXPECT_EQ(t.values(0, 0), 5.0f);
  EXPECT_EQ(t.values(2, 2), 100.0f);
  EXPECT_EQ(t.values(3, 3), 0.0f);
  EXPECT_EQ(t.values(40, 50), 7.0f);
  EXPECT_EQ(t.values(38, 52), 100.0f);
  // Peak score: + v / peaks at the peaks, - v / marks on the marks, only
  // where the raw window exceeds 10. Rows of the map run along x.
  float window[kProfileWindowPixels], raw[kProfileWindowPixels];
  for (int32_t p = 0; p < kProfileWindowPixels; ++p) {
    window[p] = 10.0f;
    raw[p] = 20.0f;
  }
  raw[50 * 84 + 40] = 5.0f;  // the peak at x 40, y 50 is not counted
  float acc = 0.0f;
  ProfilePeakScore(t, window, raw, ProfileGrid(), &acc);
  EXPECT_FLOAT_EQ(acc, 10.0f / 2.0f - 32.0f * 10.0f / 32.0f);
}

}  // namespace
