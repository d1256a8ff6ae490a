// Two-view and single-view points of the reconstruction.
#include <array>
#include <cmath>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/camera_rays.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"

namespace {

// The name of each row, taken from the set's lists at the row's last
// position among its pointIndices.
ZEPStringArray NamesOfRows(const QV3D_HeadFP& set, const _mwArray& rowsR) {
  // The result runs parallel to rowsR: names[i] belongs to entry i, which AppendPoints relies on.
  ZEPStringArray names;
  const int listed = IndexCount(set.pointIndices);
  for (int i = 0; i < IndexCount(rowsR); ++i) {
    int found = -1;
    for (int p = 0; p < listed; ++p) {
      // There is no break, so a later match overwrites an earlier one. With indices 5, 8, 5, row 5
      // takes the name at position 2.
      if (IndexAt(set.pointIndices, p) == IndexAt(rowsR, i)) found = p;
    }
    // Raises both for a row that is not listed and for a name list shorter than the index list.
    if (found < 0 || found >= set.pointNames.count) RaiseError(ZEP_ERR_FP_MISMATCH);
    names.Append(set.pointNames[found]);
  }
  return names;
}

// The image point of a view's row.
RayPoint BackProjectRow(const QV3D_SoCam& camera, const QV3D_HeadFP& points, int row) {
  // Rows are 1-based here and 0-based in ElementAt, hence the test for row < 1 and the row - 1
  // below. The first two columns hold the image coordinates.
  if (row < 1 || row > points.rows || points.cols < 2) RaiseError(ZEP_ERR_FP_MISMATCH);
  return BackProject(camera, points.ElementAt(row - 1, 0), points.ElementAt(row - 1, 1));
}

double Dot(const RayPoint& a, const RayPoint& b) {
  return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}

// Checks that the output table can take every row.
void CheckOutputRows(const QV3D_HeadFP& output, const _mwArray& rowsR) {
  for (int i = 0; i < IndexCount(rowsR); ++i) {
    const int r = IndexAt(rowsR, i);
    if (r < 1 || r > output.rows || output.cols != 4) RaiseError(ZEP_ERR_FP_MISMATCH);
  }
}

void StorePoint(QV3D_HeadFP& output, int row, const double p[3]) {
  for (int j = 0; j < 3; ++j) output.SetFloatElement(row - 1, j, static_cast<float>(p[j]));
  output.SetFloatElement(row - 1, 3, 1.0f);
}

// Extends the index and name lists together, which keeps them parallel for NamesOfRows. The
// indices added here are also what makes later calls skip these rows, so the rows passed in must
// not be listed yet.
void AppendPoints(QV3D_HeadFP& output, const _mwArray& rowsR, const ZEPStringArray& names) {
  for (int i = 0; i < IndexCount(rowsR); ++i) {
    AppendToRow(output.pointIndices, rowsR.ElementAt(i));
    output.pointNames.Append(names[i]);
  }
}

}  // namespace

