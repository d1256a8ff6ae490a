// The photo decoders the job uses, in one place: JPEG and BMP held in memory.
#pragma once

#include "foundation/jpeg_memory.h"

#if __has_include("foundation/bmp_memory.h")
#include "foundation/bmp_memory.h"
#define QVZEP_HAVE_BMP_MEMORY 1
#else
// TEMPORARY until the BMP reader lands: BMP photos are refused.
#include <cstddef>
#include <cstdint>
inline bool ProbeBMPBuffer(const uint8_t*, size_t, int32_t*, int32_t*, int32_t*) { return false; }
inline bool DecodeBMPBuffer(QV_Bitmap*, const uint8_t*, size_t) { return false; }
#endif
