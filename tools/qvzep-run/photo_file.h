// Photo files given on the command line: JPEG or BMP, recognised by their
// first bytes and handed to the library as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PhotoFile {
  std::vector<uint8_t> bytes;
  uint8_t kind = 0;  // ZEP_PHOTO_JPEG or ZEP_PHOTO_BMP
  // A JPEG file's colour channels as its frame header gives them; 0 when
  // the header was not found (and for BMP files).
  int colourChannels = 0;
};

// The channel count of a JPEG file's frame header, or 0 when the header is
// not found within the bytes.
int JpegColourChannels(const std::vector<uint8_t>& bytes);

// Words for a JPEG colour layout by its channel count: "greyscale
// (1 channel)", "CMYK or YCCK (4 channels)", "2-channel", ...
std::string JpegColourLayout(int channels);

// False with a message when the file cannot be read or is neither a JPEG
// nor a BMP file.
bool ReadPhotoFile(const std::string& path, PhotoFile& photo, std::string& error);
