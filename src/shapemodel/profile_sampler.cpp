/*
 * Turns the image around a contour point into a brightness-normalised profile. A line of positions
 * is laid along the normal, colours are summed over parallel lines shifted along the tangent, and
 * the sums become one grey or three colour channels. Kinds 2 and 3 take differences, which cost
 * one sample at each end, so their line is made one sample longer each way. SamplePointProfile
 * runs the whole chain for one point.
 */
#include "shapemodel/profile_sampler.h"

#include <cmath>

#include "foundation/error_model.h"

// The length counts all channels together, so kinds 1 and 3 divide it by 3. Length 21 gives 10, 3,
// 11 and 4 for kinds 0 to 3.
float ProfileHalfLength(int32_t kind, int32_t length) {
  const double p = length;
  switch (kind) {
    case 0: return static_cast<float>((p - 1.0) / 2.0);
    case 1: return static_cast<float>((p / 3.0 - 1.0) / 2.0);
    case 2: return static_cast<float>((p - 1.0) / 2.0 + 1.0);
    case 3: return static_cast<float>((p / 3.0 - 1.0) / 2.0 + 1.0);
    default: RaiseError(ZEP_ERR_INVALID_STATE);
  }
}

// Positions run from -reach to +reach along the normal, and shift moves the whole line by that
// many tangent steps. Reach 3 with count 7 gives steps of one pixel for a unit normal.
void BuildProfileLine(float px, float py, float nx, float ny, float tx, float ty, float reach,
                      int32_t count, int32_t shift, QVFloatVector& lineX, QVFloatVector& lineY) {
  lineX.Resize(count, false);
  lineY.Resize(count, false);
  if (count <= 0) return;
  const int32_t centre = count / 2;
  const float dx = static_cast<float>(shift) * tx;
  const float dy = static_cast<float>(shift) * ty;
  // Both halves are ramps from the point to an end, so the centre is exact.
  const float step = centre > 0 ? reach / static_cast<float>(centre) : 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i - centre) * step;
    lineX.data[i] = px + t * nx + dx;
    lineY.data[i] = py + t * ny + dy;
  }
}

// Adds 2 * bandHalfWidth + 1 parallel samples without dividing, so the sums grow with the band
// width; NormalisedWindow later removes that factor.
void SampleColourSums(const QV_Bitmap& image, const QVFloatVector& lineX,
                      const QVFloatVector& lineY, float tx, float ty, int32_t bandHalfWidth,
                      bool bilinear, QVFloatVector& red, QVFloatVector& green,
                      QVFloatVector& blue) {
  const int32_t count = lineX.count;
  red.Resize(count, true);
  green.Resize(count, true);
  blue.Resize(count, true);
  const float maxX = static_cast<float>(image.width - 1);
  const float maxY = static_cast<float>(image.height - 1);
  for (int32_t band = -bandHalfWidth; band <= bandHalfWidth; ++band) {
    for (int32_t i = 0; i < count; ++i) {
      float x = lineX.data[i] + static_cast<float>(band) * tx;
      float y = lineY.data[i] + static_cast<float>(band) * ty;
      // The negated test sends NaN to 0 as well as negative values; a plain x < 0 would let NaN
      // through to the pixel lookup.
      if (!(x >= 0.0f)) x = 0.0f;
      if (!(y >= 0.0f)) y = 0.0f;
      if (x > maxX) x = maxX;
      if (y > maxY) y = maxY;
      float r, g, b;
      if (bilinear) {
        const QVPixel p = image.SampleBilinear(x, y);
        r = p.red;
        g = p.green;
        b = p.blue;
      } else {
        // Adding 0.5 rounds to the nearest pixel, and the clamping above keeps the result at or
        // below the last column and row.
        const uint8_t* p = image.PixelAt(static_cast<int32_t>(x + 0.5f),
                                         static_cast<int32_t>(y + 0.5f));
        // The pixel bytes are read as blue, green, red.
        b = p[0];
        g = p[1];
        r = p[2];
      }
      red.data[i] += r;
      green.data[i] += g;
      blue.data[i] += b;
    }
  }
}

