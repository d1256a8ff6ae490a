/*
 * Casts rays from a centre and keeps each one's nearest crossing with a polyline, one point per
 * angle in the order given. OutlineRayAngles can supply the evenly spaced angles; OutlineRayPoints
 * turns each into a direction and tests it against every segment through RayMeetsSegment. The
 * polyline is taken as open: no segment joins its last point to its first.
 */
#include "modeltrain/outline_rays.h"

#include <cmath>

#include "foundation/elementary_functions.h"

namespace modeltrain {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ray parameter t >= 0 where centre + t * v meets segment a-b, or a
// negative value when it does not.
double RayMeetsSegment(std::pair<double, double> c, double vx, double vy,
                       std::pair<double, double> a, std::pair<double, double> b) {
  const double ex = b.first - a.first, ey = b.second - a.second;
  const double denominator = vx * ey - vy * ex;
  // The denominator is the cross product of ray and segment; near zero they are parallel or the
  // segment has no length, so no single crossing exists.
  if (std::fabs(denominator) < 1e-12) return -1.0;
  const double wx = a.first - c.first, wy = a.second - c.second;
  const double t = (wx * ey - wy * ex) / denominator;
  const double s = (wx * vy - wy * vx) / denominator;
  // A negative t lies behind the centre. s is the place along a-b with both ends included, so a
  // vertex belongs to both of its segments.
  if (t < 0.0 || s < 0.0 || s > 1.0) return -1.0;
  return t;
}

}  // namespace

bool OutlineRayPoints(const OutlinePoints& outline, std::pair<double, double> centre,
                      std::pair<double, double> outward, std::pair<double, double> down,
                      const std::vector<double>& angles, OutlinePoints* points) {
  points->clear();
  for (double degrees : angles) {
    const double a = degrees * kPi / 180.0;
    const double vx = qvmath::Cos(a) * outward.first + qvmath::Sin(a) * down.first;
    const double vy = qvmath::Cos(a) * outward.second + qvmath::Sin(a) * down.second;
    double best = -1.0;
    for (size_t k = 0; k + 1 < outline.size(); ++k) {
      const double t = RayMeetsSegment(centre, vx, vy, outline[k], outline[k + 1]);
      if (t >= 0.0 && (best < 0.0 || t < best)) best = t;
    }
    if (best < 0.0) return false;
    points->push_back({centre.first + best * vx, centre.second + best * vy});
  }
  return true;
}

std::vector<double> OutlineRayAngles(double first, int count, int intervals) {
  std::vector<double> angles;
  // The step does not depend on `count`: from 26 with 4 intervals it is 16, giving 26, 42, 58, 74,
  // and 90 only when count reaches 5.
  for (int k = 0; k < count; ++k) angles.push_back(first + k * (90.0 - first) / intervals);
  return angles;
}

}  // namespace modeltrain
