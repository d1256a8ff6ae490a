// The texture warp of a photo record: from the positions where the
// reconstructed head points project into the photo to the texture points,
// in unit coordinates.
#include "job/each_set_point.h"
#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

// One row (x, y, 0) for every set point of the set, in index order, and
// room for `extraRows` more.
void PointRows(const QVSG_FPCOORDS& set, int extraRows, QV_MATRIX& rows) {
  rows.Resize(set.countSetPoints() + extraRows, 3, true);
  int row = 0;
  ForEachSetPoint(set, [&](int32_t, float x, float y, float, float) {
    rows(row, 0) = x;
    rows(row, 1) = y;
    ++row;
  });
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

// What every warp fit starts with: the texture points in pixels refreshed,
// and the pairs of the warp, the reconstruction's projections (source) and
// the texture points (target) of the ids set in both.
void WarpPairs(ZEPPhotoInfo& info, QVSG_FPCOORDS& source, QVSG_FPCOORDS& target) {
  info.UnitFPsToPixel(info.texturePointsPixels, info.texturePoints);
  target.intersect(info.texturePoints, info.reconProjection);
  source.intersect(info.reconProjection, info.texturePoints);
}

}  // namespace

void ZEPPhotoInfo::FitFrontWarp() {
  QVSG_FPCOORDS target;
  QVSG_FPCOORDS source;
  WarpPairs(*this, source, target);
  QV_MATRIX sourceRows;
  QV_MATRIX targetRows;
  PointRows(source, 0, sourceRows);
  PointRows(target, 0, targetRows);
  if (textureWarp != nullptr) textureWarp->Fit(sourceRows, targetRows);
}

void ZEPPhotoInfo::FitSideWarp() {
  QVSG_FPCOORDS target;
  QVSG_FPCOORDS source;
  WarpPairs(*this, source, target);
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
