/*
 * Stores a texture node as a block holding just the node header; read returns a failed header's
 * code before closing the block.
 */
#include "scenegraph/texture.h"

int QVSG_TEXTURE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_TEXTURE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
