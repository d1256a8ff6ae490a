/*
 * Stores an object's unique id as a tagged record, which the core part precedes with a tag of its
 * own; the reference count is not stored.
 */
#include "scenegraph/core.h"

// Derived destructors call this one, so it needs a body although it is pure virtual.
QVSG_CORE::~QVSG_CORE() = default;

int QVSG_CORE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("UNIQ"));
  stream.writeInt(static_cast<int32_t>(uniqueId));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_CORE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("UNIQ")) return kReadUnexpectedTag;
  int32_t id = 0;
  stream.readInt(&id);
  if (stream.hasFailed()) return kReadUnexpectedTag;
  uniqueId = static_cast<uint32_t>(id);
  stream.endReadBlock(0);
  return kReadOk;
}

void QVSG_CORE::writeCorePart(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("CORE"));
  // The qualified name bypasses an overriding write, which could otherwise call itself through
  // here.
  QVSG_CORE::write(stream);
}

int QVSG_CORE::readCorePart(QVSG_STREAM& stream) {
  if (!ReadExpectedTag(stream, MakeTag("CORE"))) return kReadUnexpectedTag;
  return QVSG_CORE::read(stream);
}
