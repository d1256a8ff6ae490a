/*
 * Frames a node record for the leaf classes, with or without a "LEAF" tag in front.
 */
#include "scenegraph/leaf.h"

int QVSG_LEAF::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_LEAF::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return kReadOk;
}

void QVSG_LEAF::writeLeafHeader(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("LEAF"));
  // The class name switches off virtual dispatch; a bare write(stream) would run the derived
  // class's override instead.
  QVSG_LEAF::write(stream);
}

int QVSG_LEAF::readLeafHeader(QVSG_STREAM& stream) {
  if (!ReadExpectedTag(stream, MakeTag("LEAF"))) return kReadUnexpectedTag;
  return QVSG_LEAF::read(stream);
}
