// Where the feature points of the "FUND" collection lie on a synthetic
// head: a direction (theta, phi) in the head's canonical surface
// coordinates (synthhead/head_surface.h) for every point of the middle line
// and of the person's right side. The left-side points are the mirrors of
// the right-side ones (phi negated). The directions are the same for every
// person; the person's shape moves the surface, and the points with it.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct FeaturePointDirection {
  std::string id;  // without trailing blanks
  double theta;    // degrees from the top
  double phi;      // degrees around; 0 in front, negative on the right side
};

// The middle-line and right-side points, each once.
std::vector<FeaturePointDirection> RightAndMiddleFeaturePoints();

}  // namespace synth
