// The fixed vocabulary of the reconstruction's views: which named points
// and curves of a photo take part for each view type (0 right profile,
// 1 front, 2 left profile).
#pragma once

#include "arraylib/mw_array.h"

// The names of the type as a character matrix, one name per row padded to
// 4 characters, duplicates included and unsorted; the empty array for any
// other type.
_mwArray ViewPointNameRows(int viewType);
_mwArray ViewCurveNameRows(int viewType);
