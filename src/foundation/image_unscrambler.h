// Scrambled BMP and TGA images: their pixel bytes, laid out as the bitmap
// holds them (rows top-down, blue, green, red), are XORed with the keystream
// of the fixed image seed (scramble_settings.h). Every image starts the
// keystream afresh. Obfuscation, not protection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/keystream.h"
#include "foundation/small_block_pool.h"

class QVImageUnscrambler : public PoolObject {
 public:
  QVImageUnscrambler();
  QVImageUnscrambler(const QVImageUnscrambler&) = delete;
  QVImageUnscrambler& operator=(const QVImageUnscrambler&) = delete;
  ~QVImageUnscrambler();

  // Lays out the keystream as an image of the target's size: its pixel bytes
  // in memory order are the bytes of whole keystream words, least significant
  // first; the last (width * height * 3) mod 4 bytes are 0. The stream is
  // then back at its start.
  void BuildKeystream(const QV_Bitmap& target);
  const QV_Bitmap* KeystreamImage() const { return keystreamImage; }

  // XORs every pixel byte j of the bitmap with keystream byte j. The same
  // call scrambles and unscrambles.
  void UnscrambleBitmap(QV_Bitmap& bitmap);
  // XORs alpha byte i with keystream byte 3 * i + 2: the byte that the red of
  // pixel i of a colour image of the same size takes.
  void UnscrambleAlpha(QV_AlphaBitmap& alpha);

 private:
  // Visits the keystream bytes of an image of `pixels` pixels: calls
  // apply(j, byte) for j = 0 .. 4 * floor(3 * pixels / 4) - 1, then reseeds.
  template <typename Apply>
  void RunKeystream(size_t pixels, Apply apply);

  QV_Bitmap* keystreamImage = nullptr;
  KeystreamState* state = nullptr;
  uint32_t imageSeed = kImageSeed;
};
