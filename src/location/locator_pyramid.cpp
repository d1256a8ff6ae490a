/*
 * Prepares image data for the window searches: a smoothed pyramid, three feature maps for each
 * requested level, and windows cut from such maps. BuildLocatorPyramid has to run before
 * ComputeLevelMaps, which reads the grey levels from the pyramid. FaceMapWindows then holds the
 * maps of one level: SetMaps comes first, Cut follows for each position, and AddHistogramScores
 * reads whatever windows were cut last.
 */
#include "location/locator_pyramid.h"

#include <algorithm>

#include "location/feature_maps.h"

namespace {

// The three weights sum to 1, so smoothing leaves the overall brightness unchanged.
constexpr float kLocatorKernel[3] = {0.016328633f, 0.96734273f, 0.016328633f};
// This is 1 / 1.26. LocateProfile multiplies by powers of 1.26 to return to photo pixels, so the
// two numbers must change together.
constexpr float kLocatorRatio = 0.7936508f;

template <typename Image>
void CutWindowOf(const Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                 Image& window) {
  // The buffer is reused while the size stays the same, which spares an allocation at every window
  // position of a search.
  if (window.width != width || window.height != height || window.data == nullptr) {
    window.Allocate(width, height);
  }
  window.CopyBlock(0, 0, image, x, y, width, height);
}

}  // namespace

// The photo must outlive the pyramid. Callers should limit their level numbers by the returned
// count, which can differ from the number asked for.
int32_t BuildLocatorPyramid(QV_GaussianPyramid& pyramid, QV_Bitmap& photo, int32_t levels) {
  pyramid.SetKernel(kLocatorKernel, 3);
  pyramid.SetSource(&photo, true);
  pyramid.SetScaleRatio(kLocatorRatio, levels < 1 ? 1 : levels);
  pyramid.BuildLevels(false);
  return pyramid.GetLevelCount();
}

void PadByReplication(const QVGreyBitmapFloat& image, int32_t pad, QVGreyBitmapFloat& out) {
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr) {
    out.Free();
    return;
  }
  const int32_t w = image.width + 2 * pad;
  const int32_t h = image.height + 2 * pad;
  out.Allocate(w, h);
  for (int32_t y = 0; y < h; ++y) {
    // Clamping picks the nearest source row. With 5 rows and pad 2, output row 0 gives -2 and
    // reads row 0, while output row 8 gives 6 and reads row 4.
    const int32_t sy = std::min(std::max(y - pad, 0), image.height - 1);
    const float* from = image.data + static_cast<size_t>(sy) * image.width;
    float* to = out.data + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < w; ++x) to[x] = from[std::min(std::max(x - pad, 0), image.width - 1)];
  }
}

void ComputeLevelMaps(QV_GaussianPyramid& pyramid, int32_t coarsest, int32_t finest,
                      std::vector<LocatorLevelMaps>& maps, int32_t pad) {
  maps.clear();
  // Entries are indexed by the level number itself, so the vector needs coarsest + 1 of them even
  // when finest is above 0.
  maps.resize(static_cast<size_t>(coarsest) + 1);
  QVGreyBitmapFloat padded;
  for (int32_t level = coarsest; level >= finest; --level) {
    const QVGreyBitmapFloat* levelGrey = pyramid.GetLevelAsMeanGrey(level);
    // One buffer serves all levels in turn. With padding, level pixel (x, y) sits at (x + pad, y +
    // pad) in the maps.
    if (pad > 0) PadByReplication(*levelGrey, pad, padded);
    const QVGreyBitmapFloat& grey = pad > 0 ? padded : *levelGrey;
    OrientationMap(grey, maps[level].orientation);
    RankTransformMap(grey, maps[level].rank);
    GradientMagnitudeMap(grey, maps[level].magnitude);
  }
}

void CutWindow(const QVGreyBitmapByte& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapByte& window) {
  CutWindowOf(image, x, y, width, height, window);
}

void CutWindow(const QVGreyBitmapFloat& image, int32_t x, int32_t y, int32_t width,
               int32_t height, QVGreyBitmapFloat& window) {
  CutWindowOf(image, x, y, width, height, window);
}

// Windows cut earlier are not refreshed here; they keep the old level's content until the next
// Cut.
void FaceMapWindows::SetMaps(const QV_Bitmap& orientationMap, const QV_Bitmap& rankMap,
                             const QV_Bitmap& magnitudeMap) {
  orientation.SetFromRed(orientationMap);
  rank.SetFromRed(rankMap);
  magnitude.SetFromRed(magnitudeMap);
}

void FaceMapWindows::Cut(int32_t x, int32_t y) {
  CutWindow(orientation, x, y, kFaceWindowWidth, kFaceWindowHeight, orientationWindow);
  CutWindow(rank, x, y, kFaceWindowWidth, kFaceWindowHeight, rankWindow);
  CutWindow(magnitude, x, y, kFaceWindowWidth, kFaceWindowHeight, magnitudeWindow);
}

// The accumulator is not cleared here, so the caller sets its starting values.
void FaceMapWindows::AddHistogramScores(const FaceWorkTable& t, const WindowGrid& g,
                                        float* accumulator) const {
  OrientationHistogramScore(t, orientationWindow.data, g, accumulator);
  RankHistogramScore(t, rankWindow.data, g, accumulator);
  MagnitudeHistogramScore(t, magnitudeWindow.data, g, accumulator);
}
