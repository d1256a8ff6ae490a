/*
 * Scores the upper and lower halves of a window separately and moves a chosen window to the
 * midpoint of the two halves' best positions. RefineProfileWindow tries each position near the
 * choice; ProfileWindowScores cuts and equalises the three maps there and has HalfScore turn the
 * model sums into one cost per half. Each half keeps its own minimum, so the two may settle on
 * different windows.
 */
#include "location/profile_window_refinement.h"

#include <algorithm>

#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "location/profile_scores.h"

namespace {

// The first row of the lower half. The model's rank windows are equalised
// in the upper half only: the level search's score grid of the lower
// quadrants (from this row, step 3) never meets the equalisation grid
// (rows 0, 3, ...).
constexpr int32_t kLowerHalfRow = 43;

void Cut(const QVGreyBitmapFloat& image, int32_t x, int32_t y, QVGreyBitmapFloat& window) {
  CutWindow(image, x, y, kProfileWindowWidth, kProfileWindowHeight, window);
}

float HalfScore(const ZEPProfileModel& model, const QVGreyBitmapFloat& orientation,
                const QVGreyBitmapFloat& rank, const QVGreyBitmapFloat& magnitude,
                const ProfileGrid& g) {
  float s[6] = {};
  ProfileGridScores(model, orientation.data, rank.data, magnitude.data, g, s);
  float score = 0.0f;
  for (int32_t c = 0; c < 3; ++c) {
    // The model sums are subtracted, so a better match gives a lower cost. A channel whose count
    // is 0 has weight 0 and drops out.
    score -= s[c] * HistogramWeight(model, c) + s[3 + c] * TemplateWeight(model, c);
  }
  return score;
}

struct Best {
  float score = 0.0f;
  int32_t x = 0, y = 0;
  bool any = false;
  void Offer(float s, int32_t u, int32_t v) {
    // The strict comparison keeps the earlier of two equal scores, and the flag lets the first
    // offer in whatever its value.
    if (any && !(s < score)) return;
    score = s;
    x = u;
    y = v;
    any = true;
  }
};

}  // namespace

ProfileHalfScores ProfileWindowScores(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                                      int32_t x, int32_t y) {
  QVGreyBitmapFloat orientation, rank, rawRank, magnitude;
  Cut(*maps.orientation, x, y, orientation);
  Cut(*maps.rank, x, y, rank);
  Cut(*maps.rank, x, y, rawRank);
  Cut(*maps.magnitude, x, y, magnitude);
  EqualiseHistogram(rank, 1);
  // From element 43 * 84 = 3612 on, the rank window gets its values back as cut. This must follow
  // the equalisation, which works in place and would otherwise overwrite them.
  const size_t firstRaw = static_cast<size_t>(kLowerHalfRow) * kProfileWindowWidth;
  std::copy(rawRank.data + firstRaw, rawRank.data + kProfileWindowPixels, rank.data + firstRaw);
  EqualiseHistogramQuadrants(magnitude, 1);
  ProfileGrid upper, lower;
  upper.y1 = kLowerHalfRow;
  lower.y0 = kLowerHalfRow;
  ProfileHalfScores scores;
  scores.upper = HalfScore(model, orientation, rank, magnitude, upper);
  scores.lower = HalfScore(model, orientation, rank, magnitude, lower);
  return scores;
}

void RefineProfileWindow(const ZEPProfileModel& model, const ProfileLevelMaps& maps,
                         const ProfileWindowRange& range, int32_t radius, int32_t x, int32_t y,
                         double* refinedX, double* refinedY) {
  Best upper, lower;
  // The neighbourhood is clipped to the range: with radius 2, y = 1 and y0 = 0, rows 0..3 are
  // tried.
  for (int32_t v = std::max(y - radius, range.y0); v <= y + radius && v < range.y1; ++v) {
    for (int32_t u = std::max(x - radius, range.x0); u <= x + radius && u < range.x1; ++u) {
      const ProfileHalfScores s = ProfileWindowScores(model, maps, u, v);
      upper.Offer(s.upper, u, v);
      lower.Offer(s.lower, u, v);
    }
  }
  // Nothing was offered when the neighbourhood misses the range, so the position stays as it was.
  // Both halves are offered together, so testing one is enough. Otherwise best columns 10 and 11
  // give 10.5.
  if (!upper.any) {
    *refinedX = x;
    *refinedY = y;
    return;
  }
  *refinedX = (upper.x + lower.x) * 0.5;
  *refinedY = (upper.y + lower.y) * 0.5;
}
