#include "synthhead/ambient_occlusion.h"

#include <algorithm>
#include <cmath>

#include "synthhead/synth_types.h"

namespace synth {

namespace {

constexpr int kSamples = 8;
constexpr int kPatternSize = 4;  // pixels; the pattern's turn repeats over a square this wide
// Surface nearly in the tangent plane (a shallow curve) hides no light.
constexpr double kTangentSlack = 0.1;
// Pixel coordinates are rounded as int(v + offset + 0.5) - offset, exact
// for v > -offset.
constexpr int kRoundingOffset = 1 << 20;
constexpr double kRoundingBias = kRoundingOffset + 0.5;

// The pixel's point in camera coordinates (cm).
Vec3 CameraPoint(const Camera& camera, double x, double y, double z) {
  if (camera.orthographic) {
    const double s = camera.focal / camera.distance;
    return {(x - camera.cx) / s, (y - camera.cy) / s, z};
  }
  return {(x - camera.cx) * z / camera.focal, (y - camera.cy) * z / camera.focal, z};
}

double PixelsPerCm(const Camera& camera, double z) {
  return camera.orthographic ? camera.focal / camera.distance : camera.focal / z;
}

// Each lit pixel's value, averaged over kPatternSize pixels of its row (or
// column) that show the same surface: lit, and within `sameSurface` cm of
// its depth.
void EvenOut(const std::vector<float>& values, const std::vector<float>& depth,
             const std::vector<uint8_t>& lit, int w, int h, double sameSurface, bool alongRows,
             std::vector<float>* out) {
  const int from = -kPatternSize / 2;
  const int to = from + kPatternSize - 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * w + x;
      if (!lit[at]) continue;
      double sum = 0;
      int taken = 0;
      for (int d = from; d <= to; ++d) {
        const int qx = alongRows ? x + d : x;
        const int qy = alongRows ? y : y + d;
        if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
        const size_t q = static_cast<size_t>(qy) * w + qx;
        if (!lit[q] || std::fabs(depth[q] - depth[at]) > sameSurface) continue;
        sum += values[q];
        ++taken;
      }
      (*out)[at] = static_cast<float>(sum / taken);
    }
  }
}

}  // namespace

void AmbientAccess(const OcclusionInput& input, const Camera& camera, double radius, double strength,
                   std::vector<float>* accessOut) {
  const int w = camera.width;
  const int h = camera.height;
  const size_t count = static_cast<size_t>(w) * h;
  std::vector<float>& access = *accessOut;
  access.assign(count, 1.0f);
  const std::vector<float>& depth = *input.depth;
  const std::vector<float>& normals = *input.normals;
  const std::vector<uint8_t>& lit = *input.lit;
  if (!(radius > 0) || !(strength > 0) || depth.size() != count || normals.size() != count * 3 ||
      lit.size() != count) {
    return;
  }
  // A spiral of sample offsets on the unit disc, evenly spread by area,
  // turned by one of kPatternSize^2 angles from pixel to pixel.
  constexpr int kTurns = kPatternSize * kPatternSize;
  std::vector<double> offsets(static_cast<size_t>(kTurns) * kSamples * 2);
  for (int t = 0; t < kTurns; ++t) {
    const double turn = 2.0 * kPi * t / kTurns;
    for (int k = 0; k < kSamples; ++k) {
      const double r = std::sqrt((k + 0.5) / kSamples);
      const double angle = turn + k * 2.399963229728653;  // the golden angle
      offsets[(static_cast<size_t>(t) * kSamples + k) * 2] = r * std::cos(angle);
      offsets[(static_cast<size_t>(t) * kSamples + k) * 2 + 1] = r * std::sin(angle);
    }
  }
  // Kept per thread from picture to picture, as the renderer keeps its own.
  thread_local std::vector<float> raw;
  raw.assign(count, 1.0f);
  const double reach = 2.0 * radius;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * w + x;
      if (!lit[at]) continue;
      const double z = depth[at];
      const Vec3 p = CameraPoint(camera, x, y, z);
      const Vec3 n{normals[at * 3], normals[at * 3 + 1], normals[at * 3 + 2]};
      const double scale = radius * PixelsPerCm(camera, z);
      // A disc this large holds no pixel of the picture but the centre:
      // nothing to gather (and no overflow in the rounding below).
      if (!(scale < 0.5 * kRoundingOffset)) continue;
      const double* pattern =
          &offsets[static_cast<size_t>((x % kPatternSize) * kPatternSize + y % kPatternSize) * kSamples * 2];
      double hidden = 0;
      for (int k = 0; k < kSamples; ++k) {
        // Rounded to the nearest pixel; the bias keeps the truncation a floor.
        const int qx = static_cast<int>(x + scale * pattern[2 * k] + kRoundingBias) - kRoundingOffset;
        const int qy = static_cast<int>(y + scale * pattern[2 * k + 1] + kRoundingBias) - kRoundingOffset;
        if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
        const size_t q = static_cast<size_t>(qy) * w + static_cast<size_t>(qx);
        if (depth[q] <= 0) continue;
        const Vec3 v = CameraPoint(camera, qx, qy, depth[q]) - p;
        const double squared = Dot(v, v);
        if (!(squared > 1e-12) || squared >= reach * reach) continue;
        const double length = std::sqrt(squared);
        const double rise = Dot(v, n) / length;
        if (rise > kTangentSlack) hidden += (rise - kTangentSlack) * (1.0 - length / reach);
      }
      raw[at] = static_cast<float>(std::max(0.0, 1.0 - 2.0 * strength * hidden / kSamples));
    }
  }
  // Even out the turning pattern over each surface: along the rows, then
  // down the columns.
  thread_local std::vector<float> rowsEven;
  rowsEven.assign(count, 1.0f);
  EvenOut(raw, depth, lit, w, h, 0.1 * radius, true, &rowsEven);
  EvenOut(rowsEven, depth, lit, w, h, 0.1 * radius, false, &access);
}

}  // namespace synth
