// Limits on the images that the BMP and TGA readers and the JPEG decoder take
// on, checked before any pixel storage is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kImageFileMaxSide = 16384;
constexpr size_t kImageFileMaxPixels = 100000000;

// True for 1 .. kImageFileMaxSide on each side and at most
// kImageFileMaxPixels in all.
inline bool ImageSizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kImageFileMaxSide && height <= kImageFileMaxSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kImageFileMaxPixels;
}
