// The four feature maps of the face and profile locators. Each turns the
// brightness of a grey image into a feature that depends little on the
// lighting; the locator's templates are statistics over them.
//
// A map is a QV_Bitmap of the source's size with the value in all three
// bytes of a pixel. The output is resized and cleared to 0 first; the
// border the operator cannot reach (1 pixel for orientation and magnitude,
// 4 for the rank transform) stays 0.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/grey_bitmap.h"

// Value of the orientation map for a pixel without an orientation.
constexpr uint8_t kNoOrientation = 255;

// Sobel edge orientation folded onto 0..pi: angle / pi * 255 truncated,
// at most 254; 255 where the vertical response is below 0.001 or both
// responses are below 1.
void OrientationMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out);

// 9 x 9 rank transform: (neighbours below - neighbours above + 81) / 2.
void RankTransformMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out);

// Sobel gradient magnitude, truncated and clamped to 0..254.
void GradientMagnitudeMap(const QVGreyBitmapFloat& grey, QV_Bitmap& out);

// (B + G + R) / 3 of every pixel, truncated.
void MeanGreyMap(const QV_Bitmap& image, QV_Bitmap& out);

// The pyramid levels a window search runs on, for a pyramid whose level
// heights are the photo's height divided by `factor` again and again
// (truncated). `coarsest` is the last level whose next level would be at
// most `window` pixels high, `finest` the level whose height lies nearest
// `target` (the finer of two equally near); both 0 when the photo is at
// most `window` high or its first reduction already is.
void ChooseSearchLevels(int32_t height, int32_t window, int32_t target, double factor,
                        int32_t* coarsest, int32_t* finest);

// The face search: a 66-pixel window, finest level near 264 pixels.
void ChooseFaceLevels(const QV_Bitmap& photo, int32_t* coarsest, int32_t* finest,
                      float factor = 1.26f);

// The profile search: an 86-pixel window, finest level near 232 pixels.
void ChooseProfileLevels(const QV_Bitmap& photo, int32_t* coarsest, int32_t* finest,
                         float factor = 1.26f);
