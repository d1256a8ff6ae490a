// The window tests of the side analysis: does a small window beside a
// guide point show the learnt colours?
#include <cstdint>

#include "colourmodel/cluster_distance.h"
#include "colourmodel/cluster_training.h"
#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"
#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"

namespace {

constexpr int32_t kWindowSize = 10;
// Near pixels a window may hold and still lack the colours.
constexpr int32_t kMaxNearPixels = 20;
constexpr float kChromaNear = 2.0f;
constexpr float kRgbNear = 4.0f;

struct Window {
  int32_t x0 = 0;
  int32_t y0 = 0;
};

// The first column and row of the window of `type`; `below` moves the
// type-3 window to 10 rows under and 5 columns right of the point.
Window WindowOf(int32_t type, float x, float y, bool below) {
  Window w;
  switch (type) {
    case 1:
      w.x0 = TruncatedCoordinate(x + 5.0f);
      w.y0 = TruncatedCoordinate(y - 5.0f);
      break;
    case 2:
      w.x0 = TruncatedCoordinate(x + 5.0f);
      w.y0 = TruncatedCoordinate(y - 10.0f);
      break;
    case 3:
      w.x0 = TruncatedCoordinate(below ? x + 5.0f : x);
      w.y0 = TruncatedCoordinate(below ? y + 10.0f : y + 5.0f);
      break;
    default:
      break;
  }
  return w;
}

// The colour of a pixel in the set's space.
void PixelColour(const QV_Bitmap& image, int32_t x, int32_t y, int32_t dims, float* out) {
  if (dims == 2) {
    PixelChroma(image, x, y, &out[0], &out[1]);
    return;
  }
  const uint8_t* p = image.PixelAt(x, y);
  out[0] = p[2];
  out[1] = p[1];
  out[2] = p[0];
}

template <typename Visit>
void ForEachWindowPixel(const Window& w, Visit visit) {
  for (int32_t y = w.y0; y < w.y0 + kWindowSize; ++y) {
    for (int32_t x = w.x0; x < w.x0 + kWindowSize; ++x) visit(x, y);
  }
}

// True when at most 20 window pixels lie nearer than `near` to some
// cluster that takes part.
bool LacksColours(const QV_Bitmap& image, const ClusterSet& set, const Window& w, float near) {
  int32_t clusters[kMaxClusterSetSize];
  const int32_t n = TakingPartClusters(set, kClusterMinCount, clusters);
  int32_t nearPixels = 0;
  ForEachWindowPixel(w, [&](int32_t x, int32_t y) {
    float c[3];
    PixelColour(image, x, y, set.dims, c);
    if (LeastClusterDistance(set, clusters, n, c, 1e6f) < near) ++nearPixels;
  });
  return nearPixels <= kMaxNearPixels;
}

// Per cluster: present when more than `present` window pixels lie nearer
// than `near`; its flag is cleared. True when fewer than `limit` are.
bool LacksClusters(const QV_Bitmap& image, const ClusterSet& set, int32_t* flags,
                   const Window& w, float near, int32_t present, int32_t limit) {
  int32_t found = 0;
  for (int32_t k = 0; k < set.size; ++k) {
    if (!ClusterTakesPart(set, k, kClusterMinCount)) continue;
    int32_t nearPixels = 0;
    ForEachWindowPixel(w, [&](int32_t x, int32_t y) {
      float c[3];
      PixelColour(image, x, y, set.dims, c);
      if (CappedClusterDistance(set, k, c) < near) ++nearPixels;
    });
    if (nearPixels > present) {
      flags[k] = 0;
      ++found;
    }
  }
  return found < limit;
}

}  // namespace

bool ZEPColourModelFitter::WindowLacksChroma(int32_t type, float x, float y) const {
  const ClusterSet set{chromaInvCov, chromaMeans, chromaCounts, nullptr, kChromaClusterCount, 2};
  return LacksColours(PyramidLevel(pyramid, 0), set, WindowOf(type, x, y, false), kChromaNear);
}

bool ZEPColourModelFitter::WindowLacksRgb(int32_t type, float x, float y) const {
  const ClusterSet set{rgbInvCov, rgbMeans, rgbCounts, nullptr, kChromaClusterCount, 3};
  return LacksColours(PyramidLevel(pyramid, 0), set, WindowOf(type, x, y, false), kRgbNear);
}

bool ZEPColourModelFitter::WindowLacksChromaBelow(int32_t type, float x, float y) const {
  const ClusterSet set{chromaInvCov, chromaMeans, chromaCounts, nullptr, kChromaClusterCount, 2};
  return LacksColours(PyramidLevel(pyramid, 0), set, WindowOf(type, x, y, true), kChromaNear);
}

bool ZEPColourModelFitter::WindowLacksRgbBelow(int32_t type, float x, float y) const {
  const ClusterSet set{rgbInvCov, rgbMeans, rgbCounts, nullptr, kChromaClusterCount, 3};
  return LacksColours(PyramidLevel(pyramid, 0), set, WindowOf(type, x, y, true), kRgbNear);
}

bool ZEPColourModelFitter::WindowLacksChromaClusters(int32_t type, float x, float y) {
  const ClusterSet set{chromaInvCov, chromaMeans, chromaCounts, nullptr, kChromaClusterCount, 2};
  return LacksClusters(PyramidLevel(pyramid, 0), set, chromaUseFlags, WindowOf(type, x, y, false),
                       kChromaNear, 10, 5);
}

bool ZEPColourModelFitter::WindowLacksRgbClusters(int32_t type, float x, float y) {
  const ClusterSet set{rgbInvCov, rgbMeans, rgbCounts, nullptr, kChromaClusterCount, 3};
  return LacksClusters(PyramidLevel(pyramid, 0), set, rgbUseFlags, WindowOf(type, x, y, false),
                       kRgbNear, 20, 8);
}

bool ZEPColourModelFitter::WindowLacksChromaClustersBelow(int32_t type, float x, float y) {
  const ClusterSet set{chromaInvCov, chromaMeans, chromaCounts, nullptr, kChromaClusterCount, 2};
  return LacksClusters(PyramidLevel(pyramid, 0), set, chromaUseFlags, WindowOf(type, x, y, true),
                       kChromaNear, 10, 5);
}
