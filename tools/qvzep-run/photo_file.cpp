#include "photo_file.h"

#include <cstdio>

#include "qvzep.h"

namespace {

constexpr size_t kMaxPhotoBytes = size_t{1} << 30;

}  // namespace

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
    if (photo.bytes.size() + n > kMaxPhotoBytes) {
      tooLarge = true;
      break;
    }
    photo.bytes.insert(photo.bytes.end(), buffer, buffer + n);
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || tooLarge) {
    error = path + (tooLarge ? ": too large for a photo" : ": read error");
    return false;
  }
  const std::vector<uint8_t>& b = photo.bytes;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    photo.kind = ZEP_PHOTO_JPEG;
  } else if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    photo.kind = ZEP_PHOTO_BMP;
  } else {
    error = path + ": neither a JPEG nor a BMP file";
    return false;
  }
  return true;
}
