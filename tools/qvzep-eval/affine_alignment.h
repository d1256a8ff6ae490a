// The 3D affine map (12 parameters) that carries one point list best onto
// another in the least-squares sense: a similarity that may also stretch
// and shear, so that a head of the wrong proportions still lands its
// points where the person's are.
#pragma once

#include <vector>

#include "synthhead/synth_types.h"

namespace qvzep_eval {

struct AffineMap {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  synth::Vec3 Apply(synth::Vec3 p) const;
};

// False (and the identity) with fewer than four pairs or points that lie
// in one plane.
bool AlignAffine(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to,
                 AffineMap* map);

}  // namespace qvzep_eval
