// Pictures, pyramids and small shape models for the search tests, and the
// training of their profile and jet tables through the engine's own sampler
// and filter bank.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"

namespace qvzep_test {

// A dark ellipse on a light background, its edge anti-aliased (4 x 4
// samples a pixel).
inline QV_Bitmap EllipsePicture(int32_t size, float cx, float cy, float rx, float ry) {
  QV_Bitmap image(size, size);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      int32_t inside = 0;
      for (int32_t sy = 0; sy < 4; ++sy) {
        for (int32_t sx = 0; sx < 4; ++sx) {
          const float u = (x + (sx + 0.5f) / 4.0f - 0.5f - cx) / rx;
          const float v = (y + (sy + 0.5f) / 4.0f - 0.5f - cy) / ry;
          if (u * u + v * v <= 1.0f) ++inside;
        }
      }
      const uint8_t grey = static_cast<uint8_t>(210 - (170 * inside) / 16);
      image.SetPixel(x, y, QVPixel{grey, grey, grey});
    }
  }
  return image;
}

// The pyramid the engine searches, built as the working image's pyramid is.
inline void BuildSearchPyramid(QV_GaussianPyramid& pyramid, const QV_Bitmap& image,
                               int32_t levels) {
  pyramid.Release();
  pyramid.SetSourceCopy(image);
  pyramid.SetMaxLevels(levels);
  pyramid.SetAverageSubsampling(true);
  const float taps[5] = {0.0544887f, 0.2442013f, 0.4026199f, 0.2442013f, 0.0544887f};
  pyramid.SetKernel(taps, 5);
  pyramid.BuildLevels(false);
}

// Points of an ellipse, x's then y's.
inline std::vector<float> EllipsePoints(int32_t n, float cx, float cy, float rx, float ry) {
  std::vector<float> p(2 * n);
  for (int32_t i = 0; i < n; ++i) {
    const double t = 2.0 * 3.14159265358979 * i / n;
    p[i] = static_cast<float>(cx + rx * std::cos(t));
    p[n + i] = static_cast<float>(cy + ry * std::sin(t));
  }
  return p;
}

// Fills the engine's shape model: the given mean, the given unit modes
// (columns, 2n values each) with their eigenvalues, and one closed contour
// through all points.
inline void SetShapeModel(ZEPShapeModelSearch& e, const std::vector<float>& mean,
                          const std::vector<std::vector<float>>& modes,
                          const std::vector<float>& eigenvalues) {
  const int32_t n = static_cast<int32_t>(mean.size() / 2);
  const int32_t m = static_cast<int32_t>(modes.size());
  e.coordCount = 2 * n;
  e.meanX.Resize(n, false);
  e.meanY.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    e.meanX.data[i] = mean[i];
    e.meanY.data[i] = mean[n + i];
  }
  e.modeCount = m;
  e.modes.Resize(2 * n, m, false);
  e.modesT.Resize(m, 2 * n, false);
  e.eigenvalues.Resize(m, false);
  for (int32_t k = 0; k < m; ++k) {
    e.eigenvalues.data[k] = eigenvalues[k];
    for (int32_t i = 0; i < 2 * n; ++i) e.modes(i, k) = e.modesT(k, i) = modes[k][i];
  }
  e.contourCount = 1;
  e.contourCapacity = n;
  e.contourPoints.Resize(1, n, 1, 1, 1, 1);
  for (int32_t j = 0; j < n; ++j) e.contourPoints.Data()[j] = static_cast<float>(j + 1);
  e.contourOpen.Resize(1, true);
  e.contourLengths.Resize(1, false);
  e.contourLengths.data[0] = static_cast<float>(n);
}

// Unit vector in the direction of v.
inline std::vector<float> Unit(std::vector<float> v) {
  double sum = 0;
  for (float x : v) sum += static_cast<double>(x) * x;
  const double norm = std::sqrt(sum);
  for (float& x : v) x = static_cast<float>(x / norm);
  return v;
}

// v minus its projection on the unit vector u.
inline std::vector<float> Without(std::vector<float> v, const std::vector<float>& u) {
  double dot = 0;
  for (size_t i = 0; i < v.size(); ++i) dot += static_cast<double>(v[i]) * u[i];
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(v[i] - dot * u[i]);
  return v;
}

