// A synthetic contour picture and a contour model built for it: an open
// profile of 40 points running down the picture (a bow with three bumps
// towards the left), coloured skin on its left
// (outer) side and background on its right, with two shape modes (the bow
// of the profile and a tilt of its ends), profile cells and clusters that
// describe the skin side. Header only, so the benchmark can use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/gaussian_pyramid.h"
#include "support/image_fixtures.h"

namespace qvzep_test {

constexpr int32_t kContourPoints = 40;
constexpr uint8_t kSkin[3] = {200, 120, 90};        // R, G, B
constexpr uint8_t kBackground[3] = {90, 140, 200};  // R, G, B

// Mean shape of the model: y = 5 i; x a gentle bow with three bumps towards
// the left (brow, nose, chin), whose flanks hold the points along the
// profile.
inline void ContourMean(std::vector<float>& x, std::vector<float>& y) {
  x.resize(kContourPoints);
  y.resize(kContourPoints);
  for (int32_t i = 0; i < kContourPoints; ++i) {
    const double t = static_cast<double>(i) / (kContourPoints - 1);
    const double nose = (t - 0.5) / 0.1;
    const double brow = (t - 0.15) / 0.07;
    const double chin = (t - 0.85) / 0.07;
    x[i] = static_cast<float>(10.0 * std::sin(3.14159265358979 * t) -
                              30.0 * std::exp(-nose * nose) - 12.0 * std::exp(-brow * brow) -
                              12.0 * std::exp(-chin * chin));
    y[i] = static_cast<float>(5.0 * i);
  }
}

// The two unit modes (x displacements only): sin and cos of pi i / (n - 1).
inline std::vector<float> ContourMode(int32_t mode) {
  std::vector<float> v(2 * kContourPoints, 0.0f);
  double norm = 0.0;
  for (int32_t i = 0; i < kContourPoints; ++i) {
    const double t = 3.14159265358979 * i / (kContourPoints - 1);
    const double value = mode == 0 ? std::sin(t) : std::cos(t);
    v[i] = static_cast<float>(value);
    norm += value * value;
  }
  for (float& value : v) value = static_cast<float>(value / std::sqrt(norm));
  return v;
}

// The true profile in the picture: the mean bowed by b0 along mode 0 and
// moved by (dx, dy).
inline void TrueContour(float b0, float dx, float dy, std::vector<float>& x,
                        std::vector<float>& y) {
  ContourMean(x, y);
  const std::vector<float> mode = ContourMode(0);
  for (int32_t i = 0; i < kContourPoints; ++i) {
    x[i] += b0 * mode[i] + dx;
    y[i] += dy;
  }
}

// Skin left of the profile (linear between its points, straight beyond its
// ends), background right of it; noise of up to +-noise on every channel.
inline QV_Bitmap ContourPicture(const std::vector<float>& x, const std::vector<float>& y,
                                int32_t width, int32_t height, uint32_t seed, int32_t noise) {
  QV_Bitmap image(width, height);
  PixelNoise random(seed);
  for (int32_t row = 0; row < height; ++row) {
    int32_t k = 0;
    while (k < kContourPoints - 2 && y[k + 1] < static_cast<float>(row)) ++k;
    const float t = (static_cast<float>(row) - y[k]) / (y[k + 1] - y[k]);
    const float edge = x[k] + t * (x[k + 1] - x[k]);
    for (int32_t col = 0; col < width; ++col) {
      const uint8_t* c = static_cast<float>(col) + 0.5f < edge ? kSkin : kBackground;
      const int32_t n =
          static_cast<int32_t>(random.Next() % static_cast<uint32_t>(2 * noise + 1)) - noise;
      image.SetPixel(col, row,
                     QVPixel{static_cast<uint8_t>(c[2] + n), static_cast<uint8_t>(c[1] + n),
                             static_cast<uint8_t>(c[0] + n)});
    }
  }
  return image;
}

// RMS over the points (x, y) of their distance to the polyline (px, py):
// how far a fitted profile lies from the true one, whatever its spacing
// along it.
inline float RmsDistanceToProfile(const float* x, const float* y, int32_t n,
                                  const std::vector<float>& px, const std::vector<float>& py) {
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    double best = 1e30;
    for (size_t k = 0; k + 1 < px.size(); ++k) {
      const double ax = px[k], ay = py[k];
      const double dx = px[k + 1] - ax, dy = py[k + 1] - ay;
      double t = ((x[i] - ax) * dx + (y[i] - ay) * dy) / (dx * dx + dy * dy);
      t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
      const double ex = ax + t * dx - x[i], ey = ay + t * dy - y[i];
      best = std::min(best, ex * ex + ey * ey);
    }
    sum += best;
  }
  return static_cast<float>(std::sqrt(sum / n));
}

inline void BuildContourPyramid(QV_GaussianPyramid& pyramid, const QV_Bitmap& image,
                                int32_t levels) {
  pyramid.Release();
  pyramid.SetSourceCopy(image);
  pyramid.SetMaxLevels(levels);
  pyramid.SetAverageSubsampling(true);
  const float taps[5] = {0.0544887f, 0.2442013f, 0.4026199f, 0.2442013f, 0.0544887f};
  pyramid.SetKernel(taps, 5);
  pyramid.BuildLevels(false);
}

