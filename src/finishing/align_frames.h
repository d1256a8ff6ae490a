// The similarity transform between two point frames, used to turn a
// glasses arm about the ear point.
#pragma once

#include "scenegraph/matrix4x4.h"

class QVSG_VECTOR3;

// The transform that carries A to D and B to E and turns the plane of A, B,
// C onto the plane of D, E, F, scaling uniformly by |E - D| / |B - A|. Each
// frame is built from e = B - A (length L), n = (C - A) x e and m = e x n,
// each normalised and then scaled by L, as the matrix with the columns n,
// m, e and A; the result is frame (D, E, F) times the inverse of frame
// (A, B, C) (through the identity when that frame is singular).
QVSG_MATRIX4X4 AlignFrames(const QVSG_VECTOR3& a, const QVSG_VECTOR3& b, const QVSG_VECTOR3& c,
                           const QVSG_VECTOR3& d, const QVSG_VECTOR3& e, const QVSG_VECTOR3& f);
