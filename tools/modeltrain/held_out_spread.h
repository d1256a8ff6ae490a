// The spread a shape section allows, measured on shapes it was not trained
// on. A search keeps its shape parameters within a Mahalanobis limit
// (ShapeParameterNorm, the root of the sum of b_k^2 / lambda_k over the
// modes the reader uses). Eigenvalues from a dozen examples understate how
// far a new person lies from the mean along the modes, so held-out true
// shapes often need a norm above the limit and the search clips the very
// shape it should reach. These helpers measure leave-one-out norms and
// widen the eigenvalues until the left-out examples fit within the limit.
#pragma once

#include <string>
#include <vector>

#include "modeltrain/shape_statistics.h"

namespace modeltrain {

// The number of modes a reader with this variance fraction uses (the
// reader's own rule, for a section's eigenvalues as the trainer holds them).
int UsedModeCount(const std::vector<float>& eigenvalues, float varianceFraction);

// The Mahalanobis norm over the first `modes` modes of `shape` (its n x's,
// then its n y's) after its unit-weight similarity alignment onto the
// section's mean.
double ParameterNorm(const ShapeSectionData& section, const std::vector<float>& shape, int modes);

// The norm of each example against the section trained on the others.
bool LeaveOneOutNorms(const std::vector<std::vector<float>>& shapes, float varianceFraction,
                      std::vector<double>* norms, std::string* error);

// Multiplies the eigenvalues of `section` (trained on `shapes`) by the
// square of (largest leave-one-out norm / limit) when that is above 1, so
// that every example, left out of the model, lies within the limit. The
// mode count a reader uses does not change. Returns the factor applied
// (1 when none), 0 with a message on failure.
double WidenToHeldOutShapes(const std::vector<std::vector<float>>& shapes, float varianceFraction,
                            float limit, ShapeSectionData* section, std::string* error);

}  // namespace modeltrain
