// The photo decoders the job uses, in one place: JPEG and BMP held in memory.
#pragma once

#include "foundation/bmp_image.h"
#include "foundation/image_file_limits.h"
#include "foundation/jpeg_memory.h"
