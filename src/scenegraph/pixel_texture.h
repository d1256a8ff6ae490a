// A colour image with an optional alpha image as a node (class tag "PXLT").
// The finishing stage sets name, quality, hasAlpha and both images directly.
//
// Record: beginBlock, the node header, the colour part, the alpha part (only
// when hasAlpha is 1), endBlock. The colour part follows the texture
// storage mode of the bound scene graph (unbound: 0):
//   0: newLine, "JPSZ", length L, newLine, L bytes of baseline JPEG at
//      `quality` (L 0 when the encoder fails);
//   1: newLine, "BITM", S = width x height x 3, width and height (only when
//      S is not 0), newLine, S pixel bytes (rows top down, blue, green, red);
//   any other mode: nothing.
// Alpha part: newLine, "ALPH", newLine, "BITM", A = width x height, newLine,
// width and height (only when A is not 0), A bytes. `quality` is not stored.
#pragma once

#include <cstdint>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "scenegraph/texture.h"

class QVSG_PIXELTEXTURE : public QVSG_TEXTURE {
 public:
  static constexpr uint32_t kTag = MakeTag("PXLT");

  QVSG_PIXELTEXTURE();
  // Frees a work buffer if one is left.
  ~QVSG_PIXELTEXTURE() override;
  uint32_t getType() const override { return kTag; }

  // The JPEG data is coded into a buffer large enough for any image (also
  // images so small that their JPEG data is longer than their pixels).
  // 0, or 8 (stream failed) when the work buffer cannot be allocated.
  int write(QVSG_STREAM& stream) override;
  // 3 on a wrong tag, a negative size or one beyond the data, a "BITM" size
  // that is not width x height x 3 (alpha: width x height) or a negative
  // side; 8 when an image cannot be allocated; 6 when stepping back over
  // the tag after the colour part fails; the node header's code. JPEG data
  // that does not decode is not reported: the image keeps what the decoder
  // left.
  int read(QVSG_STREAM& stream) override;
  // The node part and the colour image; alpha, hasAlpha and quality stay.
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t jpegLength = 0;          // last JPEG length (or raw size) written or read
  uint8_t* jpegBuffer = nullptr;   // work buffer of one write or read
  QV_Bitmap image;
  int16_t hasAlpha = 0;
  QV_AlphaBitmap alpha;
  int32_t quality = 100;

 private:
  int writeJpeg(QVSG_STREAM& stream);
  void writeRaw(QVSG_STREAM& stream);
  void writeAlpha(QVSG_STREAM& stream);
  int readJpeg(QVSG_STREAM& stream, int32_t length);
  int readRaw(QVSG_STREAM& stream, int32_t size);
  int readAlpha(QVSG_STREAM& stream);
  void freeWorkBuffer();
};
