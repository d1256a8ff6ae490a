// Scan conversion of one triangle in texture space.
//
// The corners are sorted by y; the upper part (rows from corner 0 to
// corner 1) spans edges 0-1 and 0-2, the lower part (rows from corner 1 to
// corner 2) edges 1-2 and 0-2, and a row at exactly corner 1's y is walked
// by both. Rows keep the fractional offset of their first corner. A span
// from end A to end B has n + 1 samples, n = ceil(max x) - floor(min x),
// walked from A toward B; the sampling is dense, and the target keeps per
// pixel whatever sample scores best.
//
// Only rows 0 .. H-1 and samples 0 .. W-1 (after truncation toward zero)
// reach the target; the loops start at the first row and sample that can
// land inside, so a triangle reaching far outside the texture costs no more
// than one that fits it. Each row and sample is evaluated from its span end
// and its index rather than by running sums.
#include "finishing/triangle_rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Beyond this many pixels a float no longer tells neighbouring pixels
// apart; such a triangle is not rasterised.
constexpr float kLargestPixelCoordinate = 16777216.0f;

bool Usable(float value) { return std::isfinite(value) && std::fabs(value) <= kLargestPixelCoordinate; }

}  // namespace

ZEPTRIANGLE::ZEPTRIANGLE() {
  std::memset(position_, 0, sizeof(position_));
  std::memset(normal_, 0, sizeof(normal_));
  std::memset(texCoord_, 0, sizeof(texCoord_));
  std::memset(photoCoord_, 0, sizeof(photoCoord_));
  std::memset(sample_, 0, sizeof(sample_));
}

void ZEPTRIANGLE::Reset() { std::memset(position_, 0, sizeof(position_)); }

void ZEPTRIANGLE::SetPositions(const float positions[3][4]) {
  std::memcpy(position_, positions, sizeof(position_));
}

void ZEPTRIANGLE::SetNormals(const float normals[3][3]) { std::memcpy(normal_, normals, sizeof(normal_)); }

void ZEPTRIANGLE::SetTexCoords(const float texCoords[3][2]) {
  std::memcpy(texCoord_, texCoords, sizeof(texCoord_));
}

void ZEPTRIANGLE::SetPhotoTexCoords(int layer, const float photoCoords[3][2]) {
  if (layer < 0 || layer >= kPhotoLayers) return;
  std::memcpy(photoCoord_[layer], photoCoords, sizeof(photoCoord_[layer]));
}

float ZEPTRIANGLE::PhotoU(int layer) const {
  return layer >= 0 && layer < kPhotoLayers ? sample_[6 + 2 * layer] : 0.0f;
}

float ZEPTRIANGLE::PhotoV(int layer) const {
  return layer >= 0 && layer < kPhotoLayers ? sample_[7 + 2 * layer] : 0.0f;
}

void ZEPTRIANGLE::Rasterise(ZEPRasterTarget& target) {
  const uint32_t width = target.Width();
  const uint32_t height = target.Height();
  if (width == 0 || height == 0) return;

  Corner corner[3];
  for (int k = 0; k < 3; ++k) {
    target.UnitToPixel(texCoord_[k][0], texCoord_[k][1], &corner[k].x, &corner[k].y);
    if (!Usable(corner[k].x) || !Usable(corner[k].y)) return;
  }

  // The triangle's integer box must meet the grid.
  const float minX = std::min({corner[0].x, corner[1].x, corner[2].x});
  const float maxX = std::max({corner[0].x, corner[1].x, corner[2].x});
  const float minY = std::min({corner[0].y, corner[1].y, corner[2].y});
  const float maxY = std::max({corner[0].y, corner[1].y, corner[2].y});
  if (std::ceil(maxX) < 0.0f || std::floor(minX) > static_cast<float>(width - 1u) ||
      std::ceil(maxY) < 0.0f || std::floor(minY) > static_cast<float>(height - 1u)) {
    return;
  }

  for (int k = 0; k < 3; ++k) {
    float* a = corner[k].attribute;
    a[0] = position_[k][0];
    a[1] = position_[k][1];
    a[2] = position_[k][2];
    a[3] = normal_[k][0];
    a[4] = normal_[k][1];
    a[5] = normal_[k][2];
    for (int layer = 0; layer < kPhotoLayers; ++layer) {
      a[6 + 2 * layer] = photoCoord_[layer][k][0];
      a[7 + 2 * layer] = photoCoord_[layer][k][1];
    }
  }

  // Bubble sort by y; equal values stay in their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = 0; k < 2; ++k) {
      if (corner[k].y > corner[k + 1].y) {
        std::swap(corner[k], corner[k + 1]);
        swapped = true;
      }
    }
  }

  WalkPart(target, corner[0], corner[1], corner[0], corner[2], corner[0].y, corner[1].y);
  WalkPart(target, corner[1], corner[2], corner[0], corner[2], corner[1].y, corner[2].y);
}