// Differences two samples apart, not halved: 1, 4, 9, 16 gives 8, 12. Entry i belongs to input
// sample i + 1, and fewer than three samples give an empty result.
void ProfileDerivative(const QVFloatVector& p, QVFloatVector& out) {
  const int32_t n = p.count > 2 ? p.count - 2 : 0;
  out.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) out.data[i] = p.data[i + 2] - p.data[i];
}

// Returns how many channels were filled. Kinds 0 and 2 write only channels[0], so the caller must
// not read the other two.
int32_t ProfileOfKind(int32_t kind, const QVFloatVector& red, const QVFloatVector& green,
                      const QVFloatVector& blue, QVFloatVector* channels[3]) {
  switch (kind) {
    case 0:
      channels[0]->SetSum(red, green);
      *channels[0] += blue;
      return 1;
    case 1:
      channels[0]->Resize(red.count, false);
      channels[1]->Resize(red.count, false);
      channels[2]->Resize(red.count, false);
      channels[0]->Assign(red);
      channels[1]->Assign(green);
      channels[2]->Assign(blue);
      return 3;
    case 2: {
      QVFloatVector grey;
      grey.SetSum(red, green);
      grey += blue;
      ProfileDerivative(grey, *channels[0]);
      return 1;
    }
    case 3:
      ProfileDerivative(red, *channels[0]);
      ProfileDerivative(green, *channels[1]);
      ProfileDerivative(blue, *channels[2]);
      return 3;
    default:
      RaiseError(ZEP_ERR_INVALID_STATE);
  }
}

// All channels are divided by one common mean, which cancels overall brightness but keeps the
// ratios between colours. The caller must keep start + windowLength within each channel.
void NormalisedWindow(int32_t kind, QVFloatVector* const channels[3], int32_t channelCount,
                      int32_t start, int32_t windowLength, float* out) {
  const bool derivative = kind == 2 || kind == 3;
  float sum = 0.0f;
  for (int32_t ch = 0; ch < channelCount; ++ch) {
    for (int32_t i = 0; i < windowLength; ++i) {
      const float v = channels[ch]->data[start + i];
      out[ch * windowLength + i] = v;
      // Differences of opposite sign would cancel, so derivative kinds are averaged by absolute
      // value.
      sum += derivative ? std::fabs(v) : v;
    }
  }
  const int32_t total = channelCount * windowLength;
  const float mean = total > 0 ? sum / static_cast<float>(total) : 0.0f;
  // A mean below 0.001 in size, or NaN, leaves the raw values in out.
  if (!(std::fabs(mean) >= 1e-3f)) return;
  const float reciprocal = 1.0f / mean;
  for (int32_t i = 0; i < total; ++i) out[i] *= reciprocal;
}

// The normal is the tangent turned by a quarter, (-ty, tx). For kind 3 and length 21 the reach is
// 4, the line has 9 positions, the differences leave 7 per channel, and that matches the window of
// 21 / 3 = 7.
void SamplePointProfile(const QV_Bitmap& image, float px, float py, float tx, float ty,
                        int32_t kind, int32_t length, int32_t bandHalfWidth, bool bilinear,
                        float* out) {
  const float reach = ProfileHalfLength(kind, length);
  QVFloatVector lineX, lineY, red, green, blue, c0, c1, c2;
  BuildProfileLine(px, py, -ty, tx, tx, ty, reach, 2 * static_cast<int32_t>(reach) + 1, 0, lineX,
                   lineY);
  SampleColourSums(image, lineX, lineY, tx, ty, bandHalfWidth, bilinear, red, green, blue);
  QVFloatVector* channels[3] = {&c0, &c1, &c2};
  const int32_t channelCount = ProfileOfKind(kind, red, green, blue, channels);
  NormalisedWindow(kind, channels, channelCount, 0, length / channelCount, out);
}
