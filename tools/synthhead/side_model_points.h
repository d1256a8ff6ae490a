// The point orders of the side models: the profile contour searches, the
// ear, the 134-point side model, the outline model and the prior-map part,
// all in the order the side analysis reads them by index.
#pragma once

#include "synthhead/model_point_dictionary.h"

namespace synth {

// The entries of one of the side lists (kSideUpperProfile .. kSidePriorPart).
const std::vector<ModelPointRef>& SideModelPoints(ModelPointList list);

// Side model indices of its parts: the ear (35 points from 52) and the
// profile contour "DN1" to "DN47" (from 87).
constexpr int kSideModelEarStart = 52;
constexpr int kSideModelProfileStart = 87;

}  // namespace synth
