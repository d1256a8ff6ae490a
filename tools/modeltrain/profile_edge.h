// The profile contour as a picture shows it: the points "DN1" to "DN47" lie
// on the head's middle line, which a head turned a few degrees off the
// exact profile shows inside its outline. The contour searches fit the
// outline itself, so their models are trained on, and measured against,
// each contour point moved along its row to the outline's edge on the side
// the face looks to.
#pragma once

#include <cstdint>
#include <vector>

#include "modeltrain/training_picture.h"

namespace modeltrain {

// Replaces every "DN<k>" of `points` (photo positions) by its place on the
// outline: at its row (rounded), half a pixel beyond the outermost drawn
// pixel (`meshIds` >= 0, width x height, row by row) on the side of `facingRight`. A
// point whose row lies outside the picture or holds no drawn pixel is left where it is.
void MoveProfilePointsToOutline(const std::vector<int16_t>& meshIds, int32_t width,
                                int32_t height, bool facingRight, PicturePoints* points);

}  // namespace modeltrain
