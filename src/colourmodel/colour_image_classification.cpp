// Label masks from the learnt colours: a whole level classified against the
// chromaticity clusters, and the colours inside a contour polygon split in
// two classes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "colourmodel/cluster_distance.h"
#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/mask_codes.h"
#include "colourmodel/region_sampling.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/float_vector_array_holder.h"
#include "shapemodel/region_colour_model.h"

namespace {

// The mask byte at (x, y), or null outside the mask.
uint8_t* MaskAt(const QV_AlphaBitmap& mask, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return nullptr;
  return mask.Row(static_cast<int32_t>(y)) + x;
}

// Fans longer than this (points some 4700 pixels apart, far past any photo)
// are left out of the votes, which keeps the vote bounded.
constexpr int32_t kMaxFanLength = 4096;

struct Votes {
  int64_t majority = 0;  // reference positions holding 128
  int64_t other = 0;     // all others, outside the mask included
  void Add(const QV_AlphaBitmap& mask, int64_t x, int64_t y) {
    const uint8_t* m = MaskAt(mask, x, y);
    if (m != nullptr && *m == kMaskChromaMatch) {
      ++majority;
    } else {
      ++other;
    }
  }
};

int64_t Truncated(double v) {
  return static_cast<int64_t>(std::max(-4e18, std::min(4e18, v)));
}

// The fan of reference positions around P5 between the directions to P3
// and P4. Left out when the directions cannot be formed (P3 or P4 on P5, or
// both in one direction) or the coordinates are not finite.
void VoteFan(const QV_AlphaBitmap& mask, double p3x, double p3y, double p4x, double p4y,
             double p5x, double p5y, Votes& votes) {
  const double l3 = qvmath::Hypot(p3x - p5x, p3y - p5y);
  const double l4 = qvmath::Hypot(p4x - p5x, p4y - p5y);
  if (!(l3 > 0.0) || !(l4 > 0.0) || !std::isfinite(l3) || !std::isfinite(l4)) return;
  const double u1x = (p3x - p5x) / l3, u1y = (p3y - p5y) / l3;
  const double vx = (p4x - p5x) / l4 - u1x, vy = (p4y - p5y) / l4 - u1y;
  const double k = qvmath::Hypot(vx, vy);
  if (!(k > 0.0)) return;
  const double qx = vx / k, qy = vy / k;
  const double length = 0.87 * std::min(l3, l4);
  if (length > kMaxFanLength) return;
  const int32_t l = static_cast<int32_t>(length);
  for (int32_t j = static_cast<int32_t>(0.5 * l + 0.5); j < static_cast<int32_t>(0.75 * l + 0.5);
       ++j) {
    const int32_t n = static_cast<int32_t>(k * j + 0.5);
    for (int32_t i = static_cast<int32_t>(0.5 - 0.5 * n); i < static_cast<int32_t>(1.5 * n + 0.5);
         ++i) {
      votes.Add(mask, Truncated(qx * i + u1x * j + p5x + 0.5),
                Truncated(qy * i + u1y * j + p5y + 0.5));
    }
  }
}

}  // namespace

void ZEPColourModelFitter::ClassifyImage(QV_AlphaBitmap& mask, int32_t level) {
  const QV_Bitmap& image = PyramidLevel(pyramid, level);
  const ClusterSet set{chromaInvCov, chromaMeans, chromaCounts, nullptr, kChromaClusterCount, 2};
  int32_t clusters[kMaxClusterSetSize];
  const int32_t n = TakingPartClusters(set, kClusterMinCount, clusters);
  const int32_t rows = std::min(image.height, mask.height);
  const int32_t cols = std::min(image.width, mask.width);
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = mask.Row(y);
    for (int32_t x = 0; x < cols; ++x) {
      float rg[2];
      PixelChroma(image, x, y, &rg[0], &rg[1]);
      const float best = LeastClusterDistance(set, clusters, n, rg, 1e6f);
      if (best < kClusterDistanceCap) {
        row[x] = row[x] == kMaskMinorityClass ? kMaskSecondMatch : kMaskChromaMatch;
      } else if (row[x] != kMaskMinorityClass) {
        row[x] = kMaskNoChromaMatch;
      }
    }
  }
}

