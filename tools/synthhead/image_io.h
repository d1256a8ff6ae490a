// Writing pictures: PNG (libpng, no time stamp, so the same picture gives
// the same bytes) and baseline JPEG (the library's own encoder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synthhead/synth_types.h"

namespace synth {

bool EncodePng(const Image& image, std::vector<uint8_t>* bytes);
bool EncodeJpeg(const Image& image, int quality, std::vector<uint8_t>* bytes);
// By the name's extension (.png, .jpg or .jpeg); false with a message.
bool WriteImageFile(const std::string& path, const Image& image, int jpegQuality, std::string* error);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace synth
