// The level-0 jet of one point, as every jet search step computes it: the
// bank's ComputeJet (Ours) against the eight orientations correlated one
// after the other over their own kernels (Ref), on a 64 x 64 texture.
#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/grey_bitmap.h"
#include "shapemodel/gabor_filter_bank.h"

namespace {

void Texture(QVGreyBitmapFloat& image) {
  image.Allocate(64, 64);
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      image.data[y * 64 + x] =
          static_cast<float>(128.0 + 40.0 * std::cos(1.5 * x + 0.4 * y) + 30.0 * std::sin(0.9 * y));
    }
  }
}

void BM_GaborJet_Ours(benchmark::State& state) {
  ZEPGaborFilterBank bank;
  QVGreyBitmapFloat image;
  Texture(image);
  for (auto _ : state) {
    bank.ComputeJet(image, 32, 32);
    benchmark::DoNotOptimize(bank.magnitudes[7]);
  }
}
BENCHMARK(BM_GaborJet_Ours);

void BM_GaborJet_Ref(benchmark::State& state) {
  ZEPGaborFilterBank bank;
  QVGreyBitmapFloat image;
  Texture(image);
  const int32_t side = 2 * bank.HalfSize(0) + 1;
  float magnitudes[8], phases[8];
  for (auto _ : state) {
    for (int32_t o = 0; o < 8; ++o) {
      const float* kre = bank.Kernel(2 * o);
      const float* kim = bank.Kernel(2 * o + 1);
      float re = 0.0f, im = 0.0f;
      for (int32_t r = 0; r < side; ++r) {
        const float* row = image.data + (32 - side / 2 + r) * 64 + (32 - side / 2);
        for (int32_t c = 0; c < side; ++c) {
          re += kre[r * side + c] * row[c];
          im += kim[r * side + c] * row[c];
        }
      }
      magnitudes[o] = std::sqrt(re * re + im * im);
      phases[o] = qvmath::Atan2(im, re);
    }
    benchmark::DoNotOptimize(magnitudes[7]);
    benchmark::DoNotOptimize(phases[7]);
  }
}
BENCHMARK(BM_GaborJet_Ref);

}  // namespace
