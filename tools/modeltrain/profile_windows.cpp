/*
 * Cuts fixed-size windows of feature-map values out of a profile photo, placed by two marked
 * points. CutLocatorWindows pads and rescales the photo so that one pyramid level shows the pair
 * at the wanted size, then takes orientation, rank and gradient windows from that level's grey
 * image. CutFeatureWindows goes through SmallProfileCutOut, which normalises the photo by the pair
 * twice, and reads its windows at a fixed place in the resulting block. Both report failure by
 * returning false, so that the caller can skip the photo.
 */
#include "modeltrain/profile_windows.h"

#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/grey_bitmap.h"
#include "foundation/int_power.h"
#include "location/feature_maps.h"
#include "location/front_photo_helpers.h"
#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "location/profile_cell_map.h"
#include "location/side_frame.h"
#include "location/side_profile_location.h"

namespace modeltrain {

namespace {

// Window rows of "S8  " and "FB  " and their column.
constexpr double kTopRow = 40.0;
constexpr double kBottomRow = 72.0;
constexpr double kColumn = 71.0;
constexpr int32_t kFirstScoredRankRow = 43;
// Rank rows equalised: the upper quadrants' score grid lies on the
// equalisation grid, the lower quadrants' (from row 43) never does.
constexpr double kLevelFactor = 1.26;
// Map borders that the feature maps leave unwritten.
constexpr int32_t kMapBorder = 4;
// The small cut-out: level 2 of the locating frame normalised again.
constexpr int32_t kSmallLevel = 2;
// The window of the cut-out whose rows 40 and 72 lie nearest the points.
constexpr int32_t kFeatureWindowX = 10;
// Column 10 + 71 = 81 meets the points' column, and rows 9 + 40 = 49 and 9 + 72 = 81 are the
// nearest whole rows to 49.375 and 80.625.
constexpr int32_t kFeatureWindowY = 9;

// Reads with the image width as row stride and without a bounds check, so the caller must make
// sure that the window lies inside the image.
void CopyWindow(const QVGreyBitmapFloat& image, int32_t x, int32_t y, ProfileWindow* out) {
  for (int32_t r = 0; r < kProfileWindowHeight; ++r) {
    const float* row = image.data + static_cast<size_t>(y + r) * image.width + x;
    for (int32_t c = 0; c < kProfileWindowWidth; ++c) (*out)[r * kProfileWindowWidth + c] = row[c];
  }
}

void WindowImage(const QVGreyBitmapFloat& image, int32_t x, int32_t y, QVGreyBitmapFloat* window) {
  CutWindow(image, x, y, kProfileWindowWidth, kProfileWindowHeight, *window);
}

void FromImage(const QVGreyBitmapFloat& window, ProfileWindow* out) { CopyWindow(window, 0, 0, out); }

// Keeps the window clear of the unwritten border on each side. At a width of 92 only x = 4 passes,
// since 4 + 84 = 88 = 92 - 4.
bool WindowInside(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x >= kMapBorder && y >= kMapBorder && x + kProfileWindowWidth <= width - kMapBorder &&
         y + kProfileWindowHeight <= height - kMapBorder;
}

}  // namespace

bool CutLocatorWindows(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                       double span, LocatorWindows* out) {
  const double rows = by - ay;
  // Written as negated comparisons so that NaN coordinates are refused too. The photo sizes are
  // checked here because a padded size of 1 would make the divisions for fx and fy fail.
  if (!(rows > 1.0) || !(span > 0.0) || photo.width < 2 || photo.height < 2) return false;
  QV_Bitmap padded;
  PadPhoto(padded, photo);
  const PaddedPhotoOrigin origin = PaddedOrigin(photo);
  const double offsetX = origin.x;
  const double offsetY = origin.y;
  // The level whose scale first reaches the window's, the padded photo
  // shrunk beforehand by the rest.
  const double s = rows / ((kBottomRow - kTopRow) * span);
  // For points 48 rows apart at span 1, s is 1.5. Level 1 has scale 1.26, too small, and level 2
  // has 1.5876, so level 2 is taken with shrink = 1.5876 / 1.5 = 1.0584. The pair then spans 48 *
  // 1.0584 / 1.5876 = 32 rows there. The limit of 40 ends the loop for huge distances.
  int32_t level = 0;
  while (IntPower(static_cast<float>(kLevelFactor), level) < s && level < 40) ++level;
  const double levelScale = IntPower(static_cast<float>(kLevelFactor), level);
  const double shrink = levelScale / s;
  // Scales the distance between the first and last pixel, not the pixel count, so that corner
  // pixels map onto corner pixels.
  const int32_t width = static_cast<int32_t>(std::lround((padded.width - 1) * shrink)) + 1;
  const int32_t height = static_cast<int32_t>(std::lround((padded.height - 1) * shrink)) + 1;
  if (width < 2 || height < 2) return false;
  QV_Bitmap scaled(width, height);
  const QVPixelRect to{0, static_cast<uint32_t>(width - 1), 0, static_cast<uint32_t>(height - 1)};
  const QVPixelRect from{0, static_cast<uint32_t>(padded.width - 1), 0,
                         static_cast<uint32_t>(padded.height - 1)};
  if (!scaled.CopyRectScaled(to, padded, from)) return false;
  // The ratios are taken again from the rounded sizes, separately for x and y, because the copy
  // really has these scales and not exactly shrink.
  const double fx = static_cast<double>(width - 1) / (padded.width - 1);
  const double fy = static_cast<double>(height - 1) / (padded.height - 1);
  QV_GaussianPyramid pyramid;
  if (BuildLocatorPyramid(pyramid, scaled, level + 1) <= level) return false;
  // The midpoint goes from photo to padded photo, to scaled copy, to pyramid level. The padding
  // offset has to be added before scaling, as it is in unscaled pixels.
  const double mx = ((ax + bx) * 0.5 + offsetX) * fx / levelScale;
  const double my = ((ay + by) * 0.5 + offsetY) * fy / levelScale;
  // The window starts where the midpoint falls on column 71 and row (40 + 72) / 2 = 56. Rounding
  // leaves it at most half a pixel off either way.
  const int32_t x = static_cast<int32_t>(std::lround(mx - kColumn));
  const int32_t y = static_cast<int32_t>(std::lround(my - (kTopRow + kBottomRow) * 0.5));
  if (!WindowInside(x, y, pyramid.GetLevelWidth(level), pyramid.GetLevelHeight(level))) {
    return false;
  }
  const QVGreyBitmapFloat& grey = *pyramid.GetLevelAsMeanGrey(level);
  QV_Bitmap map;
  QVGreyBitmapFloat image, window;
  OrientationMap(grey, map);
  image.SetFromRed(map);
  CopyWindow(image, x, y, &out->orientation);
  RankTransformMap(grey, map);
  image.SetFromRed(map);
  WindowImage(image, x, y, &window);
  FromImage(window, &out->rank);
  // The whole window is equalised, so the lower rows still influence the result, but only the
  // first 43 * 84 = 3612 values replace the mapped ranks stored just before.
  EqualiseHistogram(window, 1);
  for (int32_t p = 0; p < kFirstScoredRankRow * kProfileWindowWidth; ++p) {
    out->rank[p] = window.data[p];
  }
  GradientMagnitudeMap(grey, map);
  image.SetFromRed(map);
  WindowImage(image, x, y, &window);
  EqualiseHistogramQuadrants(window, 1);
  FromImage(window, &out->magnitude);
  return true;
}

void SmallProfileCutOut(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                        QV_Bitmap* block) {
  ZEPColourModelFitter fitter;
  SideFrame frame;
  frame.Build(fitter, photo, static_cast<float>(ax), static_cast<float>(ay),
              static_cast<float>(bx), static_cast<float>(by), kLocatingSideFrame);
  const QV_Bitmap& level = *frame.pyramid.GetLevel(kSmallLevel);
  const float quarter = 1.0f / static_cast<float>(1 << kSmallLevel);
  // Frame positions are given for level 0, so they are divided by 4 for level 2. The two points
  // lie on the vertical line x = centre, half their distance above and below the middle.
  const float centre = static_cast<float>(kLocatingSideFrame.centre) * quarter;
  const float half = kSideFrameDistance * 0.5f * quarter;
  ZEPColourModelFitter smallFitter;
  CutSmallProfileBlock(smallFitter, level, centre, centre - half, centre, centre + half, *block);
}

bool CutFeatureWindows(const QV_Bitmap& photo, double ax, double ay, double bx, double by,
                       FeatureWindows* out) {
  // Tests the full distance instead of the vertical one: the frame is built from both points, so
  // the pair need not stand upright.
  if (!(std::hypot(bx - ax, by - ay) > 1.0)) return false;
  QV_Bitmap block;
  SmallProfileCutOut(photo, ax, ay, bx, by, &block);
  QVGreyBitmapFloat grey, image, window;
  grey.SetFromMeanGrey(block);
  QV_Bitmap map;
  ColourCellMap(block, map);
  image.SetFromRed(map);
  CopyWindow(image, kFeatureWindowX, kFeatureWindowY, &out->cells);
  GradientMagnitudeMap(grey, map);
  image.SetFromRed(map);
  WindowImage(image, kFeatureWindowX, kFeatureWindowY, &window);
  FromImage(window, &out->magnitude);
  // Equalises the window in place, so the plain magnitude has to be copied out before this step.
  EqualiseHistogramQuadrants(window, 1);
  FromImage(window, &out->equalised);
  return true;
}

}  // namespace modeltrain
