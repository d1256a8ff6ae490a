// Normalisation of the point lists of a morph to the extent of its source
// points.
#pragma once

#include "foundation/qv_matrix.h"

// offsets(j) = the minimum of column j over the n source rows, scale = the
// largest column range there; every element of source, target (n rows) and
// all (m rows), first c columns, becomes (value - offsets(j)) / scale.
// A largest range below 1e-15 raises 44 before anything is changed.
void CoordinateRanges(QV_MATRIX& source, QV_MATRIX& target, QV_MATRIX& all, float& scale,
                      QV_MATRIX& offsets, int n, int c, int m);
