// The Gabor filter bank: its kernels, jets, comparisons and displacement
// estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/elementary_functions.h"
#include "shapemodel/gabor_filter_bank.h"

namespace {

// A texture of waves near the level-0 wave number, moved by (sx, sy):
// pixel (x, y) shows the texture at (x - sx, y - sy).
void FillTexture(QVGreyBitmapFloat& image, int32_t size, float sx, float sy) {
  image.Allocate(size, size);
  struct Wave {
    float k, angle, phase, amplitude;
  };
  const Wave waves[] = {{1.57f, 0.1f, 0.3f, 40.0f},  {1.4f, 0.9f, 1.7f, 35.0f},
                        {1.7f, 1.7f, 2.9f, 30.0f},   {1.5f, 2.4f, 0.8f, 30.0f},
                        {0.9f, 0.5f, 1.1f, 20.0f},   {1.1f, 2.9f, 2.2f, 20.0f}};
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      double v = 128.0;
      for (const Wave& w : waves) {
        v += w.amplitude * std::cos(w.k * (std::cos(w.angle) * (x - sx) + std::sin(w.angle) * (y - sy)) +
                                    w.phase);
      }
      image.data[y * size + x] = static_cast<float>(v);
    }
  }
}

TEST(GaborFilterBank, KernelsOfTheBuiltLevels) {
  ZEPGaborFilterBank bank;  // built by the constructor: 5 levels, all kernels
  EXPECT_EQ(bank.coefficientCount, 40);
  const int32_t halves[] = {12, 17, 24, 34, 48};
  for (int32_t l = 0; l < 5; ++l) EXPECT_EQ(bank.HalfSize(l), halves[l]);
  bank.kernelLevelOverride = 1;
  bank.Build();
  EXPECT_EQ(bank.kernelCount, 80);
  EXPECT_NE(bank.Kernel(15), nullptr);
  EXPECT_EQ(bank.Kernel(16), nullptr);
  EXPECT_EQ(bank.HalfSize(1), 0);
  bank.levelCount = 9;
  bank.kernelLevelOverride = 0;
  bank.Build();
  const int32_t nine[] = {12, 17, 24, 34, 48, 68, 97, 137, 194};
  for (int32_t l = 0; l < 9; ++l) EXPECT_EQ(bank.HalfSize(l), nine[l]);
}

TEST(GaborFilterBank, JetWindowMustLieInsideTheImage) {
  ZEPGaborFilterBank bank;
  QVGreyBitmapFloat image;
  FillTexture(image, 25, 0, 0);
  EXPECT_EQ(bank.ComputeJet(image, 12, 12), 0);
  EXPECT_GT(bank.magnitudes[0], 0.0f);
  for (int32_t x : {11, 13}) {
    EXPECT_EQ(bank.ComputeJet(image, x, 12), 1);
    for (int32_t c = 0; c < bank.coefficientCount; ++c) EXPECT_EQ(bank.magnitudes[c], 0.0f);
  }
}

// A jet's responses are each orientation's correlation with its level-0
// kernels: a float sum over the window in ascending rows and columns, bit
// for bit, in an image whose rows are longer than it is high, at its corners
// and inside; with the kernels of the first level only built as well.
TEST(GaborFilterBank, JetResponsesAreTheWindowSums) {
  QVGreyBitmapFloat image;
  FillTexture(image, 64, 3.5f, -2.0f);
  QVGreyBitmapFloat wide;
  wide.Allocate(64, 40);
  for (int32_t e = 0; e < 64 * 40; ++e) wide.data[e] = image.data[e];
  for (int32_t override : {0, 1}) {
    ZEPGaborFilterBank bank(5, override);
    const int32_t h = bank.HalfSize(0);
    const int32_t places[][2] = {{12, 12}, {51, 27}, {12, 27}, {51, 12}, {30, 20}};
    for (const auto& at : places) {
      SCOPED_TRACE(::testing::Message() << "at " << at[0] << ", " << at[1] << ", override "
                                        << override);
      ASSERT_EQ(bank.ComputeJet(wide, at[0], at[1]), 0);
      for (int32_t o = 0; o < 8; ++o) {
        const float* kre = bank.Kernel(2 * o);
        const float* kim = bank.Kernel(2 * o + 1);
        float re = 0.0f, im = 0.0f;
        for (int32_t r = 0; r < 2 * h + 1; ++r) {
          for (int32_t c = 0; c < 2 * h + 1; ++c) {
            const float v = wide.data[(at[1] - h + r) * 64 + at[0] - h + c];
            re += kre[r * (2 * h + 1) + c] * v;
            im += kim[r * (2 * h + 1) + c] * v;
          }
        }
        EXPECT_EQ(bank.magnitudes[o], std::sqrt(re * re + im * im)) << o;
        EXPECT_EQ(bank.phases[o], qvmath::Atan2(im, re)) << o;
      }
    }
  }
}

