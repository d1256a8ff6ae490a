// Finishing touches on the output points (symmetry, depth, neck) and the
// export of the results into the photo records and the output leaf.
#include <cmath>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/photo_info.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"
#include "scenegraph/fp_coords.h"

namespace {

const char* const kNeckPoints[] = {"NER1", "NER2", "NEL1", "NEL2"};

// The view's points into the photo's analysed points (only those already
// set), the unit copy rebuilt, and the camera's P, S and Q.
void ExportView(const QV3D_HeadImage& view, ZEPPhotoInfo& photo) {
  view.points.WriteToFPCoords(photo.analysisPoints);
  // Must follow the write above, because the unit copy is derived from the pixel points just
  // updated.
  photo.PixelFPsToUnit(photo.analysisPointsUnit, photo.analysisPoints);
}

void ExportCamera(const QV3D_SoCam& camera, ZEPPhotoInfo& photo) {
  const _mwArray scale = camera.GetScaleMatrix();
  const _mwArray pose = camera.GetPoseMatrix();
  // Each matrix is resized only when its shape differs, so a matrix that already fits keeps its
  // storage.
  if (photo.cameraMatrix.Rows() != 3 || photo.cameraMatrix.Cols() != 4) {
    photo.cameraMatrix.Resize(3, 4, true);
  }
  if (photo.scaleMatrix.Rows() != 3 || photo.scaleMatrix.Cols() != 4) {
    photo.scaleMatrix.Resize(3, 4, true);
  }
  if (photo.poseMatrix.Rows() != 4 || photo.poseMatrix.Cols() != 4) photo.poseMatrix.Resize(4, 4, true);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) photo.cameraMatrix(i, j) = camera.ElementAt(i, j);
    // S has three columns but its target has four, so this loop stops one column short of the
    // others.
    for (int j = 0; j < 3; ++j) photo.scaleMatrix(i, j) = scale.ElementAt(i, j);
    for (int j = 0; j < 4; ++j) photo.poseMatrix(i, j) = pose.ElementAt(i, j);
  }
}

}  // namespace

// Scales x of the listed points towards the plane x = 0 and leaves y and z alone. With percent 7,
// f is 0.93 and x = 50 becomes 46.5. One factor serves both sides, so points that Symmetrise has
// already mirrored stay mirrored.
void QV3D_HeadRec::NarrowNeck(float percent) {
  TickProgress(1);
  const float f = static_cast<float>(1.0 - static_cast<double>(percent) * 0.01);
  for (const char* text : kNeckPoints) {
    ZEPString name;
    name.Set(text, 0);
    const int32_t p = outputPoints.pointNames.FindTrimmed(name);
    // p is a position in pointIndices and the entry there is a 1-based row. An unknown name or a
    // row outside the table skips that point without an error.
    if (p < 0 || p >= IndexCount(outputPoints.pointIndices)) continue;
    const int row = IndexAt(outputPoints.pointIndices, p) - 1;
    if (row < 0 || row >= outputPoints.rows) continue;
    outputPoints.SetFloatElement(row, 0, outputPoints.ElementAt(row, 0) * f);
  }
}

// Replaces each mirror pair by its average shape about x = 0. With x = 5 and x = -3 the midpoint
// is 1, so the two become 4 and -4, while y and z take the pair's mean. A pair met again from its
// other side has midpoint 0 and does not change.
void QV3D_HeadRec::Symmetrise() {
  TickProgress(1);
  QV3D_HeadFP& out = outputPoints;
  for (int i = 0; i < IndexCount(out.pointIndices); ++i) {
    const int r = IndexAt(out.pointIndices, i);
    const _mwArray partners = out.MirrorIndices(IndexRow({r}));
    if (IndexCount(partners) == 0) continue;
    const int q = IndexAt(partners, 0);
    if (r < 1 || r > out.rows || q < 1 || q > out.rows) continue;
    // A point that is its own mirror image lies on the symmetry plane, so only its x changes.
    if (q == r) {
      out.SetFloatElement(r - 1, 0, 0.0f);
      continue;
    }
    // A partner row that is not in the index holds no set point, and averaging with it would
    // distort r.
    if (!HoldsRow(out.pointIndices, q)) continue;
    float m[3];
    for (int c = 0; c < 3; ++c) m[c] = (out.ElementAt(r - 1, c) + out.ElementAt(q - 1, c)) / 2;
    // Both x values are read before the writes below, which would otherwise feed a changed value
    // into the second row.
    const float xr = out.ElementAt(r - 1, 0), xq = out.ElementAt(q - 1, 0);
    const float rowR[4] = {xr - m[0], m[1], m[2], 1.0f};
    const float rowQ[4] = {xq - m[0], m[1], m[2], 1.0f};
    for (int c = 0; c < 4 && c < out.cols; ++c) {
      out.SetFloatElement(r - 1, c, rowR[c]);
      out.SetFloatElement(q - 1, c, rowQ[c]);
    }
  }
}

