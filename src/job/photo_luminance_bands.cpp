// Band-wise reweighting of a photo's luminance.
#include <algorithm>
#include <cstddef>

#include "foundation/grey_laplacian_pyramid.h"
#include "job/photo_info.h"

namespace {

// RGB to YUV, rows Y, U, V applied to (R, G, B).
const float kRgbToYuv[3][3] = {
    {0.299f, 0.587f, 0.114f},
    {-0.147f, -0.289f, 0.436f},
    {0.615f, -0.515f, -0.1f},
};

// A row of kRgbToYuv applied to (r, g, b) bytes: the products in double,
// summed from the left, rounded to float. The products of every byte value
// are made once.
struct RowProducts {
  explicit RowProducts(const float (&row)[3]) {
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) byValue[c][v] = row[c] * static_cast<double>(v);
    }
  }
  float operator()(int r, int g, int b) const {
    return static_cast<float>(byValue[0][r] + byValue[1][g] + byValue[2][b]);
  }
  double byValue[3][256];
};

uint8_t ClampByte(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

void ZEPPhotoInfo::ReweightLuminanceBands(float strength) {
  if (photo.data == nullptr) return;
  QV_MATRIX toYuv(3, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) toYuv(i, j) = kRgbToYuv[i][j];
  }
  QV_MATRIX toRgb;
  toRgb.Invert(toYuv);

  // The luminance as an 8-bit image and its band-pass pyramid.
  QV_AlphaBitmap luminance(photo.width, photo.height);
  if (luminance.data == nullptr) return;
  const RowProducts toY(kRgbToYuv[0]);
  for (int32_t y = 0; y < photo.height; ++y) {
    uint8_t* row = luminance.Row(y);
    const uint8_t* p = photo.data + static_cast<size_t>(y) * static_cast<size_t>(photo.width) * 3;
    for (int32_t x = 0; x < photo.width; ++x, p += 3) {
      const float lum = toY(p[2], p[1], p[0]);
      row[x] = static_cast<uint8_t>(std::min(lum, 255.0f));
    }
  }
  QV_GreyLaplacianPyramid pyramid;
  pyramid.SetSource(luminance);
  pyramid.SetMaxLevels(8);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.Build();
  pyramid.ReleaseSourceLevels();

  // Gains by level; a small photo has fewer levels, and only those it has
  // are scaled.
  const float s = 1.0f - strength;
  const float gains[7] = {1.7f - 0.5f * s, 1.7f - 0.5f * s, 1.7f - 0.5f * s, 1.4f - 0.3f * s,
                          0.5f * s + 0.5f, 0.7f * s + 0.3f, 0.8f * s + 0.2f};
  for (int32_t level = 6; level >= 0; --level) {
    if (level < pyramid.GetLevelCount()) pyramid.ScaleLevel(level, gains[level]);
  }
  pyramid.Collapse();

  // New luminance, the pixel's own chrominance, back to RGB.
  double back[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) back[i][j] = static_cast<double>(toRgb(i, j));
  }
  const RowProducts toU(kRgbToYuv[1]);
  const RowProducts toV(kRgbToYuv[2]);
  // back[i][0] lum for every luminance byte, as the sum below forms it.
  double lumPart[3][256];
  for (int i = 0; i < 3; ++i) {
    for (int l = 0; l < 256; ++l) lumPart[i][l] = back[i][0] * l;
  }
  const int16_t* collapsed = pyramid.levelData + pyramid.levelOffsets[0];
  const int32_t stride = pyramid.levelWidths[0];
  for (int32_t y = 0; y < photo.height; ++y) {
    uint8_t* p = photo.data + static_cast<size_t>(y) * static_cast<size_t>(photo.width) * 3;
    const int16_t* lumRow = collapsed + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < photo.width; ++x, p += 3) {
      int32_t lum = lumRow[x];
      if (lum < 1) lum = 0;
      if (lum > 254) lum = 255;
      const double u = toU(p[2], p[1], p[0]);
      const double v = toV(p[2], p[1], p[0]);
      double rgb[3];
      for (int i = 0; i < 3; ++i) rgb[i] = lumPart[i][lum] + back[i][1] * u + back[i][2] * v;
      p[2] = ClampByte(rgb[0]);
      p[1] = ClampByte(rgb[1]);
      p[0] = ClampByte(rgb[2]);
    }
  }
}
