// Measures the profile locator on a held-out right profile the way the
// automatic side analysis runs it: on the padded photo, one candidate
// window per pyramid level. A candidate names "S8  " at (x1, y1) and "FB  "
// at (x2, y2); its error is the larger of the two point distances from the
// truth, in units of D_s = |"S8  " - "FB  "|. The locator's two points
// always lie on one vertical line while "FB  " lies beside "S8  " on a
// leaning head, so each error is also given against the upright pair: the
// two points' heights on the vertical line through their midpoint.
#pragma once

#include <cstdint>
#include <string>

class ZEPFaceLocator;

namespace modeltrain {

struct ProfileLocationResult {
  uint64_t seed = 0;
  double ds = 0;            // |"S8  " - "FB  "|, photo pixels
  int first = 0, last = 0;  // the locator's level range
  int flagged = 0;          // levels with a candidate
  double lean = 0;          // the smallest possible error: |x of "S8  " - x of "FB  "| / 2
  double bestError = -1;    // the smallest error of a flagged level (-1: none)
  int bestLevel = -1;       // the flagged level whose scale fits the head best
  double bestLevelError = -1;
  double bestUpright = -1;  // the same against the upright pair
  double bestLevelUpright = -1;
  // The best-fitting level's signed offsets from the truth, D_s units
  // (x to the right, y down): "S8  " and "FB  ".
  double topDx = 0, topDy = 0, bottomDx = 0, bottomDy = 0;
};

// Runs the locator (its profile model built) on the right profile of the
// seed (evaluation range: 1000000 and up). False with a message when the
// render lacks its points or the locator raises an error.
bool EvaluateProfileLocation(ZEPFaceLocator& locator, uint64_t seed, ProfileLocationResult* result,
                             std::string* error);

}  // namespace modeltrain
