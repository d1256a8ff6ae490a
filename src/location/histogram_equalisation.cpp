/*
 * Equalises grey images in place by counting sampled values into 256 bins and replacing each with
 * its scaled cumulative count. The public overloads pass to Global or Quadrants, which check the
 * image, raise the step to at least 1 and work out the nominal sample count. Both leave the work
 * to EqualiseBlock, once for the whole image or once per quadrant.
 */
#include "location/histogram_equalisation.h"

#include <cmath>

namespace {

int32_t Bin(uint8_t v) { return v; }

int32_t Bin(float v) {
  if (!(v >= 0.0f)) return 0;  // negative or NaN
  // Both range tests come before the cast, because converting a float outside the integer's range
  // is undefined.
  if (v >= 255.0f) return 255;
  return static_cast<int32_t>(v);
}

void Store(uint8_t* p, float m) { *p = static_cast<uint8_t>(m); }
void Store(float* p, float m) { *p = m; }

// Equalises the grid r0, r0 + step, ... below r0 + rows by c0, c0 + step,
// ... below c0 + cols, with the nominal sample count n.
template <typename T>
void EqualiseBlock(T* data, int32_t width, int32_t r0, int32_t rows, int32_t c0, int32_t cols,
                   int32_t step, double n) {
  if (!(n > 0.0)) return;
  float hist[256] = {};
  for (int32_t y = r0; y < r0 + rows; y += step) {
    const T* row = data + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = c0; x < c0 + cols; x += step) hist[Bin(row[x])] += 1.0f;
  }
  float map[256];
  float cumulative = 0.0f;
  for (int32_t v = 0; v < 256; ++v) {
    cumulative += hist[v];
    // With n = 16, four samples of value 10 and twelve of 200, 10 maps to 63.75 (63 in a byte
    // image) and 200 to 255.
    double m = static_cast<double>(cumulative) * 255.0 / n;
    // The grid can hold more samples than n: a 5 x 5 image at step 2 visits 9 while n is 6.25,
    // which would give 367.2.
    if (m > 255.0) m = 255.0;
    if (m < 0.0) m = 0.0;
    map[v] = static_cast<float>(m);
  }
  // The map is complete before any pixel changes, and this pass must visit the same grid that was
  // counted.
  for (int32_t y = r0; y < r0 + rows; y += step) {
    T* row = data + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = c0; x < c0 + cols; x += step) Store(&row[x], map[Bin(row[x])]);
  }
}

template <typename T>
void Global(QVGreyImage<T>& image, int32_t step) {
  if (image.data == nullptr || image.width <= 0 || image.height <= 0) return;
  if (step < 1) step = 1;
  const double n = static_cast<double>(image.width) * image.height /
                   (static_cast<double>(step) * step);
  EqualiseBlock(image.data, image.width, 0, image.height, 0, image.width, step, n);
}

template <typename T>
void Quadrants(QVGreyImage<T>& image, int32_t step) {
  if (image.data == nullptr || image.width <= 0 || image.height <= 0) return;
  if (step < 1) step = 1;
  const int32_t tw = image.width / 2;
  const int32_t th = image.height / 2;
  // n uses the full size, odd edges included. A 5 x 5 image at step 1 has n = 6.25 but 4 samples
  // per quadrant, so its brightest value maps to 163.2.
  const double n = static_cast<double>(image.width) * image.height * 0.5 * 0.5 /
                   (static_cast<double>(step) * step);
  EqualiseBlock(image.data, image.width, 0, th, 0, tw, step, n);
  EqualiseBlock(image.data, image.width, 0, th, tw, tw, step, n);
  EqualiseBlock(image.data, image.width, th, th, 0, tw, step, n);
  EqualiseBlock(image.data, image.width, th, th, tw, tw, step, n);
}

}  // namespace

void EqualiseHistogram(QVGreyBitmapFloat& image, int32_t step) { Global(image, step); }
void EqualiseHistogram(QVGreyBitmapByte& image, int32_t step) { Global(image, step); }
void EqualiseHistogramQuadrants(QVGreyBitmapFloat& image, int32_t step) { Quadrants(image, step); }
void EqualiseHistogramQuadrants(QVGreyBitmapByte& image, int32_t step) { Quadrants(image, step); }
