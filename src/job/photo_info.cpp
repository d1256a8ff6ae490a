/*
 * Builds, mirrors and projects photo records, and keeps the ten slots that own them. The point
 * conversions share one pattern: the destination becomes a copy of the source, then its set points
 * are rewritten by index. MirrorFrom depends on its own order, because the new view kind picks the
 * curve tables and the mirrored photo's width gives the pixel pivot. ProjectPoint takes a head
 * point through cameraMatrix, the photo's unit scale and, once PrepareForTexturing has set
 * warpEnabled, the texture warp.
 */
#include "job/photo_info.h"

#include "foundation/error_model.h"
#include "job/each_set_point.h"
#include "job/spline_knowledge.h"

namespace {

// Row of cameraMatrix times (x, y, z, 1), summed in double.
float CameraRow(const QV_MATRIX& camera, int row, float x, float y, float z) {
  // A product of two floats fits a double exactly, so rounding enters only in the additions and in
  // the final cast.
  const double sum = static_cast<double>(camera(row, 0)) * x + static_cast<double>(camera(row, 1)) * y +
                     static_cast<double>(camera(row, 2)) * z + static_cast<double>(camera(row, 3));
  return static_cast<float>(sum);
}

// dst := a copy of src with x and y of every set point replaced by what
// (photo.*convert)(x, y, ...) gives; z and w kept.
void ConvertXY(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src, const QV_Bitmap& photo,
               void (QV_Bitmap::*convert)(float, float, float*, float*) const) {
  // The copy comes first so that index i of src names the same point in dst; a point that is not
  // set in src is never visited.
  dst.copy(src);
  ForEachSetPoint(src, [&](int32_t i, float x, float y, float z, float w) {
    float cx;
    float cy;
    (photo.*convert)(x, y, &cx, &cy);
    dst.setPointAt(i, cx, cy, z, w);
  });
}

// dst := src with its columns in reverse order.
void MirrorColumns(QV_Bitmap& dst, const QV_Bitmap& src) {
  dst.Resize(src.width, src.height);
  if (dst.data == nullptr) return;
  for (int32_t y = 0; y < src.height; ++y) {
    for (int32_t x = 0; x < src.width; ++x) {
      // With a width of 4, column 0 takes column 3 and column 1 takes column 2.
      const uint8_t* s = src.PixelAt(src.width - 1 - x, y);
      uint8_t* d = dst.data + (static_cast<size_t>(y) * static_cast<size_t>(dst.width) +
                               static_cast<size_t>(x)) * 3;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void MirrorColumns(QV_AlphaBitmap& dst, const QV_AlphaBitmap& src) {
  dst.Resize(src.width, src.height);
  if (dst.data == nullptr) return;
  for (int32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = dst.Row(y);
    for (int32_t x = 0; x < src.width; ++x) d[x] = s[src.width - 1 - x];
  }
}

// The set := source's set under the mirror ids, with x := pivot - x of every
// set point, and the curves of the view rebuilt.
void MirrorPointSet(QVSG_FPCOORDS& set, const QVSG_FPCOORDS& source, float pivot, uint8_t view) {
  // The ids are exchanged first, x is flipped next, and the curves come last because they store
  // coordinates, not ids. The view must be that of the mirrored record, so a mirrored left profile
  // uses the right profile's table.
  set.copyMirrored(source);
  ForEachSetPoint(set, [&](int32_t i, float x, float y, float z, float w) {
    set.setPointAt(i, pivot - x, y, z, w);
  });
  ZEPSplineKnowledge splines;
  if (view == kViewFront) splines.BuildFrontSplines(set);
  if (view == kViewLeftProfile) splines.BuildLeftSplines(set);
  if (view == kViewRightProfile) splines.BuildRightSplines(set);
}

}  // namespace

ZEPPhotoInfo::ZEPPhotoInfo() {
  scaleMatrix.Resize(3, 4, true);
  poseMatrix.Resize(4, 4, true);
  cameraMatrix.Resize(3, 4, true);
  textureWarp = new QV_RADIALBASIS();
  hairSample.Resize(1, 1);
  // A matrix without its expected row count is taken as a failed allocation, as is a null warp or
  // sample.
  if (scaleMatrix.Rows() != 3 || poseMatrix.Rows() != 4 || cameraMatrix.Rows() != 3 ||
      textureWarp == nullptr || hairSample.data == nullptr) {
    delete textureWarp;  // the destructor does not run for a throwing constructor
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  hairSample.Fill(0);
}

ZEPPhotoInfo::~ZEPPhotoInfo() { delete textureWarp; }

void ZEPPhotoInfo::MirrorFrom(const ZEPPhotoInfo& source) {
  // This precedes the MirrorPointSet calls, which receive the new viewKind.
  if (source.viewKind == kViewFront) viewKind = kViewFront;
  if (source.viewKind == kViewLeftProfile) viewKind = kViewRightProfile;
  if (source.viewKind == kViewRightProfile) viewKind = kViewLeftProfile;

  if (source.photo.data != nullptr) {
    MirrorColumns(photo, source.photo);
    if (source.mask.data != nullptr) MirrorColumns(mask, source.mask);
  }
  // Read after the photo is mirrored, since photo.width is the record's own. A 640-pixel row gives
  // 639, so x = 0 becomes 639; unit coordinates use 1 instead.
  const float pixelPivot = static_cast<float>(photo.width - 1);
  MirrorPointSet(guidePoints, source.guidePoints, 1.0f, viewKind);
  MirrorPointSet(fundPoints, source.fundPoints, pixelPivot, viewKind);
  MirrorPointSet(analysisPointsUnit, source.analysisPointsUnit, 1.0f, viewKind);
  MirrorPointSet(analysisPoints, source.analysisPoints, pixelPivot, viewKind);

  for (int i = 0; i < kColourValues; ++i) colourValues[i] = source.colourValues[i];
  if (source.hairSample.data != nullptr) MirrorColumns(hairSample, source.hairSample);
}

void ZEPPhotoInfo::PixelFPsToUnit(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src) const {
  ConvertXY(dst, src, photo, &QV_Bitmap::PixelToUnit);
}

void ZEPPhotoInfo::UnitFPsToPixel(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src) const {
  ConvertXY(dst, src, photo, &QV_Bitmap::UnitToPixel);
}

void ZEPPhotoInfo::ProjectFPs(QVSG_FPCOORDS& dst, const QVSG_FPCOORDS& src3D) const {
  dst.copy(src3D);
  ForEachSetPoint(src3D, [&](int32_t i, float x, float y, float z, float) {
    dst.setPointAt(i, CameraRow(cameraMatrix, 0, x, y, z), CameraRow(cameraMatrix, 1, x, y, z),
                   0.0f, CameraRow(cameraMatrix, 2, x, y, z));
  });
}

void ZEPPhotoInfo::ProjectPoint(float x, float y, float z, float* u, float* v, float* w) const {
  const float px = CameraRow(cameraMatrix, 0, x, y, z);
  const float py = CameraRow(cameraMatrix, 1, x, y, z);
  // The warp works in unit coordinates, so the pixel position is converted before it is mapped.
  photo.PixelToUnit(px, py, u, v);
  if (warpEnabled != 0 && textureWarp != nullptr) {
    float mappedZ;
    textureWarp->MapPoint(*u, *v, 0.0f, u, v, &mappedZ);
  }
  *w = 0.0f;
}

void ZEPPhotoInfo::MovePointToward(QVSG_FPCOORDS& set, float cx, float cy, uint32_t pointId,
                                   float t) const {
  float x;
  float y;
  float z;
  float w;
  if (!set.getPoint(pointId, &x, &y, &z, &w)) return;
  // With x = 0.2, cx = 0.6 and t = 0.25 the new x is 0.3; t = 0 leaves the point in place.
  set.setPoint(pointId, x + (cx - x) * t, y + (cy - y) * t, z, w);
}

void ZEPPhotoInfo::PrepareForTexturing() {
  warpEnabled = 1;
  AdjustTextureFPs(texturePoints);
}

ZEPPhotoSet::~ZEPPhotoSet() {
  for (ZEPPhotoInfo*& record : slots_) {
    delete record;
    record = nullptr;
  }
}

ZEPPhotoInfo* ZEPPhotoSet::operator[](int slot) const {
  return (slot >= 0 && slot < kSlots) ? slots_[slot] : nullptr;
}

void ZEPPhotoSet::Replace(int slot, ZEPPhotoInfo* record) {
  if (slot < 0 || slot >= kSlots) {
    // Ownership passes to the set even when the slot is out of range, so the record is deleted and
    // the caller must not use it again.
    delete record;
    return;
  }
  // Storing the record a slot already holds must not delete it.
  if (slots_[slot] != record) delete slots_[slot];
  slots_[slot] = record;
}

ZEPPhotoInfo* ZEPPhotoSet::Take(int slot) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  ZEPPhotoInfo* record = slots_[slot];
  // Clearing the slot keeps the destructor from deleting a record the caller now owns.
  slots_[slot] = nullptr;
  return record;
}

void ZEPPhotoSet::SwapSlots(int a, int b) {
  if (a < 0 || a >= kSlots || b < 0 || b >= kSlots) return;
  ZEPPhotoInfo* record = slots_[a];
  slots_[a] = slots_[b];
  slots_[b] = record;
}
