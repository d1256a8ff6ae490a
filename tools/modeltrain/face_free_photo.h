#pragma once
// Pictures without a face, on which the automatic analyses must find none.
#include <cstdint>

#include "foundation/bitmap.h"

namespace modeltrain {

// A width x height picture of background alone: clutter for an even seed,
// noise for an odd one, with the renderer's pixel noise on top.
void RenderFaceFreePhoto(uint64_t seed, int32_t width, int32_t height, QV_Bitmap* photo);

}  // namespace modeltrain