// Chromaticity (r, g) of a colour.
inline void Chroma(const uint8_t* rgb, float* r, float* g) {
  const float s = static_cast<float>(rgb[0] + rgb[1] + rgb[2]);
  *r = static_cast<float>(rgb[0]) / s;
  *g = static_cast<float>(rgb[1]) / s;
}

// The model of the profile loaded into a fitter, as a side block gives it:
// one open contour, profile length 21 (b = 3 in mode 1), two levels of
// 2-sample profile cells that describe the skin, one chromaticity and one
// RGB cluster of the skin, every flag 1 and the region clusters unused.
inline void LoadContourModel(ZEPColourModelFitter& f) {
  const int32_t n = kContourPoints;
  std::vector<float> mx, my;
  ContourMean(mx, my);
  f.coordCount = 2 * n;
  f.meanX.Resize(n, false);
  f.meanY.Resize(n, false);
  f.meanShape.Resize(2 * n, false);
  for (int32_t i = 0; i < n; ++i) {
    f.meanX.data[i] = mx[i];
    f.meanY.data[i] = my[i];
    f.meanShape.data[i] = mx[i];
    f.meanShape.data[n + i] = my[i];
  }
  f.modeCount = 2;
  f.modes.Resize(2 * n, 2, true);
  for (int32_t m = 0; m < 2; ++m) {
    const std::vector<float> v = ContourMode(m);
    for (int32_t i = 0; i < 2 * n; ++i) f.modes(i, m) = v[i];
  }
  f.modesT.Transpose(f.modes);
  f.usedEigenvalues.Resize(2, false);
  f.usedEigenvalues.data[0] = 400.0f;
  f.usedEigenvalues.data[1] = 25.0f;
  f.contourCount = 1;
  f.contourWidth = n;
  f.contourPoints.Resize(1, n, 1, 1, 1, 1);
  for (int32_t k = 0; k < n; ++k) f.contourPoints.Data()[k] = static_cast<float>(k + 1);
  f.contourOpen.Resize(1, false);
  f.contourOpen.data[0] = 1.0f;
  f.contourLengths.Resize(1, false);
  f.contourLengths.data[0] = static_cast<float>(n);
  f.profileLength = 21;
  f.levelCount = 2;
  f.sampleCount = 2;
  f.cellRows = 2;
  f.cellCols = 2;
  float skinR = 0.0f, skinG = 0.0f;
  Chroma(kSkin, &skinR, &skinG);
  f.profileInvCov.Resize(2, 1, n, 2, 2, 2);
  f.profileMeanTable.Resize(2, 1, n, 2, 2, 1);
  float* inv = f.profileInvCov.Data();
  float* mean = f.profileMeanTable.Data();
  for (int32_t i = 0; i < f.profileInvCov.Total(); ++i) inv[i] = 0.0f;
  // (level a, contour 0, slot e, sample s, row k, column j).
  for (int32_t a = 0; a < 2; ++a) {
    for (int32_t e = 0; e < n; ++e) {
      for (int32_t s = 0; s < 2; ++s) {
        const int32_t cell = a + 2 * (e + n * s);
        const int32_t stride = 2 * n * 2;
        inv[cell] = 1e4f;               // (k, j) = (0, 0)
        inv[cell + 3 * stride] = 1e4f;  // (1, 1)
        mean[cell] = skinR;
        mean[cell + stride] = skinG;
      }
    }
  }
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    f.chromaMeans[k].Resize(2, true);
    f.chromaInvCov[k].Resize(2, 2, true);
    f.chromaCounts[k].Resize(1, true);
    f.rgbMeans[k].Resize(3, true);
    f.rgbInvCov[k].Resize(3, 3, true);
    f.rgbCounts[k].Resize(1, true);
    f.chromaUseFlags[k] = f.rgbUseFlags[k] = 1;
    f.chromaUseFlagsMiddle[k] = f.chromaUseFlagsUpper[k] = 1;
    f.rgbUseFlagsMiddle[k] = f.rgbUseFlagsUpper[k] = 1;
  }
  for (int32_t k = 0; k < kRegionClusterCount; ++k) {
    f.regionMeans[k].Resize(3, true);
    f.regionInvCov[k].Resize(3, 3, true);
    f.regionCounts[k].Resize(1, true);
  }
  f.chromaMeans[0].data[0] = skinR;
  f.chromaMeans[0].data[1] = skinG;
  f.chromaInvCov[0](0, 0) = f.chromaInvCov[0](1, 1) = 1e4f;
  f.chromaCounts[0].data[0] = 500.0f;
  for (int32_t c = 0; c < 3; ++c) {
    f.rgbMeans[0].data[c] = static_cast<float>(kSkin[c]);
    f.rgbInvCov[0](c, c) = 0.05f;
  }
  f.rgbCounts[0].data[0] = 500.0f;
  f.halfPixelShift = 0;
}

}  // namespace qvzep_test
