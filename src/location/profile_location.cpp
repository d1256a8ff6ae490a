// Profile location: an 84 x 86 window slides over the levels of the
// locator pyramid; each window is scored per quadrant with the profile
// model's histogram votes and signed templates, and each level keeps the
// window whose quadrant scores, each the best within 2 pixels, sum best,
// then refined on every pixel around it (profile_window_refinement.h): the
// level's candidate may lie on half pixels.
#include <algorithm>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/int_power.h"
#include "foundation/job_state.h"
#include "location/face_locator.h"
#include "location/feature_maps.h"
#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "location/profile_cell_map.h"
#include "location/profile_model.h"
#include "location/profile_scores.h"
#include "location/profile_window_refinement.h"

namespace {

// Channels 0 to 2 hold the histogram scores of orientation, rank and magnitude, channels 3 to 5
// their template scores in the same order.
constexpr int32_t kScoreChannels = 6;
constexpr int32_t kQuadrants = 4;
constexpr int32_t kMargin = 4;
// The row limit is the window's 86 rows plus the margin of 4, the column limit its 84 columns plus
// 4, so a window keeps clear of the far borders as well.
constexpr int32_t kRowLimit = 90;     // windows start below height - 90
constexpr int32_t kColumnLimit = 88;  // and left of width - 88
// Radius (level pixels) of the refinement around a level's choice: the
// choice's own slack of 2 and one more for the halves of heads half a
// level step larger than the window (a radius of 4 gained nothing).
constexpr int32_t kRefineRadius = 3;

// Negated scores of the windows of one level or image, (channel, quadrant)
// per window at (x, y), stored at (y / 2, x / 2).
class ScoreTable {
 public:
  // Each entry starts at 1e10, which loses against real negated scores. The table is larger than
  // the set of windows visited: a height of 100 gives 7 rows, but windows start at 4, 6 and 8 and
  // fill only rows 2 to 4.
  ScoreTable(int32_t channels, int32_t height, int32_t width)
      : channels_(channels),
        rows_(std::max((height - kProfileWindowHeight) / 2, 0)),
        cols_(std::max((width - kProfileWindowWidth) / 2, 0)),
        values_(static_cast<size_t>(channels) * kQuadrants * rows_ * cols_, 1e10f) {}

  // Halving the position matches the window step of 2. There is no bounds check, so (x, y) must be
  // a window start inside the level.
  float& At(int32_t channel, int32_t q, int32_t y, int32_t x) {
    return values_[Index(channel, q, y / 2, x / 2)];
  }
  // The smallest value within one table position of the window's.
  float NearMinimum(int32_t channel, int32_t q, int32_t y, int32_t x) const {
    // Scores are negated, so the minimum is the best score. One table position equals 2 level
    // pixels: for y = 4 the rows 1 to 3 are read, and row 1 still holds 1e10.
    float best = 1e10f;
    bool any = false;
    for (int32_t r = y / 2 - 1; r <= y / 2 + 1; ++r) {
      for (int32_t c = x / 2 - 1; c <= x / 2 + 1; ++c) {
        if (r < 0 || r >= rows_ || c < 0 || c >= cols_) continue;
        const float v = values_[Index(channel, q, r, c)];
        // The flag lets the first entry in range count whatever its value; 1e10 comes back when no
        // entry is in range.
        if (!any || v < best) best = v;
        any = true;
      }
    }
    return best;
  }