void ZEPTRIANGLE::WalkPart(ZEPRasterTarget& target, const Corner& edgeAStart, const Corner& edgeAEnd,
                           const Corner& edgeBStart, const Corner& edgeBEnd, float yFirst, float yLast) {
  if (yFirst > yLast) return;
  const float dyA = edgeAEnd.y - edgeAStart.y;
  const float dyB = edgeBEnd.y - edgeBStart.y;
  const float slopeXA = dyA != 0.0f ? (edgeAEnd.x - edgeAStart.x) / dyA : 0.0f;
  const float slopeXB = dyB != 0.0f ? (edgeBEnd.x - edgeBStart.x) / dyB : 0.0f;
  float slopeA[kAttributes];
  float slopeB[kAttributes];
  for (int j = 0; j < kAttributes; ++j) {
    slopeA[j] = dyA != 0.0f ? (edgeAEnd.attribute[j] - edgeAStart.attribute[j]) / dyA : 0.0f;
    slopeB[j] = dyB != 0.0f ? (edgeBEnd.attribute[j] - edgeBStart.attribute[j]) / dyB : 0.0f;
  }

  // Rows y = yFirst + i with y <= yLast; only those truncating into
  // 0 .. H-1, i.e. -1 < y < H, are walked. The index range is found in
  // double and each row is then checked in float.
  const float rowEnd = static_cast<float>(target.Height());
  const double rows = std::floor(static_cast<double>(yLast) - yFirst);
  const double firstInside = std::max(0.0, std::ceil(-1.0 - static_cast<double>(yFirst)) - 1.0);
  const double lastInside = std::min(rows + 1.0, std::floor(static_cast<double>(rowEnd) - yFirst) + 1.0);
  for (double i = firstInside; i <= lastInside; i += 1.0) {
    const float y = yFirst + static_cast<float>(i);
    if (y > yLast) break;
    if (!(y > -1.0f && y < rowEnd)) continue;
    SpanEnd a;
    SpanEnd b;
    const float offsetA = y - edgeAStart.y;
    const float offsetB = y - edgeBStart.y;
    a.x = edgeAStart.x + offsetA * slopeXA;
    b.x = edgeBStart.x + offsetB * slopeXB;
    for (int j = 0; j < kAttributes; ++j) {
      a.attribute[j] = edgeAStart.attribute[j] + offsetA * slopeA[j];
      b.attribute[j] = edgeBStart.attribute[j] + offsetB * slopeB[j];
    }
    WalkSpan(target, a, b, static_cast<int>(y));
  }
}

void ZEPTRIANGLE::WalkSpan(ZEPRasterTarget& target, const SpanEnd& a, const SpanEnd& b, int row) {
  const int n = static_cast<int>(std::ceil(std::max(a.x, b.x)) - std::floor(std::min(a.x, b.x)));
  const float count = static_cast<float>(n);
  const float stepX = n != 0 ? (b.x - a.x) / count : 0.0f;
  float step[kAttributes];
  for (int j = 0; j < kAttributes; ++j) step[j] = n != 0 ? (b.attribute[j] - a.attribute[j]) / count : 0.0f;

  // Samples k = 0 .. n at x = x_A + k * stepX; only -1 < x < W can
  // truncate into the grid. |stepX| is at least about 1/3 whenever n > 2,
  // so the range below holds few more samples than the grid is wide; the
  // bounds are clamped before they become integers.
  const float columnEnd = static_cast<float>(target.Width());
  int first = 0;
  int last = n;
  if (stepX != 0.0f) {
    const double kLeft = (-1.0 - static_cast<double>(a.x)) / stepX;
    const double kRight = (static_cast<double>(columnEnd) - a.x) / stepX;
    const double span = static_cast<double>(n);
    first = static_cast<int>(std::clamp(std::floor(std::min(kLeft, kRight)) - 1.0, 0.0, span + 1.0));
    last = static_cast<int>(std::clamp(std::ceil(std::max(kLeft, kRight)) + 1.0, -1.0, span));
  }
  for (int k = first; k <= last; ++k) {
    const float walked = static_cast<float>(k);
    const float x = a.x + walked * stepX;
    if (!(x > -1.0f && x < columnEnd)) continue;
    for (int j = 0; j < kAttributes; ++j) sample_[j] = a.attribute[j] + walked * step[j];
    target.WriteSample(static_cast<int>(x), row, *this);
  }
}
