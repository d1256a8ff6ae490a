/*
 * Loads a photo into memory, recognises it as JPEG or BMP by its first bytes, and for a JPEG walks
 * the marker segments to find the channel count. A JPEG whose frame header is not found is still
 * accepted, with a count of 0.
 */
#include "photo_file.h"

#include <cstdio>

#include "qvzep.h"

namespace {

constexpr size_t kMaxPhotoBytes = size_t{1} << 30;

// Start-of-frame markers: C0 to CF except C4 (Huffman tables), C8
// (reserved) and CC (arithmetic conditioning).
bool StartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

int JpegColourChannels(const std::vector<uint8_t>& b) {
  size_t at = 2;  // after the start-of-image marker
  // Four bytes are the marker and its length field, so the reads below stay in bounds.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return 0;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 0;  // scan data or end: no frame
    const size_t length = static_cast<size_t>(b[at + 2]) << 8 | b[at + 3];
    // The length includes its own two bytes, so less than 2 is malformed. The subtraction cannot
    // wrap, given the loop condition.
    if (length < 2 || length > b.size() - at - 2) return 0;
    // Frame header: length, precision, height, width, then the channels.
    if (StartOfFrame(marker)) return length >= 8 ? b[at + 9] : 0;
    at += 2 + length;
  }
  return 0;
}

std::string JpegColourLayout(int channels) {
  switch (channels) {
    case 1:
      return "greyscale (1 channel)";
    case 3:
      return "3-channel colour";
    case 4:
      return "CMYK or YCCK (4 channels)";
    default:
      // A count of 0 would read "0-channel", so handle a missing header before calling.
      return std::to_string(channels) + "-channel";
  }
}

bool ReadPhotoFile(const std::string& path, PhotoFile& photo, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot open";
    return false;
  }
  photo.bytes.clear();
  uint8_t buffer[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Tested before the insert, so the stored bytes never exceed the limit of 1 GiB.
    if (photo.bytes.size() + n > kMaxPhotoBytes) {
      tooLarge = true;
      break;
    }
    photo.bytes.insert(photo.bytes.end(), buffer, buffer + n);
  }
  // Has to be asked before fclose, after which the stream may no longer be used.
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || tooLarge) {
    error = path + (tooLarge ? ": too large for a photo" : ": read error");
    return false;
  }
  const std::vector<uint8_t>& b = photo.bytes;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    photo.kind = ZEP_PHOTO_JPEG;
    photo.colourChannels = JpegColourChannels(b);
  } else if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    photo.kind = ZEP_PHOTO_BMP;
  } else {
    error = path + ": neither a JPEG nor a BMP file";
    return false;
  }
  return true;
}
