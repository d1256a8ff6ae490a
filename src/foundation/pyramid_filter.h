// Building blocks shared by the image pyramids: level counts, filter
// kernels, the separable filter with mirrored borders, and padding to even
// sizes. Images are packed rows of `channels` interleaved bytes a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// floor(ln(minSide) / ln(base)) + 1, both logarithms rounded to float and the
// quotient formed in double precision and truncated. base is 2 for halving
// pyramids and the inverse size ratio otherwise. A side below 1, or a base
// not above 1, gives 1.
int32_t NaturalLevelCount(int32_t minSide, float base);

// taps samples of a normalised Gaussian: tap i is
// exp(-d^2 / (2 sigma^2)) / (sigma sqrt(2 pi)) at d = (i - floor(taps / 2)) -
// offset, in single precision, then divided by the taps' sum when it is
// positive.
void MakeGaussianKernel(float offset, float sigma, int32_t taps, float* kernel);

// One filtered value: the float sum plus 0.5, clamped to 0 .. 255 and
// truncated (a sum that is not a number gives 0).
inline uint8_t QuantiseFiltered(float sum) {
  float v = sum + 0.5f;
  v = v >= 255.0f ? 255.0f : v;
  v = v > 0.0f ? v : 0.0f;  // also for a sum that is not a number
  return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// Index i of a line of n pixels mirrored at both ends without repeating the
// edge pixel (-1 -> 1, n -> n - 2), then clamped into 0 .. n - 1 for lines
// shorter than the kernel's reach.
inline int32_t MirrorIndex(int32_t i, int32_t n) {
  if (i < 0) i = -i;
  if (i >= n) i = 2 * (n - 1) - i;
  if (i < 0) return 0;
  if (i >= n) return n - 1;
  return i;
}

// Filters the w x h image with the kernel along rows, quantises to bytes,
// then along columns and quantises again; each sum is accumulated in single
// precision over the taps in order, each product and addition formed in
// double precision. Only the pixels at multiples of step (1 or 2) are
// computed and written, packed, into out: (w / step) x (h / step) pixels,
// rounded down. False when a work buffer cannot be allocated.
bool FilterSeparable(const uint8_t* src, int32_t w, int32_t h, int channels, const float* kernel,
                     int32_t taps, int32_t step, uint8_t* out);

// Copies a w x h image into dst of the next even sizes, the new last column
// repeating the old last column and the new last row the old last row.
void PadToEven(const uint8_t* src, int32_t w, int32_t h, int channels, uint8_t* dst);