 private:
  // The channel varies fastest, then quadrant, row and column. With 6 channels and 7 rows, channel
  // 1, quadrant 2, row 3, column 1 is 1 + 6 * (2 + 4 * (3 + 7 * 1)) = 253.
  size_t Index(int32_t channel, int32_t q, int32_t r, int32_t c) const {
    return static_cast<size_t>(channel) +
           static_cast<size_t>(channels_) *
               (static_cast<size_t>(q) +
                kQuadrants * (static_cast<size_t>(r) + static_cast<size_t>(rows_) * c));
  }
  int32_t channels_;
  int32_t rows_;
  int32_t cols_;
  std::vector<float> values_;
};

// True when at least one window start exists: the smallest level that passes is 95 high and 93
// wide, with the single start (4, 4).
bool Searchable(int32_t h, int32_t w) { return h - kRowLimit > kMargin && w - kColumnLimit > kMargin; }

void CutProfileWindow(const QVGreyBitmapFloat& image, int32_t x, int32_t y,
                      QVGreyBitmapFloat& window) {
  CutWindow(image, x, y, kProfileWindowWidth, kProfileWindowHeight, window);
}

// The float images of the level's orientation, rank and magnitude maps.
void LevelFeatureMaps(QV_GaussianPyramid& pyramid, int32_t level, QVGreyBitmapFloat* orientation,
                      QVGreyBitmapFloat* rank, QVGreyBitmapFloat* magnitude) {
  // One map image is reused for the three features, so each must be copied out before the next one
  // overwrites it.
  const QVGreyBitmapFloat& grey = *pyramid.GetLevelAsMeanGrey(level);
  QV_Bitmap map;
  OrientationMap(grey, map);
  orientation->SetFromRed(map);
  RankTransformMap(grey, map);
  rank->SetFromRed(map);
  GradientMagnitudeMap(grey, map);
  magnitude->SetFromRed(map);
}

}  // namespace

// Searches from the coarsest level to the finest and writes one vector per level, so levels needs
// an entry for each index up to the coarsest and flags needs kProfileLevelFlags entries. A level
// too small to search also gets a vector, computed from window (0, 0); flags tells the two cases
// apart.
void ZEPFaceLocator::LocateProfile(QVFloatVector* levels, QV_Bitmap& photo, const char*, bool,
                                   ZEPErrorLog*, int32_t* first, int32_t* last, uint8_t* flags) {
  for (int32_t k = 0; k < kProfileLevelFlags; ++k) flags[k] = 0;
  // Built on first use from the matrices loaded earlier. A model that already exists is kept, even
  // if other data was loaded since.
  if (profileModel == nullptr) BuildProfileModel();
  const ZEPProfileModel& model = *profileModel;
  int32_t coarsest = 0;
  int32_t finest = 0;
  ChooseProfileLevels(photo, &coarsest, &finest);
  // The level number indexes the fixed arrays below, so it is capped by their size and then by the
  // levels the pyramid really has. Finest is lowered along with it, which keeps at least one level
  // in the range.
  coarsest = std::min(coarsest, kProfileLevelFlags - 1);
  QV_GaussianPyramid pyramid;
  const int32_t pyramidLevels = BuildLocatorPyramid(pyramid, photo, coarsest + 1);
  coarsest = std::min(coarsest, pyramidLevels - 1);
  finest = std::min(finest, coarsest);

  int32_t chosenX[kProfileLevelFlags] = {};
  int32_t chosenY[kProfileLevelFlags] = {};
  double refinedX[kProfileLevelFlags] = {};
  double refinedY[kProfileLevelFlags] = {};
  QVGreyBitmapFloat orientation, rank, magnitude;
  QVGreyBitmapFloat orientationWindow, rankWindow, magnitudeWindow;
  for (int32_t level = coarsest; level >= finest; --level) {
    TickProgress(1);
    const int32_t h = pyramid.GetLevelHeight(level);
    const int32_t w = pyramid.GetLevelWidth(level);
    // The maps of a level without a window position are never read.
    if (!Searchable(h, w)) continue;
    LevelFeatureMaps(pyramid, level, &orientation, &rank, &magnitude);
    ScoreTable table(kScoreChannels, h, w);
    for (int32_t y = kMargin; y < h - kRowLimit; y += 2) {
      for (int32_t x = kMargin; x < w - kColumnLimit; x += 2) {
        flags[level] = 1;
        CutProfileWindow(orientation, x, y, orientationWindow);
        CutProfileWindow(rank, x, y, rankWindow);
        CutProfileWindow(magnitude, x, y, magnitudeWindow);
        // The windows are copies, so equalising changes neither the level maps nor the overlapping
        // windows cut later. Rank is equalised over the window, magnitude per quadrant, and
        // orientation is left as it is.
        EqualiseHistogram(rankWindow, 3);
        EqualiseHistogramQuadrants(magnitudeWindow, 3);
        for (int32_t q = 0; q < kQuadrants; ++q) {
          const ProfileGrid g = ProfileQuadrant(q, 3);
          float s[kScoreChannels] = {};
          ProfileGridScores(model, orientationWindow.data, rankWindow.data,
                            magnitudeWindow.data, g, s);
          // From here on smaller means better.
          for (int32_t c = 0; c < kScoreChannels; ++c) table.At(c, q, y, x) = -s[c];
        }
      }
    }
    // A second pass is needed because NearMinimum also looks at windows to the right and below,
    // which the first pass has not scored when it reaches the current one.
    float bestW = 1e10f;
    for (int32_t y = kMargin; y < h - kRowLimit; y += 2) {
      for (int32_t x = kMargin; x < w - kColumnLimit; x += 2) {
        float sums[kScoreChannels] = {};
        for (int32_t c = 0; c < kScoreChannels; ++c) {
          // Each channel and quadrant takes its own best neighbour, so the four parts of a head
          // may be shifted slightly against one another and still score well.
          for (int32_t q = 0; q < kQuadrants; ++q) sums[c] += table.NearMinimum(c, q, y, x);
        }
        float value = 0.0f;
        for (int32_t c = 0; c < 3; ++c) value += sums[c] * HistogramWeight(model, c);
        for (int32_t c = 0; c < 3; ++c) value += sums[3 + c] * TemplateWeight(model, c);
        // The strict comparison keeps the first of equal windows: the topmost, then the leftmost.
        if (value < bestW) {
          bestW = value;
          chosenX[level] = x;
          chosenY[level] = y;
        }
      }
    }
    // When no window got below the starting value, nothing was chosen and the refined position
    // stays 0.
    if (bestW < 1e10f) {
      const ProfileLevelMaps maps{&orientation, &rank, &magnitude};
      // These are the bounds of the search loops above; changing one means changing the other.
      const ProfileWindowRange range{kMargin, w - kColumnLimit, kMargin, h - kRowLimit};
      RefineProfileWindow(model, maps, range, kRefineRadius, chosenX[level], chosenY[level],
                          &refinedX[level], &refinedY[level]);
    }
  }
  for (int32_t level = coarsest; level >= finest; --level) {
    // Two points on one vertical line, 71 columns into the window and 40 and 72 rows down, are
    // scaled to photo pixels and stored as x, x, y, y. At level 2 the scale is 1.5876, so a window
    // at (10, 20) gives x = 128.6 and y = 95.3 and 146.1.
    const double s = IntPower(1.26f, level);
    QVFloatVector& v = levels[level];
    v.Resize(4, false);
    v.data[0] = static_cast<float>(s * (refinedX[level] + 71.0));
    v.data[1] = v.data[0];
    v.data[2] = static_cast<float>(s * (refinedY[level] + 40.0));
    v.data[3] = static_cast<float>(s * (refinedY[level] + 72.0));
  }
  *first = coarsest;
  *last = finest;
}

