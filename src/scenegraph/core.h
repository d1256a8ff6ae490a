// Reference-counted persistent object with a unique id: the base of every
// object that a head file stores.
//
// Record conventions shared by every record of the scene graph: tags are u32
// (writeUInt), counts and ids int32; beginBlock/endBlock bracket each record
// and newLine separates lines of the verbose form (neither puts bytes into
// the memory or null stream). Readers return one of the codes below; the
// first nonzero code ends the read of the enclosing record. A reader that
// finds its stream failed (a damaged block, a count beyond the data, a read
// past the end) returns kReadUnexpectedTag.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/stream.h"
#include "scenegraph/tag.h"

constexpr int kReadOk = 0;
constexpr int kReadUnexpectedTag = 3;  // also: malformed data, failed stream
constexpr int kReadUnknownNode = 4;    // a stored id names no node of the pool
constexpr int kReadStepBackFailed = 6;
constexpr int kReadNoMemory = 8;

// Reads a tag and compares it; false on any other value.
inline bool ReadExpectedTag(QVSG_STREAM& stream, uint32_t expected) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  return tag == expected;
}

class QVSG_CORE : public PoolObject {
 public:
  QVSG_CORE() = default;
  virtual ~QVSG_CORE() = 0;

  // The core record: beginBlock, "UNIQ", the id (int32), endBlock. Returns 0.
  virtual int write(QVSG_STREAM& stream);
  // Expects "UNIQ" (else 3) and reads the id.
  virtual int read(QVSG_STREAM& stream);
  virtual bool isValid() const { return true; }

  // Adds 1 and returns the new count.
  int addRef() { return ++refCount; }
  // Subtracts 1 and returns the new count; never deletes (the node pool
  // deletes what nothing references any more).
  int release() { return --refCount; }
  int getRefCount() const { return refCount; }
  uint32_t getId() const { return uniqueId; }
  void setId(uint32_t id) { uniqueId = id; }

 protected:
  // Value types (boxes, transformations, time records) may be copied;
  // classes with identity delete their copy operations.
  QVSG_CORE(const QVSG_CORE&) = default;
  QVSG_CORE& operator=(const QVSG_CORE&) = default;

  // The core part that opens the record of a node, the id manager, the node
  // pool, the scene graph or a pose set: "CORE", then the core record (read:
  // 3 on another tag, else as read).
  void writeCorePart(QVSG_STREAM& stream);
  int readCorePart(QVSG_STREAM& stream);

  int32_t refCount = 0;
  uint32_t uniqueId = 0;  // 0 = none yet
};
