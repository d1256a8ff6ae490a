// The placement check of the mean shape against the caller's start points.
#include <cmath>

#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

constexpr int32_t kPlacementPoints = 76;

// Area of the triangle (a, b, c) from its cross product; never NaN for
// finite points, 0 for collinear ones.
float TriangleArea(float ax, float ay, float bx, float by, float cx, float cy) {
  const float cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return std::fabs(cross) * 0.5f;
}

// Point i takes the placed mean's position when that spans a larger
// triangle with the base points than the caller's own.
bool ReplaceWhenFarther(QVFloatVector& xs, QVFloatVector& ys, const QVFloatVector& mx,
                        const QVFloatVector& my, int32_t base, int32_t i) {
  const float own = TriangleArea(xs.data[base], ys.data[base], xs.data[i], ys.data[i], xs.data[0],
                                 ys.data[0]);
  const float placed = TriangleArea(xs.data[base], ys.data[base], mx.data[i], my.data[i],
                                    xs.data[0], ys.data[0]);
  if (!(placed > own)) return false;
  xs.data[i] = mx.data[i];
  ys.data[i] = my.data[i];
  return true;
}

}  // namespace

bool ZEPShapeModelSearch::PlaceModel(QVFloatVector& xs, QVFloatVector& ys, float ax, float ay,
                                     float bx, float by) {
  const int32_t n = xs.count;
  if (ys.count != n || n < kPlacementPoints || meanX.count < n || meanY.count < n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // 1. The caller's points in the feature-point frame.
  QVFloatVector targetXs(xs);
  QVFloatVector targetYs(ys);
  PatchToPhoto(targetXs, targetYs, ax, ay, bx, by);
  PhotoToPatchByFeaturePoints(targetXs, targetYs);
  // 2. Weights of the points that fix the placement.
  QVFloatVector w(n, true);
  w.data[0] = 4.0f;
  w.data[1] = 1.0f;
  w.data[19] = 1.0f;
  w.data[25] = 1.0f;
  w.data[74] = 1.0f;
  w.data[75] = 1.0f;
  w /= 9.0f;
  // 3. The first n mean points aligned to them and mapped back.
  QVFloatVector mx(n, false);
  QVFloatVector my(n, false);
  for (int32_t i = 0; i < n; ++i) {
    mx.data[i] = meanX.data[i];
    my.data[i] = meanY.data[i];
  }
  AlignSimilarity(targetXs, targetYs, mx, my, w);
  PatchToPhotoByFeaturePoints(mx, my);
  PhotoToPatch(mx, my, ax, ay, bx, by);
  // 4. Points 5 and 9 against the lines p0-p4 and p0-p8.
  const bool fifth = ReplaceWhenFarther(xs, ys, mx, my, 4, 5);
  const bool ninth = ReplaceWhenFarther(xs, ys, mx, my, 8, 9);
  return fifth || ninth;
}
