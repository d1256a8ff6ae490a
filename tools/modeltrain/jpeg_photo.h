// Reads a JPEG file into a photo, for the evaluation tools that run the
// analyses on real photographs.
#pragma once

#include <string>

#include "foundation/bitmap.h"

namespace modeltrain {

// False with a message when the file cannot be read or decoded.
bool ReadJpegPhoto(const std::string& file, QV_Bitmap* photo, std::string* error);

}  // namespace modeltrain
