/*
 * Recolours a square hair texture by swapping the coarsest level of its Laplacian pyramid for a
 * small, blurred image of the wanted colour and then collapsing the pyramid again. PrepareColour
 * fills colourImage from colourSource and has to run before Synthesise, which reads it. While
 * colourImage is empty, Synthesise gives back a plain copy of the sample.
 */
#include "finishing/hair_texture_synthesis.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/gaussian_pyramid.h"
#include "foundation/laplacian_pyramid.h"
#include "job/photo_info.h"

namespace {

// The weights add up to 1 (2 x 0.0545 + 2 x 0.2442 + 0.4026), so the blur keeps the brightness of
// an even colour.
constexpr float kColourKernel[5] = {0.0545f, 0.2442f, 0.4026f, 0.2442f, 0.0545f};
constexpr int kColourLevels = 5;

// A bilinear resample of src onto w x h pixels, corners on corners.
void ResampleTo(const QV_Bitmap& src, int w, int h, QV_Bitmap& out) {
  out.Resize(w, h);
  out.Fill(0);
  if (src.width < 1 || src.height < 1) return;
  for (int y = 0; y < h; ++y) {
    // Going from 3 source rows to 5, y = 1 gives 1 x 2 / 4 = 0.5, halfway between rows 0 and 1. A
    // target one pixel high would divide by zero, so it takes row 0.
    const float sy = h > 1 ? static_cast<float>(y) * static_cast<float>(src.height - 1) /
                                 static_cast<float>(h - 1)
                           : 0.0f;
    for (int x = 0; x < w; ++x) {
      const float sx = w > 1 ? static_cast<float>(x) * static_cast<float>(src.width - 1) /
                                   static_cast<float>(w - 1)
                             : 0.0f;
      // Positions stay inside the source, so no white border creeps in.
      const int x0 = std::min(static_cast<int>(sx), src.width - 1);
      const int y0 = std::min(static_cast<int>(sy), src.height - 1);
      const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
      const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
      uint8_t v[3];
      for (int c = 0; c < 3; ++c) {
        const float a = src.PixelAt(x0, y0)[c] * (1 - fx) + src.PixelAt(x1, y0)[c] * fx;
        const float b = src.PixelAt(x0, y1)[c] * (1 - fx) + src.PixelAt(x1, y1)[c] * fx;
        v[c] = static_cast<uint8_t>(std::clamp(a * (1 - fy) + b * fy + 0.5f, 0.0f, 255.0f));
      }
      out.SetPixel(x, y, QVPixel{v[0], v[1], v[2]});
    }
  }
}

}  // namespace

int QV_TEXSYNTH_HAIR3::LevelsForWidth(int width) {
  if (width == 256) return 4;
  if (width == 512) return 5;
  return 0;
}

void QV_TEXSYNTH_HAIR3::PrepareColour(ZEPErrorLog*) {
  // Emptied first, so that a missing source or patch leaves no colour from an earlier call.
  colourImage.Resize(0, 0);
  if (colourSource == nullptr || colourSource->hairSample.width < 1 ||
      colourSource->hairSample.height < 1) {
    return;
  }
  QV_GaussianPyramid pyramid;
  pyramid.SetSourceCopy(colourSource->hairSample);
  pyramid.SetKernel(kColourKernel, 5);
  pyramid.SetMaxLevels(kColourLevels);
  pyramid.BuildLevels(true);
  const int level = std::min(kColourLevels - 1, pyramid.GetLevelCount() - 1);
  // Copied out because the pyramid ends with this method.
  colourImage.CopyFrom(*pyramid.GetLevel(level));
}

void QV_TEXSYNTH_HAIR3::Synthesise(QV_Bitmap& destination, QV_AlphaBitmap&, ZEPErrorLog*) {
  if (sample == nullptr) return;
  const int levels = LevelsForWidth(sample->width);
  if (levels == 0 || sample->height != sample->width || colourImage.width < 1 ||
      colourImage.height < 1) {
    destination.CopyFrom(*sample);
    return;
  }
  QV_LaplacianPyramid pyramid;
  pyramid.SetSource(*sample);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.SetMaxLevels(levels);
  pyramid.Build();
  const int last = pyramid.GetLevelCount() - 1;
  const int wc = pyramid.GetLevelWidth(last), hc = pyramid.GetLevelHeight(last);
  const int w = wc / 2, h = hc / 2;
  if (w < 1 || h < 1) {
    destination.CopyFrom(*sample);
    return;
  }
  // The colour image must be half the coarsest level's size.
  QV_Bitmap resampled;
  const QV_Bitmap* colour = &colourImage;
  if (colourImage.width != w || colourImage.height != h) {
    ResampleTo(colourImage, w, h, resampled);
    colour = &resampled;
  }
  int16_t* coarse = pyramid.levelData + pyramid.levelOffsets[last];
  auto put = [&](int x, int y, const QVPixel& p) {
    if (x < 0 || y < 0 || x >= wc || y >= hc) return;
    int16_t* v = coarse + (static_cast<size_t>(y) * wc + x) * 3;
    v[0] = p.red;
    v[1] = p.green;
    v[2] = p.blue;
  };
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      const uint8_t* cp = colour->PixelAt(cx, cy);
      const QVPixel c{cp[0], cp[1], cp[2]};
      const QVPixel d = colour->SampleBilinear(std::max(static_cast<float>(cx) - 0.5f, 0.0f),
                                               static_cast<float>(cy));
      // Mirrors the colour image left to right, two columns per pixel: with w = 16, cx = 0 fills
      // columns 30 and 31, and cx = 15 fills 0 and 1. The second column takes the blend half a
      // pixel toward cx - 1, whose block lies on that side.
      const int column = 2 * (w - 1 - cx);
      // Each colour row lands twice, mirrored about the middle: with hc = 32 and h = 16, cy = 0
      // fills rows 15 and 16, and cy = 15 fills rows 0 and 31.
      for (int row : {h - 1 - cy, hc - h + cy}) {
        put(column, row, c);
        put(column + 1, row, d);
      }
    }
  }
  std::unique_ptr<QV_Bitmap> rebuilt(pyramid.Collapse(nullptr));
  if (rebuilt) {
    destination.CopyFrom(*rebuilt);
  } else {
    destination.CopyFrom(*sample);
  }
}
