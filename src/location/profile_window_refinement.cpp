#include "location/profile_window_refinement.h"

#include <algorithm>

#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "location/profile_scores.h"

namespace {

// The model's rank windows are equalised in their upper quadrants only:
// the level search's score grid of the lower quadrants (from row 43, step
// 3) never meets the equalisation grid (rows 0, 3, ...).
constexpr int32_t kFirstRawRankRow = 43;

void Cut(const QVGreyBitmapFloat& image, int32_t x, int32_t y, QVGreyBitmapFloat& window) {
  CutWindow(image, x, y, kProfileWindowWidth, kProfileWindowHeight, window);
}

}  // namespace

float ProfileWindowScore(const ZEPProfileModel& model, const ProfileLevelMaps& maps, int32_t x,
                         int32_t y) {
  QVGreyBitmapFloat orientation, rank, rawRank, magnitude;
  Cut(*maps.orientation, x, y, orientation);
  Cut(*maps.rank, x, y, rank);
  Cut(*maps.rank, x, y, rawRank);
  Cut(*maps.magnitude, x, y, magnitude);
  EqualiseHistogram(rank, 1);
  const size_t firstRaw = static_cast<size_t>(kFirstRawRankRow) * kProfileWindowWidth;
  std::copy(rawRank.data + firstRaw, rawRank.data + kProfileWindowPixels, rank.data + firstRaw);
  EqualiseHistogramQuadrants(magnitude, 1);
  const ProfileGrid all;
  float h[3] = {}, t[3] = {};
  ProfileChannelScore(model, 0, orientation.data, all, true, &h[0]);
  ProfileChannelScore(model, 1, rank.data, all, false, &h[1]);
  ProfileChannelScore(model, 2, magnitude.data, all, false, &h[2]);
  ProfileOrientationTemplateScore(model, orientation.data, all, &t[0]);
  ProfileTemplateScore(model, 1, rank.data, all, &t[1]);
  ProfileClassTemplateScore(model, magnitude.data, all, &t[2]);
  float score = 0.0f;
  for (int32_t c = 0; c < 3; ++c) {
    score -= h[c] * HistogramWeight(model, c) + t[c] * TemplateWeight(model, c);
  }
  return score;
}

void RefineProfileWindow(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                         const ProfileWindowRange& range, int32_t radius, int32_t* x, int32_t* y) {
  const int32_t cx = *x, cy = *y;
  float best = 0.0f;
  bool any = false;
  for (int32_t v = std::max(cy - radius, range.y0); v <= cy + radius && v < range.y1; ++v) {
    for (int32_t u = std::max(cx - radius, range.x0); u <= cx + radius && u < range.x1; ++u) {
      const float score = ProfileWindowScore(model, maps, u, v);
      if (!any || score < best) {
        best = score;
        *x = u;
        *y = v;
        any = true;
      }
    }
  }
}