TEST(GaborFilterBank, AJetComparedWithItself) {
  ZEPGaborFilterBank bank;
  QVGreyBitmapFloat image;
  FillTexture(image, 64, 0, 0);
  ASSERT_EQ(bank.ComputeJet(image, 30, 30), 0);
  // Fill levels 2 and 4 as the matchers do, from the same responses.
  for (int32_t o = 0; o < 8; ++o) {
    bank.magnitudes[16 + o] = bank.magnitudes[32 + o] = bank.magnitudes[o];
    bank.phases[16 + o] = bank.phases[32 + o] = bank.phases[o];
  }
  const std::vector<float> mag(bank.magnitudes, bank.magnitudes + 40);
  const std::vector<float> phase(bank.phases, bank.phases + 40);
  const float similarities[] = {
      bank.CompareJetsWithDisplacement(mag.data(), phase.data()),
      bank.CompareJetsFromLevel(mag.data(), phase.data(), 0),
      bank.CompareJetsWeighted(mag.data(), phase.data(), 0, 1.0f, 0.5f, 0.25f),
      bank.CompareJetsEverySecondLevel(mag.data(), phase.data(), 2),
      bank.CompareJetsSingleLevel(mag.data(), phase.data(), 2),
      bank.CompareJetPhases(mag.data(), phase.data(), 0),
      bank.CompareJetMagnitudes(mag.data()),
  };
  for (float s : similarities) EXPECT_NEAR(s, 1.0f, 1e-5);
  ASSERT_EQ(bank.displacement.count, 2);
  EXPECT_EQ(bank.displacement.data[0], 0.0f);
  EXPECT_EQ(bank.displacement.data[1], 0.0f);
  // Two zero jets: no similarity, phases agree.
  const std::vector<float> zero(40, 0.0f);
  std::fill(bank.magnitudes, bank.magnitudes + 40, 0.0f);
  std::fill(bank.phases, bank.phases + 40, 0.0f);
  EXPECT_EQ(bank.CompareJetsFromLevel(zero.data(), zero.data(), 0), -1.0f);
  EXPECT_EQ(bank.CompareJetMagnitudes(zero.data()), -1.0f);
  EXPECT_EQ(bank.CompareJetPhases(zero.data(), zero.data(), 0), 1.0f);
}

TEST(GaborFilterBank, ComparisonsStayWithinTheBuiltLevels) {
  ZEPGaborFilterBank bank;
  bank.levelCount = 1;
  bank.Build();
  QVGreyBitmapFloat image;
  FillTexture(image, 32, 0, 0);
  ASSERT_EQ(bank.ComputeJet(image, 16, 16), 0);
  // Reference jets of exactly one level: nothing past them may be read.
  const std::vector<float> mag(bank.magnitudes, bank.magnitudes + 8);
  const std::vector<float> phase(bank.phases, bank.phases + 8);
  bank.levelCount = 5;  // a level count past the built coefficients
  EXPECT_NEAR(bank.CompareJetsFromLevel(mag.data(), phase.data(), 0), 1.0f, 1e-5);
  EXPECT_NEAR(bank.CompareJetsWeighted(mag.data(), phase.data(), 0, 1, 1, 1), 1.0f, 1e-5);
  EXPECT_NEAR(bank.CompareJetMagnitudes(mag.data()), 1.0f, 1e-5);
  EXPECT_EQ(bank.CompareJetsSingleLevel(mag.data(), phase.data(), 2), -1.0f);
}

TEST(GaborFilterBank, DisplacementOfAShiftedTexture) {
  ZEPGaborFilterBank bank;
  QVGreyBitmapFloat reference, shifted;
  FillTexture(reference, 64, 0.0f, 0.0f);
  FillTexture(shifted, 64, 1.5f, -1.0f);
  ASSERT_EQ(bank.ComputeJet(reference, 32, 32), 0);
  const std::vector<float> mag(bank.magnitudes, bank.magnitudes + 40);
  const std::vector<float> phase(bank.phases, bank.phases + 40);
  ASSERT_EQ(bank.ComputeJet(shifted, 32, 32), 0);
  const float similarity = bank.CompareJetsWithDisplacement(mag.data(), phase.data());
  EXPECT_GT(similarity, 0.9f);
  // The pattern seen at (32, 32) of the reference now lies at -d.
  EXPECT_NEAR(-bank.displacement.data[0], 1.5f, 0.2f);
  EXPECT_NEAR(-bank.displacement.data[1], -1.0f, 0.2f);
}

}  // namespace