// Rescales x, and y if asked, about the mean of rowsR by an amount that depends on depth relative
// to its first row; z stays as it is. The order of the rows therefore matters.
void QV3D_HeadRec::AdjustDepth(_mwArray rowsR, float factor, bool adjustY) {
  QV3D_HeadFP& out = outputPoints;
  if (rowsR.IsEmpty() || rowsR.rows == 0 || rowsR.cols < 3) RaiseError(ZEP_ERR_FP_MISMATCH);
  double cx = 0, cy = 0;
  for (int i = 0; i < rowsR.rows; ++i) {
    cx += rowsR.ElementAt(i, 0);
    cy += rowsR.ElementAt(i, 1);
  }
  cx /= rowsR.rows;
  cy /= rowsR.rows;
  TickProgress(1);
  const int n = IndexCount(out.pointIndices);
  if (n == 0) return;
  float zMax = -1e30f, zMin = 1e30f;
  for (int i = 0; i < n; ++i) {
    const float z = out.ElementAt(IndexAt(out.pointIndices, i) - 1, 2);
    zMax = std::fmax(zMax, z);
    zMin = std::fmin(zMin, z);
  }
  // k acts as a viewing distance in units of the head's depth. A factor above 1 keeps k - dz
  // positive below while z0 lies within the depth range.
  const float k = (zMax - zMin) * factor;
  // All points at one depth give no scaling to apply.
  if (k == 0.0f) return;
  const double z0 = rowsR.ElementAt(0, 2);
  TickProgress(1);
  for (int i = 0; i < n; ++i) {
    const int row = IndexAt(out.pointIndices, i) - 1;
    const double dz = out.ElementAt(row, 2) - z0;
    const double x = out.ElementAt(row, 0), y = out.ElementAt(row, 1);
    // With depth range 10 and factor 8, k is 80; a point at dz = 8 and 9 units from cx ends 8
    // units away. Points with z above z0 move inwards, those below it outwards.
    out.SetFloatElement(row, 0, static_cast<float>(x - dz * (x - cx) / (k - dz)));
    if (adjustY) out.SetFloatElement(row, 1, static_cast<float>(y - dz * (y - cy) / (k - dz)));
  }
}

void QV3D_HeadRec::ExportResults(QVSG_FPCOORDS& outputLeaf, ZEPPhotoSet& photoSet) {
  TickProgress(1);
  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front != nullptr) ExportView(views[4], *front);
  TickProgress(1);
  if (front != nullptr) ExportCamera(cameras[1], *front);
  TickProgress(1);
  // Profile records are written only when the view set is both profiles; other view sets leave
  // them untouched.
  if ((flags & head_rec_flags::kViewSet) == head_rec_flags::kBothProfiles) {
    ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
    ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile];
    if (right != nullptr) ExportView(views[3], *right);
    if (left != nullptr) ExportView(views[5], *left);
    if (right != nullptr) ExportCamera(cameras[0], *right);
    if (left != nullptr) ExportCamera(cameras[2], *left);
  }
  // The points are gathered in a separate leaf of the same collection type, so outputLeaf keeps
  // its contents until the final copy.
  QVSG_FPCOORDS result;
  result.setCollection(outputLeaf.getCollectionType());
  TickProgress(1);
  for (int i = 0; i < IndexCount(outputPoints.pointIndices); ++i) {
    const int r = IndexAt(outputPoints.pointIndices, i);
    // r is 1-based and must fit both the table and the collection; other points are skipped.
    if (r < 1 || r > outputPoints.rows || r > result.getNumPoints() || outputPoints.cols < 4) continue;
    result.setPointAt(static_cast<uint32_t>(r - 1), outputPoints.ElementAt(r - 1, 0),
                      outputPoints.ElementAt(r - 1, 1), outputPoints.ElementAt(r - 1, 2),
                      outputPoints.ElementAt(r - 1, 3));
  }
  outputLeaf.copy(result);
}
