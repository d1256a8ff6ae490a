// The two-point normalised frame of a side photo: the frame record, the
// resampling of the photo into the frame, point transforms both ways and the
// warp of a frame label mask back to photo geometry.
#include <cmath>
#include <initializer_list>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"

namespace {

// Bounds each margin before the margins are added, so left + right + 1 stays far inside int32, and
// then bounds the finished side as well.
constexpr int32_t kMaxFrameSide = 65536;
constexpr int32_t kMaxMaskLevel = 30;
// Beyond this a truncation to int would not be defined.
constexpr float kIntRange = 1073741824.0f;  // 2^30

struct FrameRecord {
  float scale;
  float angle;
  float centreX;
  float centreY;
};

// Builds the frame from two photo points: the origin is their midpoint, and scale is photo pixels
// per frame pixel. Points 200 apart with a target of 100 give scale 2.
FrameRecord FrameFromPoints(float ax, float ay, float bx, float by, float target) {
  const float dx = bx - ax;
  const float dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  FrameRecord r;
  r.centreX = ax + dx * 0.5f;
  r.centreY = ay + dy * 0.5f;
  // dx goes first, where atan2 conventionally takes y, so the angle is measured from the image's y
  // axis: a second point straight below the first gives 0, and the line between the points becomes
  // vertical in the frame.
  r.angle = qvmath::Atan2(dx, dy);
  r.scale = length / target;
  // The comparisons are written negated so that a NaN fails them as well; coincident points fail
  // on length.
  if (!(length > 0.0f) || !(target > 0.0f) || !std::isfinite(r.scale) || !(r.scale > 0.0f) ||
      !std::isfinite(r.centreX) || !std::isfinite(r.centreY)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }
  return r;
}

// The pixel a destination position copies when it does not lie strictly
// inside the source: the nearest pixel one inside the border. False for a
// position that fits no case (not a number).
bool BorderPixel(float x, float y, int32_t w, int32_t h, int32_t* px, int32_t* py) {
  // For a source 100 wide, position (-3.2, 40.7) copies pixel (1, 40): the coordinate outside
  // moves to one pixel inside the border, the other is truncated. When both are outside, a pixel
  // diagonal to the corner is taken.
  const float right = static_cast<float>(w - 1);
  const float bottom = static_cast<float>(h - 1);
  const bool insideX = x > 0.0f && x < right;
  const bool insideY = y > 0.0f && y < bottom;
  if (x <= 0.0f && insideY) {
    *px = 1;
    *py = static_cast<int32_t>(y);
  } else if (x >= right && insideY) {
    *px = w - 2;
    *py = static_cast<int32_t>(y);
  } else if (y <= 0.0f && insideX) {
    *px = static_cast<int32_t>(x);
    *py = 1;
  } else if (y >= bottom && insideX) {
    *px = static_cast<int32_t>(x);
    *py = h - 2;
  } else if (x <= 0.0f && y <= 0.0f) {
    *px = 1;
    *py = 1;
  } else if (x <= 0.0f && y >= bottom) {
    *px = 1;
    *py = h - 2;
  } else if (x >= right && y <= 0.0f) {
    *px = w - 2;
    *py = 1;
  } else if (x >= right && y >= bottom) {
    *px = w - 2;
    *py = h - 2;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Stores the frame that PhotoToNormalised, NormalisedToPhoto and WarpMaskToPhoto read, so it must
// run before them. The four unnamed integers have no effect.
void ZEPColourModelFitter::SetNormalisation(float ax, float ay, float bx, float by, float target,
                                            int32_t, int32_t, int32_t, int32_t) {
  const FrameRecord r = FrameFromPoints(ax, ay, bx, by, target);
  normScale = r.scale;
  normAngle = r.angle;
  normCentreX = r.centreX;
  normCentreY = r.centreY;
}

void ZEPColourModelFitter::NormaliseImage(QV_Bitmap& dst, const QV_Bitmap& src, float ax, float ay,
                                          float bx, float by, int32_t, float target, int32_t left,
                                          int32_t right, int32_t top, int32_t bottom) {
  const FrameRecord r = FrameFromPoints(ax, ay, bx, by, target);
  for (int32_t margin : {left, right, top, bottom}) {
    if (margin < 0 || margin >= kMaxFrameSide) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // The extra one is the column of the origin itself: left 50 and right 49 give 100 columns with
  // the origin in column 50.
  const int32_t width = left + right + 1;
  const int32_t height = top + bottom + 1;
  if (width > kMaxFrameSide || height > kMaxFrameSide) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // The members take the same frame as this image, so later point transforms agree with it when
  // given left and top as their offsets.
  SetNormalisation(ax, ay, bx, by, target, 0, 0, 0, 0);
  dst.Resize(width, height);
  if (dst.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  const float c = qvmath::Cos(r.angle);
  const float s = qvmath::Sin(r.angle);
  const float k = r.scale;
  const float right1 = static_cast<float>(src.width - 1);
  const float bottom1 = static_cast<float>(src.height - 1);
  // The loops run over the destination and look back into the photo, so each frame pixel gets
  // exactly one value and no holes appear, whatever the scale.
  for (int32_t i = 0; i < dst.height; ++i) {
    const float v = static_cast<float>(i - top);
    for (int32_t j = 0; j < dst.width; ++j) {
      const float u = static_cast<float>(j - left);
      // With angle 0, scale 2, centreX 300 and left 50, column 60 has u = 10 and reads photo x =
      // 320.
      const float x = r.centreX + k * (c * u + s * v);
      const float y = r.centreY + k * (-s * u + c * v);
      // Stays black when BorderPixel refuses the position.
      QVPixel pixel{0, 0, 0};
      int32_t px = 0, py = 0;
      // The strict upper bounds leave a neighbour to the right and below inside the photo for the
      // interpolation.
      if (x > 0.0f && x < right1 && y > 0.0f && y < bottom1) {
        pixel = src.SampleBilinear(x, y);
      } else if (BorderPixel(x, y, src.width, src.height, &px, &py)) {
        const uint8_t* p = src.PixelAt(px, py);
        pixel.blue = p[0];
        pixel.green = p[1];
        pixel.red = p[2];
      }
      dst.SetPixel(j, i, pixel);
    }
  }
}

// Shifts to the centre, rotates and divides by the scale, the exact inverse order of
// NormalisedToPhoto. The arrays hold x, y pairs and count is in points, not floats. Both
// coordinates of a point are read before either is written, so src and dst may be the same array.
void ZEPColourModelFitter::PhotoToNormalised(const float* src, float* dst, int32_t count,
                                             int32_t offsetX, int32_t offsetY) const {
  const float c = qvmath::Cos(normAngle);
  const float s = qvmath::Sin(normAngle);
  for (int32_t i = 0; i < count; ++i) {
    const float dx = src[2 * i] - normCentreX;
    const float dy = src[2 * i + 1] - normCentreY;
    const float u = (c * dx - s * dy) / normScale;
    const float v = (s * dx + c * dy) / normScale;
    dst[2 * i] = u + static_cast<float>(offsetX);
    dst[2 * i + 1] = v + static_cast<float>(offsetY);
  }
}

// Undoes PhotoToNormalised when given the same offsets: they are subtracted first, then the point
// is rotated back, scaled and moved to the centre.
void ZEPColourModelFitter::NormalisedToPhoto(const float* src, float* dst, int32_t count,
                                             int32_t offsetX, int32_t offsetY) const {
  const float c = qvmath::Cos(normAngle);
  const float s = qvmath::Sin(normAngle);
  for (int32_t i = 0; i < count; ++i) {
    const float u = src[2 * i] - static_cast<float>(offsetX);
    const float v = src[2 * i + 1] - static_cast<float>(offsetY);
    dst[2 * i] = normCentreX + normScale * (c * u + s * v);
    dst[2 * i + 1] = normCentreY + normScale * (-s * u + c * v);
  }
}

// Walks the photo and looks up the frame mask for each pixel. Labels are picked, not interpolated,
// since a blend of two codes would be another code.
void ZEPColourModelFitter::WarpMaskToPhoto(const QV_AlphaBitmap& mask, QV_AlphaBitmap& out,
                                           const QV_Bitmap& photo, int32_t offsetX, int32_t offsetY,
                                           int32_t level) const {
  if (level < 0 || level > kMaxMaskLevel) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // Refuses a frame that has no usable scale, and a centre too large for the integer conversions
  // below.
  if (!(normScale > 0.0f) || !std::isfinite(normScale) || !(std::fabs(normCentreX) < kIntRange) ||
      !(std::fabs(normCentreY) < kIntRange)) {
    RaiseError(ZEP_ERR_DEGENERATE);
  }
  out.Resize(photo.width, photo.height);
  if (out.ByteCount() > 0 && out.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  out.Fill(0);
  const float f = static_cast<float>(int64_t{1} << level);
  // Photo pixels per mask pixel: scale 2 at level 1 gives 4, so 40 photo pixels span 10 mask
  // pixels.
  const float kf = normScale * f;
  const float c = qvmath::Cos(normAngle);
  const float s = qvmath::Sin(normAngle);
  // The origin is the truncated centre less one: centre 300.7 gives 299, and photo column 300 then
  // has dx = 1.
  const int32_t originX = static_cast<int32_t>(normCentreX) - 1;
  const int32_t originY = static_cast<int32_t>(normCentreY) - 1;
  // Offsets are given at level 0 and reduced to the mask's level: 100 becomes 50 at level 1.
  const float shiftX = static_cast<float>(offsetX) / f;
  const float shiftY = static_cast<float>(offsetY) / f;
  const float lastU = static_cast<float>(mask.width - 1);
  const float lastV = static_cast<float>(mask.height - 1);
  for (int32_t i = 0; i < out.height; ++i) {
    uint8_t* row = out.Row(i);
    // Widened before the subtraction, since a row number less a negative origin could exceed
    // int32.
    const float dy = static_cast<float>(static_cast<int64_t>(i) - originY);
    for (int32_t j = 0; j < out.width; ++j) {
      const float dx = static_cast<float>(static_cast<int64_t>(j) - originX);
      const float u = (c * dx - s * dy) / kf + shiftX;
      const float v = (s * dx + c * dy) / kf + shiftY;
      // Pixels that fall outside the mask get 13, the code for no chromaticity match, so no pixel
      // keeps the 0 of the fill.
      uint8_t value = 13;
      if (u > 0.0f && u < lastU && v > 0.0f && v < lastV) {
        value = mask.Row(static_cast<int32_t>(v))[static_cast<int32_t>(u)];
      }
      row[j] = value;
    }
  }
}
