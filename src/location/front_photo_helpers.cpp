/*
 * Prepares a photo and its guide points for analysis, changing both together so that each point
 * stays on the same image content. Padding repeats the edge pixels, and each new size is checked
 * before its bitmap is made. PadToFitPoints expects points in the frame of PadPhoto and returns
 * them in that of the photo it leaves behind. The last two functions convert between the separate
 * head and feature sets and the full face shape.
 */
#include "location/front_photo_helpers.h"

#include <cmath>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/image_file_limits.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

// ReadGuidePoints and WriteGuidePoints both pair slot k with tag k, so an array read by one can be
// written by the other.
const uint32_t kFrontGuideTags[9] = {MakeTag("EYR3"), MakeTag("EYL3"), MakeTag("S12 "),
                                     MakeTag("FB  "), MakeTag("FR3 "), MakeTag("FL3 "),
                                     MakeTag("JW22"), MakeTag("JW23"), MakeTag("FT  ")};

namespace {

// Takes 64-bit sizes so that padded sums can be tested before they are narrowed to 32 bits.
void RequireImageSize(int64_t width, int64_t height) {
  if (!ImageSizeAccepted(width, height)) RaiseError(ZEP_ERR_FACE_NOT_FOUND);
}

// Fills out (already sized) from the photo placed at (ox, oy): inside the
// middle range a pixel is the photo's, elsewhere the photo's pixel at the
// clamped column and row. A column j maps to 0 below ox, to W - 1 from
// ox + lastOffset on, else to j - ox; rows alike.
void FillPadded(QV_Bitmap& out, const QV_Bitmap& photo, int32_t ox, int32_t oy, int32_t endX,
                int32_t endY) {
  const int32_t w = photo.width;
  const int32_t h = photo.height;
  for (int32_t i = 0; i < out.height; ++i) {
    // Both ends are clamped, so PixelAt is asked only for rows 0 to h - 1. With h = 100, oy = 25
    // and endY = 123, output row 24 reads row 0, row 122 reads 97 and row 123 reads 99.
    const int32_t row = i < oy ? 0 : (i >= endY ? h - 1 : i - oy);
    for (int32_t j = 0; j < out.width; ++j) {
      const int32_t column = j < ox ? 0 : (j >= endX ? w - 1 : j - ox);
      const uint8_t* p = photo.PixelAt(column, row);
      out.SetPixel(j, i, QVPixel{p[0], p[1], p[2]});
    }
  }
}

struct GuidePoint {
  bool set;
  float x;
  float y;
};

void ReadGuidePoints(const QVSG_FPCOORDS& points, GuidePoint out[9]) {
  for (int k = 0; k < 9; ++k) {
    float z = 0, w = 0;
    out[k].set = points.getPoint(kFrontGuideTags[k], &out[k].x, &out[k].y, &z, &w);
  }
}

// Points that were not set when read are left out, so no new tags appear in the set.
void WriteGuidePoints(QVSG_FPCOORDS& points, const GuidePoint in[9]) {
  for (int k = 0; k < 9; ++k) {
    if (in[k].set) points.setPoint(kFrontGuideTags[k], in[k].x, in[k].y, 0.0f, 1.0f);
  }
}

void RequireCounts(const QVFloatVector& a, const QVFloatVector& b, int32_t n) {
  if (a.count != n || b.count != n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace

void PadPhoto(QV_Bitmap& padded, const QV_Bitmap& photo) {
  const int32_t w = photo.width;
  const int32_t h = photo.height;
  RequireImageSize(w, h);
  // The negative half is cut towards zero and then subtracted, which adds half the side rounded
  // down: 100 becomes 150 and 101 becomes 151.
  const int64_t pw = static_cast<int64_t>(w) - static_cast<int64_t>(-0.5 * w);
  const int64_t ph = static_cast<int64_t>(h) - static_cast<int64_t>(-0.5 * h);
  // The enlarged size needs its own check, since a photo within the limits can exceed them once
  // padded.
  RequireImageSize(pw, ph);
  const PaddedPhotoOrigin o = PaddedOrigin(photo);
  padded.Resize(static_cast<int32_t>(pw), static_cast<int32_t>(ph));
  if (padded.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  // The bounds stop two pixels before the end of the photo area.
  FillPadded(padded, photo, o.x, o.y, o.x + w - 2, o.y + h - 2);
}

// Whole-number division, so a width of 103 gives 25. PadToFitPoints removes the same offset with
// its own formula, and the two must agree.
PaddedPhotoOrigin PaddedOrigin(const QV_Bitmap& photo) {
  return PaddedPhotoOrigin{photo.width / 4, photo.height / 4};
}

// Adds n pixels on all four sides. Unlike PadPhoto, the photo area runs to its full width and
// height, so each of its pixels is kept.
void PadPhotoBy(QV_Bitmap& photo, int32_t n) {
  if (n < 0) RaiseError(ZEP_ERR_INVALID_STATE);
  const int32_t w = photo.width;
  const int32_t h = photo.height;
  RequireImageSize(w, h);
  const int64_t pw = static_cast<int64_t>(w) + 2 * static_cast<int64_t>(n);
  const int64_t ph = static_cast<int64_t>(h) + 2 * static_cast<int64_t>(n);
  RequireImageSize(pw, ph);
  // The photo is the source of each pixel, so the result is built apart and copied over at the
  // end.
  QV_Bitmap padded(static_cast<int32_t>(pw), static_cast<int32_t>(ph));
  if (padded.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  FillPadded(padded, photo, n, n, n + w, n + h);
  photo.CopyFrom(padded);
}

void UpscaleShortSide(QV_Bitmap& photo, QVSG_FPCOORDS& points) {
  GuidePoint guide[9];
  ReadGuidePoints(points, guide);
  const int32_t w = photo.width;
  const int32_t h = photo.height;
  const int32_t m = w < h ? w : h;
  // A photo that is already large enough leaves with its pixels and points unchanged.
  if (m >= kUpscaleShortSide) return;
  RequireImageSize(w, h);
  const float s = static_cast<float>(kUpscaleShortSide) / static_cast<float>(m);
  const double nw = std::trunc(static_cast<double>(static_cast<float>(w) * s));
  const double nh = std::trunc(static_cast<double>(static_cast<float>(h) * s));
  // A narrow photo can have a very long other side after scaling, so the sizes are tested as
  // doubles before the casts. The negated form refuses NaN too.
  if (!(nw <= kImageFileMaxSide && nh <= kImageFileMaxSide)) RaiseError(ZEP_ERR_FACE_NOT_FOUND);
  RequireImageSize(static_cast<int64_t>(nw), static_cast<int64_t>(nh));
  // Output pixels are traced back by the inverse scale: with s = 2, column 5 samples the photo at
  // 2.5, and a guide point at 2.5 moves to 5.
  const float r = 1.0f / s;
  QV_Bitmap scaled(static_cast<int32_t>(nw), static_cast<int32_t>(nh));
  if (scaled.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t i = 0; i < scaled.height; ++i) {
    for (int32_t j = 0; j < scaled.width; ++j) {
      scaled.SetPixel(j, i,
                      photo.SampleBilinear(static_cast<float>(j) * r, static_cast<float>(i) * r));
    }
  }
  photo.CopyFrom(scaled);
  for (GuidePoint& g : guide) {
    g.x *= s;
    g.y *= s;
  }
  WriteGuidePoints(points, guide);
}

void PadToFitPoints(QV_Bitmap& photo, QVSG_FPCOORDS& points) {
  GuidePoint guide[9];
  ReadGuidePoints(points, guide);
  const int32_t w = photo.width;
  const int32_t h = photo.height;
  // The points arrive in padded-photo pixels; taking off a quarter of each side brings them into
  // the photo's own frame.
  const float ox = std::trunc(0.25f * static_cast<float>(w));
  const float oy = std::trunc(0.25f * static_cast<float>(h));
  float overX = 0.0f, overY = 0.0f;
  for (GuidePoint& g : guide) {
    if (!g.set) continue;
    g.x -= ox;
    g.y -= oy;
    // A point that is not a number can never be fitted.
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) RaiseError(ZEP_ERR_FACE_NOT_FOUND);
    // Collects the largest overhang past either edge of each axis. A coordinate of exactly w - 1
    // still fits.
    if (g.x > static_cast<float>(w - 1)) overX = std::fmax(overX, g.x - static_cast<float>(w - 1));
    if (g.x < 0.0f) overX = std::fmax(overX, -g.x);
    if (g.y > static_cast<float>(h - 1)) overY = std::fmax(overY, g.y - static_cast<float>(h - 1));
    if (g.y < 0.0f) overY = std::fmax(overY, -g.y);
  }
  if (overX > 0.0f || overY > 0.0f) {
    // One amount serves all sides. With w = 400, a point at x = 90 becomes -10, so the padding is
    // 10 + 10 = 20 and the point ends at 10 in a photo 440 wide.
    const double over = std::trunc(static_cast<double>(std::fmax(overX, overY))) + 10.0;
    // The padded photo must stay inside the image size limits.
    if (over > kImageFileMaxSide) RaiseError(ZEP_ERR_FACE_NOT_FOUND);
    const int32_t p = static_cast<int32_t>(over);
    RequireImageSize(static_cast<int64_t>(w) + 2 * p, static_cast<int64_t>(h) + 2 * p);
    for (GuidePoint& g : guide) {
      g.x += static_cast<float>(p);
      g.y += static_cast<float>(p);
    }
    PadPhotoBy(photo, p);
  }
  // Needed even without padding, because the points have changed frame. A second call on the same
  // set would take the offset off again.
  WriteGuidePoints(points, guide);
}

void JoinFaceShapes(const QVFloatVector& featureX, const QVFloatVector& featureY,
                    const QVFloatVector& headX, const QVFloatVector& headY, QVFloatVector& outX,
                    QVFloatVector& outY) {
  // The outputs must already have full size, as nothing is resized here. All counts are checked
  // before the first write, so a mismatch leaves them untouched.
  RequireCounts(featureX, featureY, kFeatureSetPoints);
  RequireCounts(headX, headY, kHeadSetPoints);
  RequireCounts(outX, outY, kFullFacePoints);
  for (int32_t i = 0; i < kHeadSetPoints; ++i) {
    outX.data[i] = headX.data[i];
    outY.data[i] = headY.data[i];
  }
  for (int32_t i = 0; i < kFeatureSetPoints; ++i) {
    // The feature points follow the head points: with 89 head points, feature 0 lands at 89.
    outX.data[kHeadSetPoints + i] = featureX.data[i];
    outY.data[kHeadSetPoints + i] = featureY.data[i];
  }
}

// The inverse of JoinFaceShapes, with the same order and the same need for vectors sized
// beforehand.
void SplitFaceShapes(QVFloatVector& featureX, QVFloatVector& featureY, QVFloatVector& headX,
                     QVFloatVector& headY, const QVFloatVector& inX, const QVFloatVector& inY) {
  RequireCounts(featureX, featureY, kFeatureSetPoints);
  RequireCounts(headX, headY, kHeadSetPoints);
  RequireCounts(inX, inY, kFullFacePoints);
  for (int32_t i = 0; i < kHeadSetPoints; ++i) {
    headX.data[i] = inX.data[i];
    headY.data[i] = inY.data[i];
  }
  for (int32_t i = 0; i < kFeatureSetPoints; ++i) {
    featureX.data[i] = inX.data[kHeadSetPoints + i];
    featureY.data[i] = inY.data[kHeadSetPoints + i];
  }
}
