/*
 * Recognises the analysed bitmap by its size alone, as the photo or its padded copy, and shifts
 * named points back into the photo's pixels.
 */
#include "side_photo_frame.h"

namespace qvzep_eval {

// A photo of 101 x 200 has a padded copy of 151 x 300, with the photo at (25, 50); integer
// division does the truncating.
bool PhotoOffsetInAnalysedBitmap(int seenWidth, int seenHeight, int width, int height,
                                 double* dx, double* dy) {
  *dx = 0;
  *dy = 0;
  if (width <= 0 || height <= 0) return false;
  if (seenWidth == width && seenHeight == height) return true;
  // The padded copy: W + floor(W/2) by H + floor(H/2), the photo at
  // (trunc(W/4), trunc(H/4)).
  if (seenWidth != width + width / 2 || seenHeight != height + height / 2) return false;
  *dx = width / 4;
  *dy = height / 4;
  return true;
}

PixelPoints ToPhotoPixels(const PixelPoints& points, int seenWidth, int seenHeight, int width,
                          int height) {
  double dx = 0, dy = 0;
  if (!PhotoOffsetInAnalysedBitmap(seenWidth, seenHeight, width, height, &dx, &dy)) return {};
  PixelPoints moved;
  // Points in the padding are kept and may come out negative.
  for (const auto& [name, p] : points) moved[name] = {p.first - dx, p.second - dy};
  return moved;
}

}  // namespace qvzep_eval