void ZEPColourModelFitter::LearnMaskedClusters(QV_AlphaBitmap& mask, const QVFloatVector& xs,
                                               const QVFloatVector& ys, int32_t level, float p1x,
                                               float p1y, float p2x, float p2y, float p3x,
                                               float p3y, float p4x, float p4y, float p5x,
                                               float p5y) {
  (void)p2x, (void)p2y;
  QV_AlphaBitmap polygon(mask.width, mask.height);
  if (mask.ByteCount() > 0 && polygon.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  polygon.Fill(0);
  MarkRowsAboveCurve(mask, xs, ys);
  FillPolygonMask(xs, ys, polygon);
  SplitMaskedColours(mask, polygon, level, p1x, p1y, p3x, p3y, p4x, p4y, p5x, p5y);
}

void ZEPColourModelFitter::SplitMaskedColours(QV_AlphaBitmap& mask, const QV_AlphaBitmap& polygon,
                                              int32_t level, float p1x, float p1y, float p3x,
                                              float p3y, float p4x, float p4y, float p5x,
                                              float p5y) {
  (void)p1y;
  if (polygon.width != mask.width || polygon.height != mask.height) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const QV_Bitmap& image = PyramidLevel(pyramid, level);
  constexpr int32_t kLength = 6;
  int32_t count = 0;
  CountMaskedCells(count, polygon);
  FloatVectorArrayHolder samples(count);
  if (count > 0 && samples.vectors == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  int32_t next = 0;
  SampleMaskedRgb(polygon, samples.vectors, count, image, next, kLength);
  QVClusterTree tree;
  tree.SetDepthLimit(0);
  if (next > 0) tree.Build(samples.vectors, next);

  // Every polygon pixel by its own colour; without any sample every one
  // goes to the first class.
  QVFloatVector probe(kLength, true);
  for (int32_t y = 0; y < polygon.height; ++y) {
    const uint8_t* inside = polygon.Row(y);
    uint8_t* out = mask.Row(y);
    for (int32_t x = 0; x < polygon.width; ++x) {
      if (inside[x] != kMaskInsideContour) continue;
      int32_t leaf = 0;
      if (next > 0) {
        const uint8_t* p = image.PixelAt(x, y);
        probe.data[0] = p[2];
        probe.data[1] = p[1];
        probe.data[2] = p[0];
        leaf = tree.FindLeaf(probe);
      }
      out[x] = leaf == 0 ? kMaskChromaMatch : kMaskMinorityClass;
    }
  }

  // Votes of the reference areas.
  const int32_t d = PowerOfTwo(level);
  Votes votes;
  const int64_t rowStart = TruncatedCoordinate(0.5f * (p3y + p4y)) / d;
  const int64_t rowEnd = TruncatedCoordinate(p3y) / d;
  const int64_t colStart = TruncatedCoordinate(0.5f * (p1x + p5x)) / d;
  const int64_t colEnd = TruncatedCoordinate(p4x) / d;
  // Positions outside the mask count as other votes without a visit.
  votes.other += std::max<int64_t>(0, rowEnd - rowStart) * std::max<int64_t>(0, colEnd - colStart);
  for (int64_t y = std::max<int64_t>(rowStart, 0); y < std::min<int64_t>(rowEnd, mask.height);
       ++y) {
    for (int64_t x = std::max<int64_t>(colStart, 0); x < std::min<int64_t>(colEnd, mask.width);
         ++x) {
      if (*MaskAt(mask, x, y) == kMaskChromaMatch) {
        ++votes.majority;
        --votes.other;
      }
    }
  }
  VoteFan(mask, p3x, p3y, p4x, p4y, p5x, p5y, votes);

  if (votes.majority >= votes.other) return;
  for (int32_t y = 0; y < polygon.height; ++y) {
    const uint8_t* inside = polygon.Row(y);
    uint8_t* out = mask.Row(y);
    for (int32_t x = 0; x < polygon.width; ++x) {
      if (inside[x] != kMaskInsideContour) continue;
      if (out[x] == kMaskChromaMatch) {
        out[x] = kMaskMinorityClass;
      } else if (out[x] == kMaskMinorityClass) {
        out[x] = kMaskChromaMatch;
      }
    }
  }
}
