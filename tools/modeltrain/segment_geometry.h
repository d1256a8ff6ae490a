// The point of a line segment nearest to a given point, for the distances
// of found points to true outlines in the evaluations.
#pragma once

#include <algorithm>
#include <utility>

namespace modeltrain {

// The point of segment a-b nearest to p: the projection of p onto the
// segment's line, clamped to its ends; a when the segment has no length.
inline std::pair<double, double> NearestOnSegment(double px, double py, double ax, double ay,
                                                  double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  return {ax + t * dx, ay + t * dy};
}

}  // namespace modeltrain
