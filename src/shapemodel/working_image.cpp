// The images of the placement frames: the patch, the working image with its
// pyramid, and the detail image.
#include <algorithm>
#include <cmath>

#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "shapemodel/anchor_frame.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Fills a side x side image: pixel (j, i) takes the photo's colour at the
// point the frame maps it to, clamped into the photo, sampled bilinearly.
void ResampleInFrame(QV_Bitmap& out, const QV_Bitmap& photo, int32_t side, const AnchorFrame& f,
                     float centre) {
  out.Resize(side, side);
  if (out.data == nullptr && side > 0) RaiseError(ZEP_ERR_NO_MEMORY);
  const float inverse = 1.0f / f.scale;
  // The lower bound of 0 keeps the clamp range valid even for a photo without pixels, since
  // std::clamp needs its low limit not above its high one.
  const float maxX = static_cast<float>(std::max(photo.width - 1, 0));
  const float maxY = static_cast<float>(std::max(photo.height - 1, 0));
  for (int32_t i = 0; i < side; ++i) {
    const float row = static_cast<float>(i) - centre;
    // The row's share of the rotation is constant along a row, so it is computed once. With cosine
    // 1, sine 0 and scale 0.5, a pixel 10 columns right of the centre reads the photo 20 pixels
    // right of f.ax.
    const float rowX = -row * f.sine;
    const float rowY = row * f.cosine;
    for (int32_t j = 0; j < side; ++j) {
      const float column = static_cast<float>(j) - centre;
      const float x = std::clamp((column * f.cosine + rowX) * inverse + f.ax, 0.0f, maxX);
      const float y = std::clamp((column * f.sine + rowY) * inverse + f.ay, 0.0f, maxY);
      out.SetPixel(j, i, photo.SampleBilinear(x, y));
    }
  }
}

// The pyramid kernel of the working image: exp(-2), exp(-0.5), 1,
// exp(-0.5), exp(-2), normalised.
void RebuildPyramid(QV_GaussianPyramid& pyramid, const QV_Bitmap& image, int32_t levels) {
  // The old levels go first, and source, level limit, subsampling and kernel are all set before
  // BuildLevels, which works from them.
  pyramid.Release();
  pyramid.SetSourceCopy(image);
  pyramid.SetMaxLevels(levels);
  pyramid.SetAverageSubsampling(true);
  // The taps come to about 0.054, 0.244, 0.403, 0.244, 0.054. Their sum is 1, so filtering keeps
  // the mean brightness.
  const float outer = qvmath::Exp(-2.0f);
  const float inner = qvmath::Exp(-0.5f);
  const float sum = 2.0f * inner + 2.0f * outer + 1.0f;
  const float taps[5] = {outer / sum, inner / sum, 1.0f / sum, inner / sum, outer / sum};
  pyramid.SetKernel(taps, 5);
  pyramid.BuildLevels(false);
}

// Tells whether anchors were given: one coordinate above 0 is enough, while all zero or negative
// means the image is used without resampling.
bool AnyPositive(float ax, float ay, float bx, float by) {
  return ax > 0.0f || bx > 0.0f || ay > 0.0f || by > 0.0f;
}

}  // namespace

void ZEPShapeModelSearch::ExtractPatch(QV_Bitmap& out, const QV_Bitmap& photo, float ax, float ay,
                                       float bx, float by) const {
  const AnchorFrame f = MakeAnchorFrame(ax, ay, bx, by, AnchorDistance(patchSize));
  ResampleInFrame(out, photo, patchSize, f, FrameCentre(patchSize));
}

void ZEPShapeModelSearch::ResampleWorkingImage(QV_Bitmap& photo, float ax, float ay, float bx,
                                               float by) const {
  // The frame is built from patchSize although the output has side workingSize. Both images thus
  // share one pixel scale and one central point, and differ only in how much of the photo they
  // cover.
  const AnchorFrame f = MakeAnchorFrame(ax, ay, bx, by, AnchorDistance(patchSize));
  QV_Bitmap working;
  ResampleInFrame(working, photo, workingSize, f, FrameCentre(workingSize));
  // Sampling needs the untouched photo, so the result is built apart and swapped in at the end;
  // the caller's bitmap now holds the working image.
  photo.Swap(working);
}

void ZEPShapeModelSearch::ResampleDetailImage(QV_Bitmap& photo, float ax, float ay, float bx,
                                              float by, float ex, float ey, float gx,
                                              float gy) const {
  const int32_t side = workingSize;
  QV_Bitmap detail(side, side);
  if (detail.data == nullptr && side > 0) RaiseError(ZEP_ERR_NO_MEMORY);
  const float maxX = static_cast<float>(std::max(photo.width - 1, 0));
  const float maxY = static_cast<float>(std::max(photo.height - 1, 0));
  // One row of coordinates at a time. DetailPatchToPhoto turns them into photo positions in place,
  // so both vectors, even the constant ys, must be refilled for each row.
  QVFloatVector xs(side, false);
  QVFloatVector ys(side, false);
  for (int32_t i = 0; i < side; ++i) {
    for (int32_t j = 0; j < side; ++j) {
      xs.data[j] = static_cast<float>(j);
      ys.data[j] = static_cast<float>(i);
    }
    DetailPatchToPhoto(xs, ys, ax, ay, bx, by, ex, ey, gx, gy);
    for (int32_t j = 0; j < side; ++j) {
      detail.SetPixel(j, i, photo.SampleBilinear(std::clamp(xs.data[j], 0.0f, maxX),
                                                 std::clamp(ys.data[j], 0.0f, maxY)));
    }
  }
  photo.Swap(detail);
}

void ZEPShapeModelSearch::SetImage(const QV_Bitmap& photo, float ax, float ay, float bx,
                                   float by) {
  // The resampling replaces its argument, so it runs on a copy and the caller's photo stays as it
  // was.
  QV_Bitmap image(photo);
  if (AnyPositive(ax, ay, bx, by)) ResampleWorkingImage(image, ax, ay, bx, by);
  // Levels count from the full image at 0, so a startLevel of 3 asks for up to 4 levels.
  RebuildPyramid(ownPyramid, image, startLevel + 1);
  activePyramid = &ownPyramid;
}

// Same path as SetImage, but with the detail mapping. Only the first two points decide whether
// resampling happens; ex, ey, gx and gy have no effect when those hold no positive coordinate.
void ZEPShapeModelSearch::SetImageDetail(const QV_Bitmap& photo, float ax, float ay, float bx,
                                         float by, float ex, float ey, float gx, float gy) {
  QV_Bitmap image(photo);
  if (AnyPositive(ax, ay, bx, by)) ResampleDetailImage(image, ax, ay, bx, by, ex, ey, gx, gy);
  RebuildPyramid(ownPyramid, image, startLevel + 1);
  activePyramid = &ownPyramid;
}
