#include "scenegraph/pixel_texture.h"

#include <climits>

#include "foundation/jpeg_memory.h"
#include "scenegraph/scene_graph.h"

namespace {

// Bytes that any baseline JPEG of a w x h image fits in: every 8 x 8 block
// of the image padded to 16 x 16 macroblocks, three components, at most 27
// bits per coefficient doubled by byte stuffing (under 7 bytes a pixel and
// component), plus markers and tables.
size_t JpegBound(int32_t w, int32_t h) {
  const size_t paddedW = (static_cast<size_t>(w) + 15) / 16 * 16;
  const size_t paddedH = (static_cast<size_t>(h) + 15) / 16 * 16;
  return paddedW * paddedH * 3 * 7 + 4096;
}

int ClampToInt(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// Reads width and height for a size that must equal width x height x
// bytesPerPixel; false (stream failed) when they disagree.
bool ReadSides(QVSG_STREAM& stream, int32_t size, int bytesPerPixel, int32_t* w, int32_t* h) {
  stream.readInt(w);
  stream.readInt(h);
  if (stream.hasFailed()) return false;
  if (*w <= 0 || *h <= 0 || int64_t{*w} * *h * bytesPerPixel != size) {
    stream.setFailed();
    return false;
  }
  return true;
}

}  // namespace

QVSG_PIXELTEXTURE::QVSG_PIXELTEXTURE() { type = kTag; }

QVSG_PIXELTEXTURE::~QVSG_PIXELTEXTURE() { freeWorkBuffer(); }

void QVSG_PIXELTEXTURE::freeWorkBuffer() {
  PoolDeleteArray(jpegBuffer);
  jpegBuffer = nullptr;
}

int QVSG_PIXELTEXTURE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  const int32_t mode = sceneGraph != nullptr ? sceneGraph->getTextureStorageMode() : 0;
  int code = kReadOk;
  if (mode == 0) {
    code = writeJpeg(stream);
  } else if (mode == 1) {
    writeRaw(stream);
  }
  if (code == kReadOk && hasAlpha == 1) writeAlpha(stream);
  stream.endBlock(0);
  return code;
}

int QVSG_PIXELTEXTURE::writeJpeg(QVSG_STREAM& stream) {
  // Codes the image into a fresh work buffer of n bytes: the JPEG length,
  // 0 when it does not fit (or the encoder fails), -1 without memory.
  auto encodeInto = [this](size_t n) {
    freeWorkBuffer();
    jpegBuffer = PoolNewArray<uint8_t>(n);
    if (jpegBuffer == nullptr) return -1;
    return EncodeJPEGBuffer(image, jpegBuffer, ClampToInt(n), quality);
  };
  int32_t length = 0;
  const size_t raw = image.ByteCount();
  if (raw > 0) {
    // Most images code into less than their raw size; a small or noisy one
    // may not, and gets a second try in a buffer for the worst case.
    const size_t first = raw + 4096;
    const size_t worst = JpegBound(image.width, image.height);
    length = encodeInto(first);
    if (length == 0 && worst > first) length = encodeInto(worst);
    if (length < 0) {
      freeWorkBuffer();
      stream.setFailed();
      return kReadNoMemory;
    }
  }
  jpegLength = length;
  stream.newLine(0);
  stream.writeUInt(MakeTag("JPSZ"));
  stream.writeInt(length);
  stream.newLine(0);
  if (length > 0) stream.writeBytes(jpegBuffer, static_cast<uint32_t>(length));
  freeWorkBuffer();
  return kReadOk;
}

void QVSG_PIXELTEXTURE::writeRaw(QVSG_STREAM& stream) {
  const int32_t size = static_cast<int32_t>(image.ByteCount());
  jpegLength = size;
  stream.newLine(0);
  stream.writeUInt(MakeTag("BITM"));
  stream.writeInt(size);
  if (size != 0) {
    stream.writeInt(image.width);
    stream.writeInt(image.height);
  }
  stream.newLine(0);
  if (size != 0) stream.writeBytes(image.data, static_cast<uint32_t>(size));
}

void QVSG_PIXELTEXTURE::writeAlpha(QVSG_STREAM& stream) {
  const int32_t size = static_cast<int32_t>(alpha.ByteCount());
  stream.newLine(0);
  stream.writeUInt(MakeTag("ALPH"));
  stream.newLine(0);
  stream.writeUInt(MakeTag("BITM"));
  stream.writeInt(size);
  stream.newLine(0);
  if (size != 0) {
    stream.writeInt(alpha.width);
    stream.writeInt(alpha.height);
    stream.writeBytes(alpha.data, static_cast<uint32_t>(size));
  }
}

int QVSG_PIXELTEXTURE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("JPSZ") && tag != MakeTag("BITM")) return kReadUnexpectedTag;
  int32_t size = 0;
  stream.readInt(&size);
  if (!stream.checkCount(size, 1)) return kReadUnexpectedTag;
  jpegLength = size;
  code = tag == MakeTag("JPSZ") ? readJpeg(stream, size) : readRaw(stream, size);
  if (code != kReadOk) return code;
  // The alpha part is optional: whatever follows is stepped back over.
  if (stream.readBytesLeftBound() >= 4) {
    stream.readUInt(&tag);
    if (tag == MakeTag("ALPH")) {
      code = readAlpha(stream);
      if (code != kReadOk) return code;
    } else if (!stream.stepBack()) {
      return kReadStepBackFailed;
    }
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_PIXELTEXTURE::readJpeg(QVSG_STREAM& stream, int32_t length) {
  if (length == 0) return kReadOk;
  freeWorkBuffer();
  jpegBuffer = PoolNewArray<uint8_t>(static_cast<size_t>(length));
  if (jpegBuffer == nullptr) return kReadNoMemory;
  stream.readBytes(jpegBuffer, static_cast<uint32_t>(length));
  if (!stream.hasFailed()) DecodeJPEGBuffer(&image, jpegBuffer, static_cast<size_t>(length));
  freeWorkBuffer();
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_PIXELTEXTURE::readRaw(QVSG_STREAM& stream, int32_t size) {
  if (size == 0) return kReadOk;
  int32_t w = 0;
  int32_t h = 0;
  if (!ReadSides(stream, size, 3, &w, &h)) return kReadUnexpectedTag;
  image.Resize(w, h);
  if (image.width != w || image.height != h || image.data == nullptr) return kReadNoMemory;
  stream.readBytes(image.data, static_cast<uint32_t>(size));
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_PIXELTEXTURE::readAlpha(QVSG_STREAM& stream) {
  hasAlpha = 1;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("BITM")) return kReadUnexpectedTag;
  int32_t size = 0;
  stream.readInt(&size);
  if (!stream.checkCount(size, 1)) return kReadUnexpectedTag;
  if (size == 0) return kReadOk;
  int32_t w = 0;
  int32_t h = 0;
  if (!ReadSides(stream, size, 1, &w, &h)) return kReadUnexpectedTag;
  alpha.Resize(w, h);
  if (alpha.width != w || alpha.height != h || alpha.data == nullptr) return kReadNoMemory;
  stream.readBytes(alpha.data, static_cast<uint32_t>(size));
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_PIXELTEXTURE::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_PIXELTEXTURE*>(source);
  if (other != nullptr && other != this) image.CopyFrom(other->image);
}
