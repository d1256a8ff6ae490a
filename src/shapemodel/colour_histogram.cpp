// The polar hue/saturation histogram of given rectangles of an image and
// the test whether a colour is frequent in it.
#include <algorithm>
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/shape_model_search.h"

// Turns hue into an angle and saturation into a distance from the middle of the square, so greys
// fall on the centre cell. With histogramCentre 60 the radius is 50, and hue 0 at saturation 1
// lands in column 110, row 60.
void ZEPShapeModelSearch::HistogramCell(uint8_t red, uint8_t green, uint8_t blue, float* saturation,
                                        int32_t* row, int32_t* column) const {
  float h = 0.0f, s = 0.0f, v = 0.0f;
  RgbToHsv(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
           static_cast<float>(blue / 255.0), &h, &s, &v);
  const float a = 2.0f * colourPi * h;
  // The margin of 10 keeps even full saturation off the border of the square.
  const float radius = static_cast<float>(histogramCentre - 10);
  const float centre = static_cast<float>(histogramCentre);
  *saturation = s;
  *column = static_cast<int32_t>(centre + radius * s * qvmath::Cos(a));
  *row = static_cast<int32_t>(centre + radius * s * qvmath::Sin(a));
}

void ZEPShapeModelSearch::BuildColourHistogram(const QV_Bitmap& image, const QVFloatVector& left,
                                               const QVFloatVector& top,
                                               const QVFloatVector& width,
                                               const QVFloatVector& height) {
  const int32_t side = 2 * histogramCentre;
  const int32_t rectangles = top.count;
  // The top vector sets the number of rectangles; the others may be longer.
  if (left.count < rectangles || width.count < rectangles || height.count < rectangles) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  colourHistogram.Resize(side, side, 1, 1, 1, 1);
  float* bins = colourHistogram.Data();
  std::fill_n(bins, colourHistogram.Total(), 0.0f);
  int32_t count = 0;
  float peak = 0.0f;
  for (int32_t k = 0; k < rectangles; ++k) {
    // The rectangle, clipped to the image.
    const int64_t x0 = int64_t{TruncatedCoordinate(left.data[k])};
    const int64_t y0 = int64_t{TruncatedCoordinate(top.data[k])};
    // The end is computed from the unclipped start, in 64 bits so that the sum cannot overflow:
    // left -5 and width 20 cover columns 0 to 14.
    const int64_t x1 = std::min<int64_t>(x0 + TruncatedCoordinate(width.data[k]), image.width);
    const int64_t y1 = std::min<int64_t>(y0 + TruncatedCoordinate(height.data[k]), image.height);
    for (int64_t y = std::max<int64_t>(y0, 0); y < y1; ++y) {
      for (int64_t x = std::max<int64_t>(x0, 0); x < x1; ++x) {
        const uint8_t* p = image.PixelAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
        float s = 0.0f;
        int32_t row = 0, column = 0;
        HistogramCell(p[2], p[1], p[0], &s, &row, &column);
        // Pure greys and fully saturated pixels are not counted. A pixel in two overlapping
        // rectangles counts twice.
        if (!(s > 0.0f && s < 1.0f)) continue;
        float& bin = bins[row * side + column];
        bin += 1.0f;
        ++count;
        peak = std::max(peak, bin);
      }
    }
  }
  histogramPixelCount = count;
  // The peak stays a raw pixel count, whereas the bins become fractions of the total below.
  histogramPeak = peak;
  if (count > 0) {
    const float total = static_cast<float>(count);
    for (int32_t i = 0; i < colourHistogram.Total(); ++i) bins[i] /= total;
  }
}

bool ZEPShapeModelSearch::MatchesColourHistogram(int32_t pixel) const {
  // Nothing counted (or never built): no colour is frequent.
  if (histogramPixelCount <= 0 || colourHistogram.Total() != 4 * histogramCentre * histogramCentre) {
    return false;
  }
  // The pixel is packed with blue in the lowest byte, then green, then red.
  const uint8_t blue = static_cast<uint8_t>(pixel & 0xff);
  const uint8_t green = static_cast<uint8_t>((pixel >> 8) & 0xff);
  const uint8_t red = static_cast<uint8_t>((pixel >> 16) & 0xff);
  float s = 0.0f;
  int32_t row = 0, column = 0;
  HistogramCell(red, green, blue, &s, &row, &column);
  const float bin = colourHistogram.Data()[row * 2 * histogramCentre + column];
  // Multiplying the fraction by the total restores the bin's pixel count, which makes it
  // comparable with the raw peak: a peak of 500 asks for about 5 pixels.
  return static_cast<double>(bin) * histogramPixelCount >=
         static_cast<double>(0.01f) * static_cast<double>(histogramPeak);
}
