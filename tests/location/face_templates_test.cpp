// The face template: its statistics from the model matrices, the tables
// beside it, and the window scores.
#include "location/face_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "location/face_jet_scores.h"
#include "location/face_model_data.h"
#include "support/image_fixtures.h"

namespace {

// A 16 x 3564 matrix with the given column at every pixel.
QV_MATRIX EveryPixel(const float (&column)[16]) {
  QV_MATRIX m(16, kFaceWindowPixels);
  for (int32_t l = 0; l < 16; ++l) {
    for (int32_t p = 0; p < kFaceWindowPixels; ++p) m(l, p) = column[l];
  }
  return m;
}

std::unique_ptr<FaceWorkTable> Table() {
  std::unique_ptr<FaceWorkTable> t(new FaceWorkTable);
  MakeWindowMask(t->mask);
  MakeLevelScoreTable(t->levelScores);
  return t;
}

float T(const FaceWorkTable& t, int32_t i, int32_t j) {
  return t.levelScores[i * kLevelScoreColumns + j];
}

TEST(FaceTemplates, TablesBesideTheTemplate) {
  auto t = Table();
  EXPECT_EQ(T(*t, 15, 0), 0.0f);
  EXPECT_EQ(T(*t, 23, 0), -1280.0f);
  EXPECT_EQ(T(*t, 23, 4), -320.0f);
  EXPECT_EQ(T(*t, 0, 36), -4500.0f / 36.0f);
  EXPECT_EQ(T(*t, 30, 1), -4500.0f);
  int32_t inside = 0;
  for (uint8_t m : t->mask) inside += m;
  EXPECT_EQ(t->mask[33 * 54 + 27], 1);
  EXPECT_EQ(t->mask[0], 0);
  EXPECT_GT(inside, 2000);
  EXPECT_LT(inside, kFaceWindowPixels);
  QVGreyBitmapFloat w;
  MakeWindowWeights(w);
  EXPECT_EQ(w.data[33 * 54 + 27], 1.0f);
  EXPECT_FLOAT_EQ(w.data[0], std::exp(-(27.0f * 27.0f + 33.0f * 33.0f) / 3636.0f));
}

TEST(FaceTemplates, StatisticsOfAPixel) {
  auto t = Table();
  // Levels 4 and 6 with weight 10 each: mean 5, variance 1.
  const float two[16] = {0, 0, 0, 0, 10, 0, 10.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const QV_MATRIX m = EveryPixel(two);
  FillLinearStatistics(m, t->rank);
  FillHistogramTable(m, t->rank);
  EXPECT_EQ(t->rank.mean[100], 5);   // (40 + 64.2) / 20 + 0.5
  EXPECT_EQ(t->rank.variance[100], 1);
  EXPECT_EQ(t->rank.histograms[100 * 16 + 6], 10);
  // Circular: levels 15 and 1 around 0.
  const float wrap[16] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
  FillCircularStatistics(EveryPixel(wrap), t->orientation);
  EXPECT_TRUE(t->orientation.mean[7] == 0 || t->orientation.mean[7] == 15);
  EXPECT_LE(t->orientation.variance[7], 4);
  // A flat histogram: the linear variance (about 21) fits; a two-ended
  // one (about 56) is clamped to 36, and a mean beyond the levels of a
  // taller matrix is clamped to 15.
  const float ends[16] = {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
  FillLinearStatistics(EveryPixel(ends), t->magnitude);
  EXPECT_EQ(t->magnitude.variance[0], 36);
  QV_MATRIX tall(40, kFaceWindowPixels);
  tall.Zero();
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) tall(39, p) = 5.0f;
  FillLinearStatistics(tall, t->magnitude);
  EXPECT_EQ(t->magnitude.mean[0], 15);
  // Histogram bytes clamp to 0..255; values that are not numbers count 0.
  float big[16] = {};
  big[2] = 700.0f;
  big[3] = -4.0f;
  big[4] = std::numeric_limits<float>::quiet_NaN();
  FillHistogramTable(EveryPixel(big), t->magnitude);
  EXPECT_EQ(t->magnitude.histograms[5 * 16 + 2], 255);
  EXPECT_EQ(t->magnitude.histograms[5 * 16 + 3], 0);
  EXPECT_EQ(t->magnitude.histograms[5 * 16 + 4], 0);
}

TEST(FaceTemplates, TemplateScoresOfSinglePixels) {
  auto t = Table();
  const float column[16] = {0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0};  // mean 8, var 0
  const QV_MATRIX m = EveryPixel(column);
  FillCircularStatistics(m, t->orientation);
  FillHistogramTable(m, t->orientation);
  FillLinearStatistics(m, t->rank);
  FillHistogramTable(m, t->rank);
  uint8_t window[kFaceWindowPixels];
  for (uint8_t& v : window) v = 8 * 16;
  WindowGrid one;
  one.x0 = 27;
  one.x1 = 28;
  one.y0 = 33;
  one.y1 = 34;
  // At the mean: distance 0, vote 30.
  float a = 0.0f;
  RankTemplateScore(*t, window, one, &a);
  EXPECT_EQ(a, 30.0f);
  // No orientation inside the mask: T(23, 0) = -1280 and no vote.
  window[33 * 54 + 27] = 255;
  a = 0.0f;
  OrientationTemplateScore(*t, window, one, &a);
  EXPECT_EQ(a, -1280.0f);
  a = 0.0f;
  OrientationHistogramScore(*t, window, one, &a);
  EXPECT_EQ(a, 0.0f);
  // Circular distance: level 0 against mean 8 is 8, level 15 is 7.
  window[33 * 54 + 27] = 15 * 16;
  a = 0.0f;
  OrientationTemplateScore(*t, window, one, &a);
  EXPECT_EQ(a, -20.0f * 49.0f);
  // Outside the mask nothing counts for the template, the histogram score
  // still votes.
  WindowGrid corner;
  corner.x1 = 1;
  corner.y1 = 1;
  window[0] = 8 * 16;
  a = 0.0f;
  RankTemplateScore(*t, window, corner, &a);
  EXPECT_EQ(a, 0.0f);
  RankHistogramScore(*t, window, corner, &a);
  EXPECT_EQ(a, 30.0f);
}

TEST(FaceTemplates, PixelsWithoutStatisticsScoreFinitely) {
  auto t = Table();
  const float zero[16] = {0.4f, 0.4f, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const QV_MATRIX m = EveryPixel(zero);
  FillCircularStatistics(m, t->orientation);
  FillLinearStatistics(m, t->rank);
  FillHistogramTable(m, t->orientation);
  FillHistogramTable(m, t->rank);
  EXPECT_EQ(t->rank.variance[0], kNoStatistics);
  uint8_t window[kFaceWindowPixels];
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) window[p] = static_cast<uint8_t>(p % 256);
  float a = 0.0f, b = 0.0f;
  OrientationTemplateScore(*t, window, WindowGrid(), &a);
  RankTemplateScore(*t, window, WindowGrid(), &b);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
}

TEST(FaceTemplates, WeightedScoresAndSubGrids) {
  auto t = Table();
  const float column[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  const QV_MATRIX m = EveryPixel(column);
  FillHistogramTable(m, t->orientation);
  uint8_t window[kFaceWindowPixels];
  for (uint8_t& v : window) v = 250;
  QVGreyBitmapFloat w;
  MakeWindowWeights(w);
  float sum = 0.0f, a = 0.0f, b = 0.0f;
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) sum += 2.0f * w.data[p];
  OrientationWeightedScore(*t, window, w, &a);
  MatrixWeightedScore(m, window, w, &b);
  EXPECT_FLOAT_EQ(a, sum);
  EXPECT_FLOAT_EQ(b, sum);
  // The central grid covers columns 10..42 and rows 21..35; step 3 visits
  // 11 x 5 of them.
  a = 0.0f;
  OrientationHistogramScore(*t, window, CentralWindowGrid(1), &a);
  EXPECT_EQ(a, 2.0f * 33 * 15);
  a = 0.0f;
  OrientationHistogramScore(*t, window, CentralWindowGrid(3), &a);
  EXPECT_EQ(a, 2.0f * 11 * 5);
}

TEST(FaceJetScores, EmptySourcesAndMatrices) {
  QVGreyBitmapFloat grey;
  grey.Allocate(54, 66);
  for (int32_t i = 0; i < 54 * 66; ++i) grey.data[i] = static_cast<float>((i * 37) % 255);
  ZEPGaborFilterBank bank(1);
  // No examples: -1e11 added.
  JetTableList a, b;
  FaceJetSource none{&a, &b, 0};
  float acc = 1.0f;
  FeatureJetScore(grey, bank, none, 20, 30, 0, 0, &acc);
  EXPECT_EQ(acc, 1.0f - 1e11f);
  // A matrix without rows adds 0; a matrix holding the jet itself adds
  // its similarity (about 1).
  QV_MATRIX rows0(0, 16);
  acc = 0.0f;
  WindowJetScore(grey, bank, 27, 33, rows0, &acc);
  EXPECT_EQ(acc, 0.0f);
  bank.ComputeJet(grey, 27, 33);
  QV_MATRIX own(2, 16);
  own.Zero();
  for (int32_t c = 0; c < 8; ++c) {
    own(1, c) = bank.magnitudes[c];
    own(1, 8 + c) = bank.phases[c];
  }
  acc = 0.0f;
  WindowJetScore(grey, bank, 27, 33, own, &acc);
  EXPECT_NEAR(acc, 1.0f, 1e-3f);
  // The same jet as example 1 of record 2, point 4, level 2.
  a.Resize(3);
  b.Resize(3);
  a.Table(2).Resize(8, 2, 5, 3, 1, 1);
  b.Table(2).Resize(8, 2, 5, 3, 1, 1);
  for (int32_t i = 0; i < a.Table(2).Total(); ++i) {
    a.Table(2).Data()[i] = 1.0f;
    b.Table(2).Data()[i] = 0.0f;
  }
  for (int32_t c = 0; c < 8; ++c) {
    *a.Element(2, c, 1, 4, 2) = own(1, c);
    *b.Element(2, c, 1, 4, 2) = own(1, 8 + c);
  }
  FaceJetSource jets{&a, &b, 2};
  acc = 0.0f;
  FeatureJetScore(grey, bank, jets, 27, 33, 2, 4, &acc);
  EXPECT_NEAR(acc, 1.0f, 1e-3f);
}

TEST(FaceModelDataChecks, RefusesDataOfTheWrongShape) {
  QV_MATRIX good(16, kFaceWindowPixels), jets(1, 16), narrow(16, 100), wide(1, 17);
  JetTableList a, b;
  a.Resize(12);
  b.Resize(12);
  JetTableList c, d;
  c.Resize(7);
  d.Resize(7);
  FaceModelData data;
  data.orientation = data.rank = data.magnitude = &good;
  for (auto& m : data.windowJets) m = &jets;
  data.partA = {&a, &b, 0};
  data.partB = {&c, &d, 0};
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(data); }), -1);
  FaceModelData bad = data;
  bad.rank = &narrow;
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), ZEP_ERR_MODEL_HEADER);
  bad = data;
  bad.windowJets[2] = &wide;
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), ZEP_ERR_MODEL_HEADER);
  bad = data;
  bad.partB = {&a, &b, 0};
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), -1);
  bad.partA = {&c, &d, 0};  // 7 records where 12 are read
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), ZEP_ERR_MODEL_HEADER);
  // With examples, every record read must hold 11 points and 3 levels.
  bad = data;
  bad.partB.examples = 2;
  for (JetTableList* list : {&c, &d}) list->Table(6).Resize(8, 2, 11, 2, 1, 1);
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), ZEP_ERR_MODEL_HEADER);
  for (JetTableList* list : {&c, &d}) list->Table(6).Resize(8, 2, 11, 3, 1, 1);
  EXPECT_EQ(qvzep_test::CaughtCode([&] { CheckFaceModelData(bad); }), -1);
}

}  // namespace
