// The template choice of the side analysis: the example outline of two
// example sets that the outline of the current side shape fits best, and the
// rebuilding of the shape around that example when no example of the first
// set fits.
#include <cmath>
#include <iterator>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

constexpr float kNoResidual = 1e20f;
constexpr int32_t kMaxOutlineSamples = 100000;
// The example's point whose nearest polyline row starts the blend.
constexpr int32_t kExampleJoinPoint = 87;
// The shape point whose nearest aligned-outline row ends the blend.
constexpr int32_t kShapeJoinPoint = 91;

constexpr int32_t kFirstOutline[] = {6, 7, 8, 9, 0, 10, 11, 87, 88, 89, 90, 12};
constexpr int32_t kSecondOutline[] = {6, 7, 8, 9, 0, 10, 11, 87, 88, 89, 90, 45,
                                      12, 13, 35, 14, 44, 15, 16, 17, 18, 46, 1};
constexpr int32_t kSnappedPoints[] = {13, 91, 12, 45, 90, 89, 88, 87, 11, 10};
constexpr int32_t kExamplePoints[] = {0, 9, 8, 7, 6};

struct Outline {
  const int32_t* points;
  int32_t count;
  int32_t pointsNeeded;  // the shape and the examples hold at least this many points
};

// The best example of a set: its index, residual, pose and aligned outline.
struct ExampleChoice {
  int32_t index = -1;
  float residual = kNoResidual;
  SimilarityPose pose{};
  QV_MATRIX aligned;
};

// Checks the shape, the example matrix and the polylines; P, the examples'
// point count.
int32_t CheckedPointCount(const QV_MATRIX* polylines, const QVFloatVector& xs,
                          const QVFloatVector& ys, const QV_MATRIX& examples,
                          int32_t sampleCount, const Outline& outline) {
  const int32_t columns = examples.Cols();
  const int32_t points = columns / 2;
  if (columns % 2 != 0 || points < outline.pointsNeeded || xs.count < points ||
      ys.count != xs.count || sampleCount < 1 || sampleCount > kMaxOutlineSamples ||
      polylines == nullptr) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  for (int32_t e = 0; e < examples.Rows(); ++e) {
    if (polylines[e].Rows() < sampleCount || polylines[e].Cols() < 2) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
  }
  return points;
}

// The outline of the shape's first P points, resampled to sampleCount rows.
void ShapeOutline(const QVFloatVector& xs, const QVFloatVector& ys, int32_t points,
                  const Outline& outline, int32_t sampleCount, QV_MATRIX& out) {
  QVFloatVector shape(2 * points, false);
  for (int32_t i = 0; i < points; ++i) {
    shape.data[i] = xs.data[i];
    shape.data[points + i] = ys.data[i];
  }
  QVFloatVector numbers(outline.count, false);
  for (int32_t i = 0; i < outline.count; ++i) {
    numbers.data[i] = static_cast<float>(outline.points[i]);
  }
  ZEPColourModelFitter::ResamplePointSubset(shape, out, numbers, sampleCount);
  if (out.Rows() != sampleCount || out.Cols() != 2) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

// Aligns the outline onto every example's polyline (weights 1) and keeps the
// first example of least squared residual.
ExampleChoice ChooseExample(const QV_MATRIX* polylines, const QV_MATRIX& examples,
                            const QV_MATRIX& outline, int32_t n) {
  ExampleChoice best;
  QVFloatVector targetX(n, false), targetY(n, false), modelX(n, false), modelY(n, false);
  QVFloatVector weights(n, false);
  weights.Fill(1.0f);
  for (int32_t e = 0; e < examples.Rows(); ++e) {
    for (int32_t i = 0; i < n; ++i) {
      targetX.data[i] = polylines[e](i, 0);
      targetY.data[i] = polylines[e](i, 1);
      modelX.data[i] = outline(i, 0);
      modelY.data[i] = outline(i, 1);
    }
    const SimilarityPose pose = AlignSimilarity(targetX, targetY, modelX, modelY, weights);
    float residual = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const float dx = targetX.data[i] - modelX.data[i];
      const float dy = targetY.data[i] - modelY.data[i];
      residual += dx * dx + dy * dy;
    }
    if (residual < best.residual) {
      best.index = e;
      best.residual = residual;
      best.pose = pose;
      best.aligned.Resize(n, 2, false);
      if (best.aligned.Rows() != n) RaiseError(ZEP_ERR_NO_MEMORY);
      for (int32_t i = 0; i < n; ++i) {
        best.aligned(i, 0) = modelX.data[i];
        best.aligned(i, 1) = modelY.data[i];
      }
    }
  }
  return best;
}

