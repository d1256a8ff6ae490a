// Feature-point and curve names inside the reconstruction are held without
// their padding ("FB"); a collection is asked with the blank-padded 4-byte
// id ("FB  "), first character in the lowest byte.
#pragma once

#include <cstdint>

#include "arraylib/zep_string.h"

// The name's four text bytes, zero bytes read as blanks.
uint32_t PaddedTag(const ZEPString& name);
// The id's text cut at its first blank.
ZEPString TrimmedTag(uint32_t id);
