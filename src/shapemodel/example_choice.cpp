// Example outlines: scaling of an example set, resampling of selected shape
// points, the choice of the example outline nearest to the current shape
// and the drag of the point groups that follow its corners.
#include <cmath>
#include <initializer_list>

#include "arraylib/polyline_resampling.h"
#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// The side weights reach sample 93, so an outline needs at least 94 samples.
constexpr int32_t kMinOutlineSamples = 94;
constexpr int32_t kMaxOutlineSamples = 100000;
// Point 77 is the highest that ChooseExampleShape reads, and point 71 the highest that
// DragPointGroups reads.
constexpr int32_t kMinChoicePoints = 78;
constexpr int32_t kMinDragPoints = 72;
// Both the starting value of the search for the smallest residual and the result when there are no
// examples.
constexpr float kNoResidual = 1e20f;

void ScaleMatrix(QV_MATRIX& m, float factor) {
  const int32_t total = m.Rows() * m.Cols();
  for (int32_t i = 0; i < total; ++i) m.Data()[i] *= factor;
}

// Index of the sample of the outline (first n rows) nearest to (x, y); the
// first wins ties.
int32_t NearestSample(const QV_MATRIX& outline, int32_t n, float x, float y) {
  int32_t best = 0;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float dx = outline(i, 0) - x;
    const float dy = outline(i, 1) - y;
    const float d = dx * dx + dy * dy;
    // The test for i == 0 takes the first sample without a comparison, so the initial distance of
    // 0 cannot win.
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

float SquaredDistance(float ax, float ay, float bx, float by) {
  const float dx = ax - bx;
  const float dy = ay - by;
  return dx * dx + dy * dy;
}

}  // namespace

// Scales the examples and, where given, the matrices attached to them. first and second must each
// hold one matrix per row of examples; either may be null.
void ScaleExampleSet(QV_MATRIX& examples, QV_MATRIX* first, QV_MATRIX* second, float factor) {
  const int32_t n = examples.Rows();
  ScaleMatrix(examples, factor);
  for (int32_t i = 0; i < n; ++i) {
    if (first != nullptr) ScaleMatrix(first[i], factor);
    if (second != nullptr) ScaleMatrix(second[i], factor);
  }
}

// shape holds all x values followed by all y values. The chosen points form a polyline in the
// order of indices, which is then resampled to n points.
void ZEPShapeModelSearch::ResampleSelectedPoints(const QVFloatVector& shape, QV_MATRIX& out,
                                                 const QVFloatVector& indices, int32_t n) const {
  const int32_t points = shape.count / 2;
  const int32_t k = indices.count;
  if (shape.count % 2 != 0 || k < 1 || n < 1 || n > kMaxOutlineSamples) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  QV_MATRIX polyline;
  polyline.Resize(k, 2, false);
  for (int32_t i = 0; i < k; ++i) {
    const float value = indices.data[i];
    // Written as negated comparisons so that NaN is refused too, before the cast to an integer.
    if (!(value >= 0.0f) || !(value < static_cast<float>(points))) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    const int32_t index = static_cast<int32_t>(value);
    polyline(i, 0) = shape.data[index];
    polyline(i, 1) = shape.data[points + index];
  }
  ResampleByCount(polyline, static_cast<float>(n), out);
}