// Scores one image at its given size and reports no position. Both results are negated, so lower
// is better, and they may come from different windows. An image too small for a window leaves both
// at 1e10.
void ZEPFaceLocator::LocateProfileFeatures(const QV_Bitmap& image, int32_t, ZEPErrorLog*,
                                           float* bestTotal, float* bestPeak) {
  *bestTotal = 1e10f;
  *bestPeak = 1e10f;
  if (profileModel == nullptr) BuildProfileModel();
  const ZEPProfileModel& model = *profileModel;
  PeakTemplate peaks;
  // The peak map is not part of the built model, so its template is made again from the loaded
  // matrix at each call.
  MakePeakTemplate(profileData[5], &peaks);
  QVGreyBitmapFloat grey;
  grey.SetFromMeanGrey(image);
  QV_Bitmap magnitudeMap, rankMap, orientationMap, cellMap;
  GradientMagnitudeMap(grey, magnitudeMap);
  RankTransformMap(grey, rankMap);
  OrientationMap(grey, orientationMap);
  ColourCellMap(image, cellMap);
  QVGreyBitmapFloat orientation, rank, magnitude, cells;
  orientation.SetFromRed(orientationMap);
  rank.SetFromRed(rankMap);
  magnitude.SetFromRed(magnitudeMap);
  cells.SetFromRed(cellMap);
  TickProgress(1);
  const int32_t h = image.height;
  const int32_t w = image.width;
  if (!Searchable(h, w)) return;
  ScoreTable table(1, h, w);
  QVGreyBitmapFloat orientationWindow, rankWindow, magnitudeWindow, cellWindow, rawWindow;
  ProfileGrid whole;
  whole.step = 2;
  for (int32_t y = kMargin; y < h - kRowLimit; y += 2) {
    for (int32_t x = kMargin; x < w - kColumnLimit; x += 2) {
      CutProfileWindow(orientation, x, y, orientationWindow);
      CutProfileWindow(rank, x, y, rankWindow);
      CutProfileWindow(magnitude, x, y, magnitudeWindow);
      CutProfileWindow(cells, x, y, cellWindow);
      // Magnitude is cut a second time because the equalisation below rewrites magnitudeWindow,
      // while channel 4 and the peak score need the unequalised values.
      CutProfileWindow(magnitude, x, y, rawWindow);
      EqualiseHistogram(rankWindow, 2);
      EqualiseHistogramQuadrants(magnitudeWindow, 2);
      float h0 = 0.0f, t0 = 0.0f, h1 = 0.0f, t1 = 0.0f, h2 = 0.0f, t2 = 0.0f;
      float h3 = 0.0f, t3 = 0.0f, h4 = 0.0f, t4 = 0.0f;
      ProfileChannelScore(model, 0, orientationWindow.data, whole, true, &h0);
      ProfileOrientationTemplateScore(model, orientationWindow.data, whole, &t0);
      ProfileChannelScore(model, 1, rankWindow.data, whole, false, &h1);
      ProfileTemplateScore(model, 1, rankWindow.data, whole, &t1);
      ProfileChannelScore(model, 2, magnitudeWindow.data, whole, false, &h2);
      // Channel 2 needs a scorer of its own: its template holds class numbers 1 to 3, where
      // channels 1, 3 and 4 hold signed weights.
      ProfileClassTemplateScore(model, magnitudeWindow.data, whole, &t2);
      ProfileChannelScore(model, 3, cellWindow.data, whole, false, &h3);
      ProfileTemplateScore(model, 3, cellWindow.data, whole, &t3);
      ProfileChannelScore(model, 4, rawWindow.data, whole, false, &h4);
      ProfileTemplateScore(model, 4, rawWindow.data, whole, &t4);
      const float o = h0 * HistogramWeight(model, 0) + t0 * TemplateWeight(model, 0);
      const float r = h1 * HistogramWeight(model, 1) + t1 * TemplateWeight(model, 1);
      const float m = h2 * HistogramWeight(model, 2) + t2 * TemplateWeight(model, 2);
      const float s = h3 * HistogramWeight(model, 3) + t3 * TemplateWeight(model, 3);
      const float n = h4 * HistogramWeight(model, 4) + t4 * TemplateWeight(model, 4);
      // The grouping fixes the order of the float additions; another order could round
      // differently.
      const float total = (((o + r) + m) + s) + n;
      if (-total < *bestTotal) *bestTotal = -total;
      for (int32_t q = 0; q < kQuadrants; ++q) {
        float peak = 0.0f;
        ProfilePeakScore(peaks, magnitudeWindow.data, rawWindow.data, ProfileQuadrant(q, 2), &peak);
        table.At(0, q, y, x) = -peak;
      }
    }
  }
  // The peak scores are combined in a separate pass for the same reason as in LocateProfile: the
  // neighbours must all be stored first.
  for (int32_t y = kMargin; y < h - kRowLimit; y += 2) {
    for (int32_t x = kMargin; x < w - kColumnLimit; x += 2) {
      float sum = 0.0f;
      for (int32_t q = 0; q < kQuadrants; ++q) sum += table.NearMinimum(0, q, y, x);
      // Quadrant peaks of 1, 2, 1.5 and 0.5 are stored negated, sum to -5 and give -20.
      const float k = 4.0f * sum;
      if (k < *bestPeak) *bestPeak = k;
    }
  }
}
