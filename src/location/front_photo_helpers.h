// Photo helpers of the front analyses: padding, upscaling, re-padding a
// photo to fit points found on its padded copy, and the joining and
// splitting of the two front point sets (the 89-point head set and the
// 101-point feature set) into the 190-point full face shape.
//
// Every helper that makes a new image refuses one that breaks the image
// size limits (ImageSizeAccepted) with internal code 40
// (ZEP_ERR_FACE_NOT_FOUND): a stray point or a very thin photo must not
// make the analysis allocate gigabytes.
#pragma once

#include <cstdint>

class QV_Bitmap;
class QVFloatVector;
class QVSG_FPCOORDS;

constexpr int32_t kHeadSetPoints = 89;
constexpr int32_t kFeatureSetPoints = 101;
constexpr int32_t kFullFacePoints = kHeadSetPoints + kFeatureSetPoints;
constexpr int32_t kUpscaleShortSide = 300;

// The nine front guide points in the helpers' order.
extern const uint32_t kFrontGuideTags[9];

// padded := the photo enlarged by a quarter of its size on each side
// (W + floor(W / 2) by H + floor(H / 2), the photo at (trunc(W / 4),
// trunc(H / 4))), the border repeating the photo's edge pixels; the last
// two columns and rows of the photo area repeat its last column and row.
void PadPhoto(QV_Bitmap& padded, const QV_Bitmap& photo);

// Where PadPhoto puts a photo of width x height pixels in its padded copy:
// (trunc(W / 4), trunc(H / 4)).
struct PaddedPhotoOrigin {
  int32_t x;
  int32_t y;
};
PaddedPhotoOrigin PaddedOrigin(const QV_Bitmap& photo);

// The photo enlarged by n pixels on each side, the border repeating the
// edge pixels exactly.
void PadPhotoBy(QV_Bitmap& photo, int32_t n);

// A photo whose shorter side is under 300 pixels is enlarged to 300
// (bilinear) and the set guide points among the nine are scaled with it.
void UpscaleShortSide(QV_Bitmap& photo, QVSG_FPCOORDS& points);

// The set guide points among the nine move from the coordinates of the
// PadPhoto copy back into the photo's; when one falls outside the photo
// the photo is padded by trunc(largest overshoot) + 10 and the points move
// with it. Points are written with z = 0 and w = 1.
void PadToFitPoints(QV_Bitmap& photo, QVSG_FPCOORDS& points);

// out := head set then feature set; the inverse. Vectors of other counts
// than 89, 101 and 190 raise ZEP_ERR_SIZE_MISMATCH.
void JoinFaceShapes(const QVFloatVector& featureX, const QVFloatVector& featureY,
                    const QVFloatVector& headX, const QVFloatVector& headY, QVFloatVector& outX,
                    QVFloatVector& outY);
void SplitFaceShapes(QVFloatVector& featureX, QVFloatVector& featureY, QVFloatVector& headX,
                     QVFloatVector& headY, const QVFloatVector& inX, const QVFloatVector& inY);
