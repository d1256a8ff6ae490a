// Photo files given on the command line: JPEG or BMP, recognised by their
// first bytes and handed to the library as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PhotoFile {
  std::vector<uint8_t> bytes;
  uint8_t kind = 0;  // ZEP_PHOTO_JPEG or ZEP_PHOTO_BMP
};

// False with a message when the file cannot be read or is neither a JPEG
// nor a BMP file.
bool ReadPhotoFile(const std::string& path, PhotoFile& photo, std::string& error);
