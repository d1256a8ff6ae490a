// Unit normals, tangents and profile end points of one contour. One routine
// for the search steps, the trainers and the colour fitter.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"

// For each point i of the contour (px, py): the unit normal N_i, the unit
// tangent T_i = (N_i.y, -N_i.x) (the direction of travel), and the end points
// A_i = p_i + reach N_i, B_i = p_i - reach N_i. A segment's normal is
// (-(b.y - a.y), b.x - a.x) over its length; a point takes the mean of the
// normals of its two segments (a closed contour, open = 0, wraps; the ends of
// an open one take their single segment), made unit. A segment of zero
// length takes the normal of the segment before it (of the first proper one
// when none comes before); a point whose normals cancel, or a contour without
// any proper segment, takes the previous point's normal ((1, 0) for the
// first). The outputs are resized to the point count, which is returned.
int32_t ContourNormals(const QVFloatVector& px, const QVFloatVector& py, QVFloatVector& endAX,
                       QVFloatVector& endAY, QVFloatVector& endBX, QVFloatVector& endBY,
                       QVFloatVector& tangentX, QVFloatVector& tangentY, float reach, int32_t open);
