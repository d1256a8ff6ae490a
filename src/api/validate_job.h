// The value checks of the host's two records before a job starts.
#pragma once

#include <cstdint>

#include "api/host_records.h"

// Codes accepted in the guide-point lists (0, an unused entry, included).
bool IsAcceptedFrontPointCode(int32_t code);
bool IsAcceptedSidePointCode(int32_t code);
bool IsAcceptedHairCode(int32_t code);   // 1 (not yet known) included
bool IsAcceptedSpecsCode(int32_t code);  // 1 (not yet known) included

// Returns 0 when both records are usable, else an API result. A null prefs
// gives 12 and a null photos 9 at once; of the later checks the last one
// that fails decides (hair code 13, hair colour 14, specs code 15, specs
// colour 16, front point code 10, front data 3, front kind 9, then, only
// with side data, side point code 11 and side kind 9).
int ValidateJob(const UserPrefs* prefs, const InputPhotos* photos);