// Index of the first of the first n rows nearest to (x, y).
int32_t NearestRow(const QV_MATRIX& rows, int32_t n, float x, float y) {
  int32_t best = 0;
  float bestDistance = kNoResidual;
  for (int32_t i = 0; i < n; ++i) {
    const float dx = rows(i, 0) - x;
    const float dy = rows(i, 1) - y;
    const float d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

void ZEPColourModelFitter::ResamplePointSubset(const QVFloatVector& shape, QV_MATRIX& out,
                                               const QVFloatVector& pointNumbers,
                                               int32_t count) {
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  holder.engine->ResampleSelectedPoints(shape, out, pointNumbers, count);
}

void ZEPColourModelFitter::SnapToNearestPoint(const QV_MATRIX& points, QVFloatVector& xs,
                                              QVFloatVector& ys, int32_t index) {
  if (index < 0 || index >= xs.count || index >= ys.count || points.Cols() < 2) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const float x = xs.data[index];
  const float y = ys.data[index];
  float best = kNoResidual;
  for (int32_t i = 0; i < points.Rows(); ++i) {
    const float dx = points(i, 0) - x;
    const float dy = points(i, 1) - y;
    const float d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      xs.data[index] = points(i, 0);
      ys.data[index] = points(i, 1);
    }
  }
}

float ZEPColourModelFitter::ChooseExampleShape(const QV_MATRIX* polylines, QVFloatVector& xs,
                                               QVFloatVector& ys, const QV_MATRIX& examples,
                                               const QV_MATRIX*, int32_t sampleCount) {
  if (examples.Rows() < 1) return kNoResidual;
  const Outline outline{kFirstOutline, static_cast<int32_t>(std::size(kFirstOutline)), 91};
  const int32_t points = CheckedPointCount(polylines, xs, ys, examples, sampleCount, outline);
  QV_MATRIX current;
  ShapeOutline(xs, ys, points, outline, sampleCount, current);
  return ChooseExample(polylines, examples, current, sampleCount).residual;
}

float ZEPColourModelFitter::ChooseExampleShapeFallback(const QV_MATRIX* polylines,
                                                       QVFloatVector& xs, QVFloatVector& ys,
                                                       const QV_MATRIX& examples,
                                                       const QV_MATRIX*, int32_t sampleCount) {
  if (examples.Rows() < 1) return kNoResidual;
  const Outline outline{kSecondOutline, static_cast<int32_t>(std::size(kSecondOutline)),
                        kShapeJoinPoint + 1};
  const int32_t points = CheckedPointCount(polylines, xs, ys, examples, sampleCount, outline);
  const int32_t n = sampleCount;
  QV_MATRIX current;
  ShapeOutline(xs, ys, points, outline, n, current);
  const ExampleChoice choice = ChooseExample(polylines, examples, current, n);
  if (choice.index < 0) return choice.residual;  // no residual below 1e20
  const SimilarityPose& p = choice.pose;
  const QV_MATRIX& example = polylines[choice.index];
  // All points into the example's frame.
  QVFloatVector px(xs), py(ys);
  ApplyPose(p, px, py);
  // The blend of the example polyline E (to row g) and the aligned outline Q
  // (from row h).
  const int32_t h = NearestRow(choice.aligned, n, px.data[kShapeJoinPoint],
                               py.data[kShapeJoinPoint]);
  const int32_t g = NearestRow(example, n, examples(choice.index, kExampleJoinPoint),
                               examples(choice.index, points + kExampleJoinPoint));
  QV_MATRIX hybrid;
  hybrid.Resize(n, 2, false);
  if (hybrid.Rows() != n) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t k = 0; k < 2; ++k) {
      if (row >= h) {
        hybrid(row, k) = choice.aligned(row, k);
      } else if (row < g) {
        hybrid(row, k) = example(row, k);
      } else {
        const float t = static_cast<float>(row - g) / static_cast<float>(h - g);
        hybrid(row, k) = example(row, k) * (1.0f - t) + choice.aligned(row, k) * t;
      }
    }
  }
  for (int32_t point : kSnappedPoints) SnapToNearestPoint(hybrid, px, py, point);
  for (int32_t point : kExamplePoints) {
    px.data[point] = examples(choice.index, point);
    py.data[point] = examples(choice.index, points + point);
  }
  // Back into the photo's frame.
  const float det = p.m11 * p.m00 - p.m10 * p.m01;
  if (!(det > 0.0f) || !std::isfinite(det)) RaiseError(ZEP_ERR_DEGENERATE);
  for (int32_t i = 0; i < xs.count; ++i) {
    const float u = px.data[i] - p.tx;
    const float v = py.data[i] - p.ty;
    xs.data[i] = (p.m11 * u - p.m01 * v) / det;
    ys.data[i] = (p.m00 * v - p.m10 * u) / det;
  }
  return choice.residual;
}
