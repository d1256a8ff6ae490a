/*
 * Reads a whole file into memory and hands the bytes to the JPEG decoder, reporting failures as
 * messages.
 */
#include "modeltrain/jpeg_photo.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/jpeg_memory.h"

namespace modeltrain {

bool ReadJpegPhoto(const std::string& file, QV_Bitmap* photo, std::string* error) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    *error = "cannot open " + file;
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  // An empty file is turned away before the decoder is called and gets the same message as a
  // failed decode.
  if (bytes.empty() || !DecodeJPEGBuffer(photo, bytes.data(), bytes.size())) {
    *error = file + " is not a JPEG this decoder reads";
    return false;
  }
  return true;
}

}  // namespace modeltrain