// An ellipse model of n points (radii rx, ry, centred at 0) with a scale
// mode and an aspect mode.
inline void SetEllipseModel(ZEPShapeModelSearch& e, int32_t n, float rx, float ry, float sigma) {
  const std::vector<float> mean = EllipsePoints(n, 0.0f, 0.0f, rx, ry);
  std::vector<float> aspect = mean;
  for (int32_t i = n; i < 2 * n; ++i) aspect[i] = -aspect[i];
  const std::vector<float> scale = Unit(mean);
  SetShapeModel(e, mean, {scale, Unit(Without(aspect, scale))}, {sigma * sigma, sigma * sigma});
}

// The true shape's points at a level, in that level's pixels.
inline void LevelPoints(const std::vector<float>& truth, int32_t level, bool halfPixelShift,
                        QVFloatVector& x, QVFloatVector& y) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  const float s = std::pow(2.0f, static_cast<float>(level));
  const float offset = halfPixelShift ? -(s - 1.0f) / (2.0f * s) : 0.0f;
  x.Resize(n, false);
  y.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    x.data[i] = truth[i] * (1.0f / s) + offset;
    y.data[i] = truth[n + i] * (1.0f / s) + offset;
  }
}

// Trains the grey-derivative mean profiles (profile length p) of every
// level up to `levels` - 1 at the true shape, along its contour normals.
inline void TrainProfiles(ZEPShapeModelSearch& e, QVPyramid& pyramid,
                          const std::vector<float>& truth, int32_t levels, int32_t p) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  e.profileMode = 2;
  e.profileLength = p;
  e.profileTableA.Resize(levels, 1, n, p, 1, 1);
  for (int32_t level = 0; level < levels; ++level) {
    QVFloatVector x, y, ax, ay, bx, by, tx, ty;
    LevelPoints(truth, level, true, x, y);
    ContourNormals(x, y, ax, ay, bx, by, tx, ty, 1.0f, 0);
    std::vector<float> values(p);
    for (int32_t j = 0; j < n; ++j) {
      SamplePointProfile(*pyramid.GetLevel(level), x.data[j], y.data[j], tx.data[j], ty.data[j], 2,
                         p, 0, true, values.data());
      for (int32_t i = 0; i < p; ++i) {
        e.profileTableA.Data()[level + levels * (0 + 1 * (j + n * i))] = values[i];
      }
    }
  }
}

// Trains one example jet per point and level (levels 0 .. levels - 1) at the
// true shape, each at the pixel the matcher rounds to, in working order.
inline void TrainJets(ZEPShapeModelSearch& e, QVPyramid& pyramid, const std::vector<float>& truth,
                      int32_t levels) {
  const int32_t n = static_cast<int32_t>(truth.size() / 2);
  e.jetTableA.Resize(8, 1, n, 1, levels, 1);
  e.jetTableB.Resize(8, 1, n, 1, levels, 1);
  e.exampleJetCount = 1;
  ZEPGaborFilterBank bank;
  bank.levelCount = 1;
  bank.Build();
  for (int32_t level = 0; level < levels; ++level) {
    QVFloatVector x, y;
    LevelPoints(truth, level, true, x, y);
    for (int32_t j = 0; j < n; ++j) {
      bank.ComputeJet(*pyramid.GetLevelAsLuminance(level), TruncatePixel(x.data[j] + 0.5f),
                      TruncatePixel(y.data[j] + 0.5f));
      for (int32_t m = 0; m < 8; ++m) {
        const int32_t at = m + 8 * (0 + 1 * (j + n * (0 + 1 * level)));
        e.jetTableA.Data()[at] = bank.magnitudes[m];
        e.jetTableB.Data()[at] = bank.phases[m];
      }
    }
  }
}

// Root-mean-square distance between the engine's result and a shape.
inline double RmsError(const ZEPShapeModelSearch& e, const std::vector<float>& truth) {
  const int32_t n = e.resultX.count;
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double dx = e.resultX.data[i] - truth[i];
    const double dy = e.resultY.data[i] - truth[n + i];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / n);
}

}  // namespace qvzep_test
