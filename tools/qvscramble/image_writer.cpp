/*
 * Switches BMP and TGA pixel data between plain and scrambled by XOR, so one routine serves both
 * directions and a second run restores the file. Each toggle checks header, size and pixel extent,
 * then builds the keystream, and touches the bytes only after the last step that can fail. The
 * keystream has three bytes per pixel, unpadded, top row first, so the loops translate from each
 * file's own row order and pixel size.
 */
#include "qvscramble/image_writer.h"

#include "foundation/bitmap.h"
#include "foundation/bmp_image.h"
#include "foundation/image_file_limits.h"
#include "foundation/image_unscrambler.h"
#include "foundation/tga_image.h"

namespace {

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

// Keystream bytes of an image of that size, in the decoded bitmap's layout.
bool ImageKeystream(int32_t width, int32_t height, QV_Bitmap& keystream) {
  QVImageUnscrambler unscrambler;
  QV_Bitmap target(width, height);
  if (target.data == nullptr) return false;
  unscrambler.BuildKeystream(target);
  const QV_Bitmap* built = unscrambler.KeystreamImage();
  if (built == nullptr || built->data == nullptr) return false;
  // Copied out because the pointer comes from the local unscrambler, which is destroyed on return.
  keystream.CopyFrom(*built);
  return keystream.data != nullptr;
}

}  // namespace

bool ToggleScrambledBMP(std::vector<uint8_t>& file) {
  if (file.size() < static_cast<size_t>(kBmpHeaderSize)) return false;
  const bool plain = file[0] == 'B' && file[1] == 'M';
  if (!plain && !(file[0] == 'C' && file[1] == 'M')) return false;
  if ((file[28] | (file[29] << 8)) != 24) return false;
  const int32_t width = Le32(&file[18]);
  const int32_t height = Le32(&file[22]);
  if (!ImageSizeAccepted(width, height)) return false;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // Rows are padded to a multiple of four bytes, and for three-byte pixels the padding equals
  // width % 4: width 5 gives 15 + 1 = 16, width 6 gives 18 + 2 = 20.
  const size_t stride = rowBytes + static_cast<size_t>(width) % 4;
  // The last row may lack its padding.
  if (file.size() - kBmpHeaderSize < stride * static_cast<size_t>(height - 1) + rowBytes) {
    return false;
  }
  QV_Bitmap keystream;
  if (!ImageKeystream(width, height, keystream)) return false;
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* stored = &file[kBmpHeaderSize + static_cast<size_t>(r) * stride];
    const uint8_t* key = keystream.data + static_cast<size_t>(height - 1 - r) * rowBytes;
    for (size_t j = 0; j < rowBytes; ++j) stored[j] ^= key[j];
  }
  file[0] = plain ? 'C' : 'B';
  return true;
}

bool ToggleScrambledTGA(std::vector<uint8_t>& file) {
  if (file.size() < static_cast<size_t>(kTgaHeaderSize)) return false;
  const uint8_t type = file[2];
  if (file[1] != 0 || (type != 2 && type != 3) || file[16] != 32) return false;
  const int32_t width = file[12] | (file[13] << 8);
  const int32_t height = file[14] | (file[15] << 8);
  if (!ImageSizeAccepted(width, height)) return false;
  const size_t w = static_cast<size_t>(width);
  // file[0] is the length of the ID field that sits between header and pixels.
  const size_t start = kTgaHeaderSize + file[0];
  if (file.size() < start || file.size() - start < w * static_cast<size_t>(height) * 4) {
    return false;
  }
  const bool topDown = (file[17] & 0x20) != 0;
  QV_Bitmap keystream;
  if (!ImageKeystream(width, height, keystream)) return false;
  for (int32_t r = 0; r < height; ++r) {
    // Bit 0x20 of the descriptor marks top-down rows; otherwise stored row 0 is the bottom one and
    // takes the keystream's last row.
    const size_t y = topDown ? static_cast<size_t>(r) : static_cast<size_t>(height - 1 - r);
    uint8_t* stored = &file[start + static_cast<size_t>(r) * w * 4];
    const uint8_t* key = keystream.data + y * w * 3;
    for (size_t k = 0; k < w; ++k) {
      stored[4 * k] ^= key[3 * k];
      stored[4 * k + 1] ^= key[3 * k + 1];
      stored[4 * k + 2] ^= key[3 * k + 2];
      stored[4 * k + 3] ^= key[3 * k + 2];  // alpha takes the red byte's key
    }
  }
  file[2] = type == 2 ? 3 : 2;
  return true;
}
