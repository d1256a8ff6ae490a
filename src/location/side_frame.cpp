/*
 * Builds the normalised side image with its pyramid, hands the pyramid to the fitter, and maps
 * guide points between photo and frame. The point conversions take their mapping from the fitter,
 * so they depend on the state it holds when called.
 */
#include "location/side_frame.h"

#include "colourmodel/colour_model_fitter.h"

namespace {

// Symmetric 11-tap smoothing kernel; its weights sum to about 1, so overall brightness is kept.
constexpr float kSideFrameKernel[] = {0.0051f, 0.0f,    -0.0419f, 0.0f,     0.2885f, 0.4968f,
                                      0.2885f, 0.0f,    -0.0419f, 0.0f,     0.0051f};

void Interleave(const SideGuidePoints& guide, float* xy) {
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    xy[2 * i] = guide.x[i];
    xy[2 * i + 1] = guide.y[i];
  }
}

void Deinterleave(const float* xy, SideGuidePoints& guide) {
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    guide.x[i] = xy[2 * i];
    guide.y[i] = xy[2 * i + 1];
  }
}

}  // namespace

void SideFrame::Build(ZEPColourModelFitter& fitter, const QV_Bitmap& photo, float ax, float ay,
                      float bx, float by, const SideFrameLayout& layout) {
  centre = layout.centre;
  fitter.NormaliseImage(image, photo, ax, ay, bx, by, 1, kSideFrameDistance, layout.centre,
                        layout.extent, layout.centre, layout.extent);
  // The old levels go before the new source is attached.
  pyramid.Release();
  pyramid.SetSource(&image, true);
  pyramid.SetKernel(kSideFrameKernel, 11);
  pyramid.SetMaxLevels(layout.pyramidSetting + 1);
  pyramid.BuildLevels(false);
  fitter.pyramidDepth = layout.pyramidSetting;
  // The fitter keeps only a pointer, so this frame must stay alive and in place while the fitter
  // uses the pyramid.
  fitter.pyramid = &pyramid;
}

void GuidePointsToFrame(const ZEPColourModelFitter& fitter, int32_t centre,
                        SideGuidePoints& guide) {
  float xy[2 * kSideGuideCount];
  Interleave(guide, xy);
  // Converts in place, the same buffer being input and output. The way back needs the same centre
  // for points to return to where they were.
  fitter.PhotoToNormalised(xy, xy, kSideGuideCount, centre, centre);
  Deinterleave(xy, guide);
}

void GuidePointsToPhoto(const ZEPColourModelFitter& fitter, int32_t centre,
                        SideGuidePoints& guide) {
  float xy[2 * kSideGuideCount];
  Interleave(guide, xy);
  fitter.NormalisedToPhoto(xy, xy, kSideGuideCount, centre, centre);
  Deinterleave(xy, guide);
}