// Places the points seen in both views where their two rays come closest. The result lies on view
// A's ray and not midway between the rays, so swapping the views can give a different position
// when the rays do not meet. Points already in outputPoints are kept as they are, so the order of
// calls decides which pair supplies a point.
void QV3D_HeadRec::TriangulateViewPair(const QV3D_HeadImage& viewA, const QV3D_HeadImage& viewB,
                                       const QV3D_SoCam& camA, const QV3D_SoCam& camB,
                                       _mwArray exclude) {
  TickProgress(1);
  const RayPoint dA = ViewDirection(camA);
  const RayPoint dB = ViewDirection(camB);
  // The cross product of the view directions vanishes when they are parallel. The determinant
  // below equals minus its squared length, so this test also keeps the division by det away from
  // zero.
  const double cx = dA.v[1] * dB.v[2] - dA.v[2] * dB.v[1];
  const double cy = dA.v[2] * dB.v[0] - dA.v[0] * dB.v[2];
  const double cz = dA.v[0] * dB.v[1] - dA.v[1] * dB.v[0];
  if (std::sqrt(cx * cx + cy * cy + cz * cz) < 1e-7) RaiseError(ZEP_ERR_FP_MISMATCH);

  _mwArray rowsR = SharedRows(viewA.points.pointIndices, viewB.points.pointIndices);
  if (IndexCount(exclude) > 0) rowsR = RowsWithout(rowsR, exclude);
  // Drops the rows that were placed earlier, which also keeps duplicates out of the output lists.
  rowsR = RowsWithout(rowsR, outputPoints.pointIndices);
  const ZEPStringArray names = NamesOfRows(viewA.points, rowsR);
  TickProgress(1);
  const int n = IndexCount(rowsR);
  if (n == 0) return;
  CheckOutputRows(outputPoints, rowsR);

  // M = [dA.dA -dA.dB; dB.dA -dB.dB], inverted in closed form.
  const double m11 = Dot(dA, dA), m12 = -Dot(dA, dB), m21 = Dot(dB, dA), m22 = -Dot(dB, dB);
  const double det = m11 * m22 - m12 * m21;
  // Positions are collected first and stored after the loop, so a row that raises in
  // BackProjectRow does so before the output table is changed.
  std::vector<std::array<double, 3>> placed(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(rowsR, i);
    const RayPoint xa = BackProjectRow(camA, viewA.points, row);
    const RayPoint xb = BackProjectRow(camB, viewB.points, row);
    RayPoint gap;
    for (int j = 0; j < 3; ++j) gap.v[j] = xb.v[j] - xa.v[j];
    // The shortest link between the rays is perpendicular to both directions, which gives two
    // linear equations for the two ray parameters. Only the one along dA is solved for.
    const double ra = Dot(dA, gap), rb = Dot(dB, gap);
    // With dA = (1,0,0), dB = (0,1,0) and gap = (5,-3,2), ra is 5, rb is -3 and det is -1, so l =
    // (-1 * 5 - 0) / -1 = 5. The point is xa + (5,0,0), and the offset of 2 between the rays is
    // ignored.
    const double l = (m22 * ra - m12 * rb) / det;
    for (int j = 0; j < 3; ++j) placed[static_cast<size_t>(i)][static_cast<size_t>(j)] = xa.v[j] + l * dA.v[j];
  }
  for (int i = 0; i < n; ++i) StorePoint(outputPoints, IndexAt(rowsR, i), placed[static_cast<size_t>(i)].data());
  AppendPoints(outputPoints, rowsR, names);
}

// Places points that one view shows and the output still lacks. A single view gives no depth, so
// each point is set on its ray at the spot nearest to the same row of reference.
void QV3D_HeadRec::AddSingleViewPoints(const QV3D_HeadImage& view, const QV3D_SoCam& cam,
                                       const QV3D_HeadFP& reference, _mwArray exclude) {
  TickProgress(1);
  // Starts from the rows the reference lists, since a point without a reference position could not
  // be given a depth.
  _mwArray rowsR = RowsWithout(reference.pointIndices, outputPoints.pointIndices);
  rowsR = SharedRows(rowsR, view.points.pointIndices);
  if (IndexCount(exclude) > 0) rowsR = RowsWithout(rowsR, exclude);
  const ZEPStringArray names = NamesOfRows(view.points, rowsR);
  TickProgress(1);
  const int n = IndexCount(rowsR);
  if (n == 0) return;
  CheckOutputRows(outputPoints, rowsR);
  const RayPoint d = ViewDirection(cam);
  std::vector<std::array<double, 3>> placed(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(rowsR, i);
    // Only the upper bound is tested, as CheckOutputRows has already refused rows below 1.
    if (row > reference.rows || reference.cols < 3) RaiseError(ZEP_ERR_FP_MISMATCH);
    const RayPoint x0 = BackProjectRow(cam, view.points, row);
    RayPoint toReference;
    for (int j = 0; j < 3; ++j) toReference.v[j] = reference.ElementAt(row - 1, j) - x0.v[j];
    // Projects the offset onto the ray without dividing by d.d, which relies on d having length 1.
    // With x0 = (0,0,0), d = (0,0,1) and reference (2,3,7), l is 7 and the point becomes (0,0,7).
    const double l = Dot(toReference, d);
    for (int j = 0; j < 3; ++j) {
      placed[static_cast<size_t>(i)][static_cast<size_t>(j)] = x0.v[j] + l * d.v[j];
    }
  }
  for (int i = 0; i < n; ++i) StorePoint(outputPoints, IndexAt(rowsR, i), placed[static_cast<size_t>(i)].data());
  AppendPoints(outputPoints, rowsR, names);
}
