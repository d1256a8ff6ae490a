// Where the feature points of the "FUND" collection lie on the sample head
// surface: a direction (theta, phi) on HeadSurface for every point of the
// middle line and of the person's right side. The left-side points are the
// mirrors of the right-side ones (phi negated).
#pragma once

#include <string>
#include <vector>

struct FeaturePointDirection {
  std::string id;  // without trailing blanks
  double theta;    // degrees from the top
  double phi;      // degrees around; 0 in front, negative on the right side
};

// The middle-line and right-side points, each once.
std::vector<FeaturePointDirection> RightAndMiddleFeaturePoints();
