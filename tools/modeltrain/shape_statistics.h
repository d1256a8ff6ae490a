// The shape section of a model from example shapes: generalised Procrustes
// alignment with the engine's similarity alignment, then principal
// components of the aligned shapes (covariance over n - 1, the foundation's
// singular value decomposition).
#pragma once

#include <string>
#include <vector>

namespace modeltrain {

struct ShapeSectionData {
  std::vector<float> mean;          // the n x's, then the n y's
  std::vector<float> eigenvalues;   // descending, all positive
  std::vector<float> eigenvectors;  // 2n x m, one unit mode a column, column by column
  int Modes() const { return static_cast<int>(eigenvalues.size()); }
};

// Each shape holds its n x's then its n y's, in the frame of the model. The
// mean is stored at the examples' average pose in that frame (average scale,
// angle and translation of the poses that map the aligned mean onto each
// example), and the examples are aligned onto it before their covariance is
// taken, so that the modes have that scale. Modes whose eigenvalue is not
// above 1e-6 of the largest are left out (they hold no variation of the
// examples). False with a message for fewer than 3 shapes or unequal sizes.
bool TrainShapeSection(const std::vector<std::vector<float>>& shapes, ShapeSectionData* out,
                       std::string* error);

// Drops every mode after the first `count` (none when the section has no
// more).
void KeepLeadingModes(int count, ShapeSectionData* section);

}  // namespace modeltrain
