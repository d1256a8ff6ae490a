/*
 * Generates a keystream in one private routine and hands it, byte by byte, to a callback. The
 * public operations differ mainly in that callback: store the byte, XOR it into a colour image, or
 * XOR every third one into an alpha plane. They share one generator state, which must stand at the
 * stream's start when a call begins.
 */
#include "foundation/image_unscrambler.h"

#include <cstring>

QVImageUnscrambler::QVImageUnscrambler() {
  keystreamImage = new QV_Bitmap;
  state = new KeystreamState;
  if (state != nullptr) SeedKeystream(*state, imageSeed);
}

QVImageUnscrambler::~QVImageUnscrambler() {
  delete keystreamImage;
  delete state;
}

template <typename Apply>
void QVImageUnscrambler::RunKeystream(size_t pixels, Apply apply) {
  if (state == nullptr) return;
  // Whole words only: 5 pixels have 15 bytes, so 3 words cover bytes 0 to 11 and the last 3 are
  // not visited.
  const size_t words = pixels * 3 / 4;
  for (size_t w = 0; w < words; ++w) {
    const uint32_t word = NextKeystreamWord(*state);
    apply(4 * w, static_cast<uint8_t>(word));
    apply(4 * w + 1, static_cast<uint8_t>(word >> 8));
    apply(4 * w + 2, static_cast<uint8_t>(word >> 16));
    apply(4 * w + 3, static_cast<uint8_t>(word >> 24));
  }
  // Without this, a second XOR pass would continue mid-stream and not undo the first.
  SeedKeystream(*state, imageSeed);
}

void QVImageUnscrambler::BuildKeystream(const QV_Bitmap& target) {
  if (keystreamImage == nullptr) return;
  keystreamImage->Resize(target.width, target.height);
  uint8_t* bytes = keystreamImage->data;
  if (bytes == nullptr) return;
  const size_t count = keystreamImage->ByteCount();
  std::memset(bytes + count / 4 * 4, 0, count % 4);
  RunKeystream(count / 3, [bytes](size_t j, uint8_t k) { bytes[j] = k; });
}

void QVImageUnscrambler::UnscrambleBitmap(QV_Bitmap& bitmap) {
  uint8_t* bytes = bitmap.data;
  if (bytes == nullptr) return;
  RunKeystream(bitmap.ByteCount() / 3, [bytes](size_t j, uint8_t k) { bytes[j] ^= k; });
}

void QVImageUnscrambler::UnscrambleAlpha(QV_AlphaBitmap& alpha) {
  uint8_t* bytes = alpha.data;
  if (bytes == nullptr) return;
  RunKeystream(alpha.ByteCount(), [bytes](size_t j, uint8_t k) {
    if (j % 3 == 2) bytes[j / 3] ^= k;
  });
}
