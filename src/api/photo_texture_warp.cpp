// The texture warp of a photo record: from the positions where the
// reconstructed head points project into the photo to the texture points,
// in unit coordinates.
#include "api/photo_info.h"
#include "scenegraph/tag.h"

namespace {

// One row (x, y, 0) for every set point of the set, in index order, and
// room for `extraRows` more.
void PointRows(const QVSG_FPCOORDS& set, int extraRows, QV_MATRIX& rows) {
  const int32_t count = set.getNumPoints();
  rows.Resize(set.countSetPoints() + extraRows, 3, true);
  int row = 0;
  for (int32_t i = 0; i < count; ++i) {
    float x;
    float y;
    float z;
    float w;
    if (!set.getPointAt(i, &x, &y, &z, &w)) continue;
    rows(row, 0) = x;
    rows(row, 1) = y;
    ++row;
  }
}

// The two pairs beside the ear of a profile, from the set's own ear points:
// 0.02 behind "EA.4" at the height between "EA.4" and "EA.5" and between
// "EA.3" and "EA.4". False when one of the three points is not set.
bool EarRows(const QVSG_FPCOORDS& set, bool left, QV_MATRIX& rows) {
  float x3, y3, x4, y4, x5, y5, z, w;
  const bool have = set.getPoint(left ? MakeTag("EAL3") : MakeTag("EAR3"), &x3, &y3, &z, &w) &&
                    set.getPoint(left ? MakeTag("EAL4") : MakeTag("EAR4"), &x4, &y4, &z, &w) &&
                    set.getPoint(left ? MakeTag("EAL5") : MakeTag("EAR5"), &x5, &y5, &z, &w);
  if (!have) return false;
  const float x = static_cast<float>(left ? x4 + 0.02 : x4 - 0.02);
  const int first = rows.Rows() - 2;
  rows(first, 0) = x;
  rows(first, 1) = (y4 + y5) / 2.0f;
  rows(first + 1, 0) = x;
  rows(first + 1, 1) = (y3 + y4) / 2.0f;
  return true;
}

}  // namespace

void ZEPPhotoInfo::FitFrontWarp() {
  UnitFPsToPixel(texturePointsPixels, texturePoints);
  QVSG_FPCOORDS target;
  QVSG_FPCOORDS source;
  target.intersect(texturePoints, reconProjection);
  source.intersect(reconProjection, texturePoints);
  QV_MATRIX sourceRows;
  QV_MATRIX targetRows;
  PointRows(source, 0, sourceRows);
  PointRows(target, 0, targetRows);
  if (textureWarp != nullptr) textureWarp->Fit(sourceRows, targetRows);
}

void ZEPPhotoInfo::FitSideWarp() {
  UnitFPsToPixel(texturePointsPixels, texturePoints);
  QVSG_FPCOORDS target;
  QVSG_FPCOORDS source;
  target.intersect(texturePoints, reconProjection);
  source.intersect(reconProjection, texturePoints);
  // Both sets hold the same ids, so the ear pairs exist in both or in none.
  const bool left = viewKind == kViewLeftProfile;
  QV_MATRIX sourceRows;
  QV_MATRIX targetRows;
  PointRows(source, 2, sourceRows);
  PointRows(target, 2, targetRows);
  if (!EarRows(source, left, sourceRows) || !EarRows(target, left, targetRows)) {
    PointRows(source, 0, sourceRows);
    PointRows(target, 0, targetRows);
  }
  if (textureWarp != nullptr) textureWarp->Fit(sourceRows, targetRows);
}
