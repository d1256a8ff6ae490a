/*
 * Stores, restores and copies a leaf holding one signed and one unsigned number; the two carry no
 * tags of their own, so write and read must keep the same order.
 */
#include "scenegraph/enhancement.h"

QVSG_ENHANCEMENT::QVSG_ENHANCEMENT() {
  type = kTag;
  name = kTag;
}

int QVSG_ENHANCEMENT::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.writeUInt(MakeTag("ENHA"));
  stream.newLine(0);
  stream.writeInt(intValue);
  stream.writeUInt(uintValue);
  stream.newLine(0);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_ENHANCEMENT::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("ENHA")) return kReadUnexpectedTag;
  stream.readInt(&intValue);
  stream.readUInt(&uintValue);
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_ENHANCEMENT::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  // A source of another class gives only its node part, and both numbers here keep their values.
  const auto* other = dynamic_cast<const QVSG_ENHANCEMENT*>(source);
  if (other == nullptr) return;
  intValue = other->intValue;
  uintValue = other->uintValue;
}
