// The plausibility statistics of a contour fit (the colour fitter's
// fitAngle and fitScaleError) computed for any set of points, and the test
// of a fit against the truth: a person whose head is tilted, or larger
// than the model's mean, has a true profile with an angle and a scale
// error of its own, and a correct fit reports those, not zero.
#pragma once

#include <vector>

#include "foundation/float_vector.h"

namespace modeltrain {

struct FitStatistics {
  float angle = 0.0f;       // as fitAngle
  float scaleError = 0.0f;  // as fitScaleError: |1 - scale|
  float scale = 1.0f;       // the signed scale of the alignment
};

// The statistics the search reports for the points (x, y): the points,
// centred on their mean, aligned with uniform weights onto the target
// points (the model's uncentred mean shape in the search). False, *out
// unchanged, when there are no points or the counts differ.
bool StatisticsAgainst(const QVFloatVector& targetX, const QVFloatVector& targetY,
                       const std::vector<double>& x, const std::vector<double>& y,
                       FitStatistics* out);

// True when both statistics of the fit are within `limit` of the truth's:
// |angle - truth angle| < limit and |scale error - truth scale error| <
// limit.
bool StatisticsMatchTruth(const FitStatistics& fit, const FitStatistics& truth, float limit);

}  // namespace modeltrain
