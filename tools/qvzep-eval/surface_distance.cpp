/*
 * Compares two depth maps pixel by pixel and reduces the differences that pass the skin, depth and
 * outline tests to one RMS.
 */
#include "surface_distance.h"

#include <algorithm>
#include <cmath>

namespace qvzep_eval {
namespace {

// Even-odd rule.
bool Inside(const std::vector<std::pair<double, double>>& polygon, double x, double y) {
  bool inside = false;
  // Starting j at the last vertex includes the closing edge.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = polygon[i].first, yi = polygon[i].second;
    const double xj = polygon[j].first, yj = polygon[j].second;
    // The first test rules out horizontal edges, so the division is never by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace

SurfaceDistance SkinMaskSurfaceDistance(const std::vector<float>& headDepth,
                                        const std::vector<float>& truthDepth,
                                        const std::vector<uint8_t>& truthSkin, int width,
                                        const std::vector<std::pair<double, double>>& outline) {
  SurfaceDistance d;
  if (outline.size() < 3 || width <= 0) return d;
  // Maps of unequal length are compared over the shortest.
  const size_t n = std::min({headDepth.size(), truthDepth.size(), truthSkin.size()});
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // A depth of 0 or less means nothing was drawn there.
    if (!truthSkin[i] || headDepth[i] <= 0 || truthDepth[i] <= 0) continue;
    // Pixel centres: with width 4, index 6 is tested at (2.5, 1.5).
    const double x = static_cast<double>(i % static_cast<size_t>(width)) + 0.5;
    const double y = static_cast<double>(i / static_cast<size_t>(width)) + 0.5;
    if (!Inside(outline, x, y)) continue;
    const double e = static_cast<double>(headDepth[i]) - truthDepth[i];
    sum += e * e;
    ++d.pixels;
  }
  if (d.pixels > 0) d.rms = std::sqrt(sum / static_cast<double>(d.pixels));
  return d;
}

}  // namespace qvzep_eval