// Returns the smallest residual between the shape's outline and an example outline. xs and ys
// change only when that residual exceeds threshold; the shape is then corrected in the example's
// frame and mapped back to its own.
float ZEPShapeModelSearch::ChooseExampleShape(const QV_MATRIX* outlines, QVFloatVector& xs,
                                              QVFloatVector& ys, const QV_MATRIX& examples,
                                              float threshold, int32_t n) const {
  const int32_t points = xs.count;
  if (ys.count != points || points < kMinChoicePoints || n < kMinOutlineSamples ||
      n > kMaxOutlineSamples) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int32_t exampleCount = examples.Rows();
  // Comes before the null test, so outlines may be null when there are no examples.
  if (exampleCount < 1) return kNoResidual;
  if (outlines == nullptr) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  for (int32_t e = 0; e < exampleCount; ++e) {
    if (outlines[e].Rows() < n || outlines[e].Cols() < 2) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // 1. The outline of the current shape.
  static const float kOutlinePoints[] = {3, 4, 5, 0, 9, 8, 7, 75, 1, 74, 3};
  const int32_t selected = static_cast<int32_t>(sizeof(kOutlinePoints) / sizeof(float));
  QVFloatVector indices(selected, false);
  for (int32_t i = 0; i < selected; ++i) indices.data[i] = kOutlinePoints[i];
  QVFloatVector shape(2 * points, false);
  for (int32_t i = 0; i < points; ++i) {
    shape.data[i] = xs.data[i];
    shape.data[points + i] = ys.data[i];
  }
  QV_MATRIX outline;
  ResampleSelectedPoints(shape, outline, indices, n);
  if (outline.Rows() != n || outline.Cols() != 2) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // 2. Weights of the sides.
  QVFloatVector w(n, true);
  // Only these 40 samples steer the alignment. The residual below still counts all n samples
  // equally, so it also measures the parts that the fit ignores.
  for (int32_t i = 24; i <= 43; ++i) w.data[i] = 1.0f;
  for (int32_t i = 74; i <= 93; ++i) w.data[i] = 1.0f;
  // 3. The example outline the current outline fits best.
  float best = kNoResidual;
  int32_t bestIndex = 0;
  SimilarityPose bestPose{};
  QVFloatVector targetX(n, false), targetY(n, false), modelX(n, false), modelY(n, false);
  QVFloatVector keptX(n, true), keptY(n, true);
  for (int32_t e = 0; e < exampleCount; ++e) {
    for (int32_t i = 0; i < n; ++i) {
      targetX.data[i] = outlines[e](i, 0);
      targetY.data[i] = outlines[e](i, 1);
      // The residual reads the model as AlignSimilarity leaves it, so the unaligned outline is
      // copied in afresh for each example.
      modelX.data[i] = outline(i, 0);
      modelY.data[i] = outline(i, 1);
    }
    const SimilarityPose pose = AlignSimilarity(targetX, targetY, modelX, modelY, w);
    float residual = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      residual += SquaredDistance(targetX.data[i], targetY.data[i], modelX.data[i],
                                  modelY.data[i]);
    }
    if (residual < best) {
      best = residual;
      bestIndex = e;
      bestPose = pose;
      // The aligned outline is kept with its pose, since the corner step below compares it with
      // the example sample by sample.
      keptX.Assign(modelX);
      keptY.Assign(modelY);
    }
  }
  // 4. A poor fit moves the shape's corners onto the chosen example.
  if (best > threshold) {
    const SimilarityPose& p = bestPose;
    const float det = p.m00 * p.m11 - p.m10 * p.m01;
    // The mapping back divides by det. The negated test also refuses NaN, and a pose that was
    // never set fails here with a det of 0.
    if (!(det > 0.0f) || !std::isfinite(det)) RaiseError(ZEP_ERR_DEGENERATE);
    ApplyPose(p, xs, ys);
    // Taken after the pose and before the corners move, so that the drag starts from positions in
    // the example's frame.
    const float old4x = xs.data[4], old4y = ys.data[4];
    const float old8x = xs.data[8], old8y = ys.data[8];
    const QV_MATRIX& chosen = outlines[bestIndex];
    int32_t sampleOf[10] = {0};
    for (int32_t point : {4, 8, 5, 9}) {
      const int32_t s = NearestSample(chosen, n, xs.data[point], ys.data[point]);
      sampleOf[point] = s;
      xs.data[point] = chosen(s, 0);
      ys.data[point] = chosen(s, 1);
    }
    for (int32_t point : {5, 9}) {
      const int32_t s = sampleOf[point];
      const float kept = SquaredDistance(keptX.data[s], keptY.data[s], xs.data[77], ys.data[77]);
      const float own = SquaredDistance(xs.data[point], ys.data[point], xs.data[77], ys.data[77]);
      // Points 5 and 9 end at whichever candidate lies farther from point 77. With squared
      // distances of 25 for the fitted outline's sample and 16 for the example's, the fitted one
      // is used.
      if (kept > own) {
        xs.data[point] = keptX.data[s];
        ys.data[point] = keptY.data[s];
      }
    }
    // Needs points 4 and 8 at their new places and must precede the mapping back, because all its
    // positions are in the example's frame.
    DragPointGroups(xs, ys, old4x, old4y, old8x, old8y);
    for (int32_t i = 0; i < points; ++i) {
      // The inverse of the pose: the translation is taken off first, then the inverse of the 2 x 2
      // matrix is applied. u and v are both read before either coordinate is overwritten.
      const float u = xs.data[i] - p.tx;
      const float v = ys.data[i] - p.ty;
      xs.data[i] = (p.m11 * u - p.m01 * v) / det;
      ys.data[i] = (p.m00 * v - p.m10 * u) / det;
    }
  }
  return best;
}

// Carries points 21 to 24 along with point 4 and points 27 to 30 along with point 8. (ax, ay) and
// (bx, by) are the old places of 4 and 8; the new ones must already be in xs and ys. The groups
// share no point, so their order does not matter.
void ZEPShapeModelSearch::DragPointGroups(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay,
                                          float bx, float by) const {
  if (xs.count < kMinDragPoints || ys.count != xs.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  struct Group {
    int32_t anchor;   // the point the group follows
    int32_t fixedA;   // two points that stay
    int32_t fixedB;
    int32_t first;    // the four dragged points
  };
  const Group groups[2] = {{4, 3, 68, 21}, {8, 7, 71, 27}};
  const float from[2][2] = {{ax, ay}, {bx, by}};
  QVFloatVector sx(3, false), sy(3, false), tx(3, false), ty(3, false);
  QVFloatVector px(1, false), py(1, false), qx(1, false), qy(1, false);
  QV_MATRIX coefficients;
  for (int32_t g = 0; g < 2; ++g) {
    const Group& group = groups[g];
    const int32_t fixed[2] = {group.fixedA, group.fixedB};
    sx.data[0] = from[g][0];
    sy.data[0] = from[g][1];
    tx.data[0] = xs.data[group.anchor];
    ty.data[0] = ys.data[group.anchor];
    for (int32_t k = 0; k < 2; ++k) {
      // Source and target are equal for the two fixed points, so the warp is asked to hold them
      // still while the anchor moves.
      sx.data[k + 1] = tx.data[k + 1] = xs.data[fixed[k]];
      sy.data[k + 1] = ty.data[k + 1] = ys.data[fixed[k]];
    }
    FitRadialWarp(sx, sy, tx, ty, coefficients);
    for (int32_t i = group.first; i < group.first + 4; ++i) {
      px.data[0] = xs.data[i];
      py.data[0] = ys.data[i];
      // sx and sy must still hold the values used in the fit, as the coefficients belong to those
      // source points.
      ApplyRadialWarp(sx, sy, px, py, qx, qy, coefficients);
      xs.data[i] = qx.data[0];
      ys.data[i] = qy.data[0];
    }
  }
}
