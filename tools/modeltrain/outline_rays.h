// Places points on a lower face outline by direction from the eye centre.
// A point spaced evenly along the outline from a named point that only the
// head's mesh fixes (how far down the cheek "FR3 " sits differs from person
// to person) cannot be found in a picture: the outline is smooth there. A
// point where a ray from the midpoint of the outer eye corners, at a fixed
// angle to the eye line, meets the outline is fixed by the picture alone.
// These points still slide along the outline with the head's turn (the
// eyes, in front, cross the picture more than the outline's sides), and the
// 74-point search follows that only in part. Rays from the eye midpoint
// moved along the eye line towards the middle of the first rays' points
// were measured and left: half the way took the slide with the turn away
// and brought 78.0 / 81.5 % of the searches within 1.5 px to 87.5 / 89.5 %
// on seeds 1000000-199 / 1000200-399 (a quarter of the way 85.5 / 87.0 %),
// but the 74 true points then foretold the 98-point mouth worse (pinned fit
// 2.90 -> 3.36 px) and the automatic analysis ended with all nine guide
// points within 0.08 D on 87 of 100 renders (seeds 1000000-099) either way
// instead of 93. With the outline model's statistics of five times the
// persons (see kOutlineShapePersonsPerRender) the half way gave 89 of 100
// against 96 from the eye midpoint, the 74-point figures as before.
#pragma once

#include <utility>
#include <vector>

namespace modeltrain {

using OutlinePoints = std::vector<std::pair<double, double>>;

// The first angle (degrees below the eye line, turning from the side of
// the face towards the chin) of the lower outlines' rays. "FR3 " / "FL3 "
// lie 20 degrees below it on the training heads (3.4 degrees standard
// deviation): the first rays pass below them on nearly every head and meet
// the traced outline itself.
constexpr double kOutlineFirstRayDegrees = 26.0;

// Where the ray from `centre` in direction cos(a) * outward + sin(a) * down
// first meets the polyline `outline`, for each angle a (degrees) of
// `angles`; `outward` and `down` are unit vectors. False when a ray misses
// the polyline (the points are then left incomplete).
bool OutlineRayPoints(const OutlinePoints& outline, std::pair<double, double> centre,
                      std::pair<double, double> outward, std::pair<double, double> down,
                      const std::vector<double>& angles, OutlinePoints* points);

// `count` angles from `first` towards 90 (straight down) in steps of
// (90 - first) / `intervals`.
std::vector<double> OutlineRayAngles(double first, int count, int intervals);

}  // namespace modeltrain
