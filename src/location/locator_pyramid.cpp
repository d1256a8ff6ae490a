#include "location/locator_pyramid.h"

#include "location/feature_maps.h"

namespace {

constexpr float kLocatorKernel[3] = {0.016328633f, 0.96734273f, 0.016328633f};
constexpr float kLocatorRatio = 0.7936508f;

template <typename Image>
void CutWindowOf(const Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                 Image& window) {
  if (window.width != width || window.height != height || window.data == nullptr) {
    window.Allocate(width, height);
  }
  window.CopyBlock(0, 0, image, x, y, width, height);
}

}  // namespace

int32_t BuildLocatorPyramid(QV_GaussianPyramid& pyramid, QV_Bitmap& photo, int32_t levels) {
  pyramid.SetKernel(kLocatorKernel, 3);
  pyramid.SetSource(&photo, true);
  pyramid.SetScaleRatio(kLocatorRatio, levels < 1 ? 1 : levels);
  pyramid.BuildLevels(false);
  return pyramid.GetLevelCount();
}

void ComputeLevelMaps(QV_GaussianPyramid& pyramid, int32_t coarsest, int32_t finest,
                      std::vector<LocatorLevelMaps>& maps) {
  maps.clear();
  maps.resize(static_cast<size_t>(coarsest) + 1);
  for (int32_t level = coarsest; level >= finest; --level) {
    const QVGreyBitmapFloat& grey = *pyramid.GetLevelAsMeanGrey(level);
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

void FaceMapWindows::AddHistogramScores(const FaceWorkTable& t, const WindowGrid& g,
                                        float* accumulator) const {
  OrientationHistogramScore(t, orientationWindow.data, g, accumulator);
  RankHistogramScore(t, rankWindow.data, g, accumulator);
  MagnitudeHistogramScore(t, magnitudeWindow.data, g, accumulator);
}
