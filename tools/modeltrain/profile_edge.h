// The profile contour as a picture shows it: the points "DN1" to "DN47" lie
// on the head's middle line, which a head turned a few degrees off the
// exact profile shows inside its outline. The contour searches fit the
// outline itself, so their models are trained on, and measured against,
// each contour point moved along its row to the outline's edge on the side
// the face looks to.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "modeltrain/training_picture.h"

namespace modeltrain {

// The outline's edge on the side of `facingRight`, row by row from the top:
// for every row that holds a drawn pixel (`meshIds` >= 0, width x height,
// row by row), the point half a pixel beyond its outermost drawn pixel.
// Empty when the sizes do not agree.
std::vector<std::pair<double, double>> OutlineEdge(const std::vector<int16_t>& meshIds,
                                                   int32_t width, int32_t height,
                                                   bool facingRight);

// Replaces every "DN<k>" of `points` (photo positions) by the point of
// `edge` (OutlineEdge) on its row (rounded). A point whose row the edge
// does not reach is left where it is.
void MoveProfilePointsToOutline(const std::vector<std::pair<double, double>>& edge,
                                PicturePoints* points);

}  // namespace modeltrain
