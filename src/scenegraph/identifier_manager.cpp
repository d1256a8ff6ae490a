/*
 * Draws ids from the calling thread's generator and records them in a table that doubles when
 * full. newId searches that table, so an id still recorded is not given out twice. A released
 * entry becomes 0 and keeps its place; write leaves such entries out, so a table read back has no
 * gaps from them.
 */
#include "scenegraph/identifier_manager.h"

#include <cstring>

#include "scenegraph/identifier_random.h"

// Also restarts the sequence for other managers on this thread; their newId then skips the ids
// they already hold.
QVSG_IDENTIFIERMANAGER::QVSG_IDENTIFIERMANAGER() { SeedIdentifierRandom(0); }

QVSG_IDENTIFIERMANAGER::~QVSG_IDENTIFIERMANAGER() { PoolDeleteArray(ids); }

uint32_t QVSG_IDENTIFIERMANAGER::newId() {
  uint32_t id = 0;
  do {
    // Two statements fix the order of the draws. Each gives 15 bits, so bits 15 and 31 of the id
    // stay clear.
    const uint32_t hi = static_cast<uint32_t>(NextIdentifierRandom());
    const uint32_t lo = static_cast<uint32_t>(NextIdentifierRandom());
    id = (hi << 16) | lo;
  } while (id < 1 || !isUnused(id));
  if (count == capacity) {
    const int32_t grown = capacity == 0 ? 1 : capacity * 2;
    uint32_t* table = PoolNewArray<uint32_t>(static_cast<size_t>(grown));
    if (table == nullptr) return 0;
    if (count > 0) std::memcpy(table, ids, sizeof(uint32_t) * static_cast<size_t>(count));
    PoolDeleteArray(ids);
    ids = table;
    capacity = grown;
  }
  ids[count++] = id;
  return id;
}

bool QVSG_IDENTIFIERMANAGER::isUnused(uint32_t id) const {
  for (int32_t i = 0; i < count; ++i) {
    if (ids[i] == id) return false;
  }
  return true;
}

void QVSG_IDENTIFIERMANAGER::releaseId(uint32_t id) {
  for (int32_t i = 0; i < count; ++i) {
    if (ids[i] == id) {
      ids[i] = 0;
      return;
    }
  }
}

int QVSG_IDENTIFIERMANAGER::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeCorePart(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NNUM"));
  // The count precedes the ids in the record, so the nonzero entries are counted first.
  int32_t used = 0;
  for (int32_t i = 0; i < count; ++i) used += ids[i] != 0 ? 1 : 0;
  stream.writeInt(used);
  for (int32_t i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    stream.newLine(0);
    stream.writeInt(static_cast<int32_t>(ids[i]));
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_IDENTIFIERMANAGER::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readCorePart(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("NNUM")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  if (!stream.checkCount(n, 4)) return kReadUnexpectedTag;
  // For n = 0 the old table stays allocated and newId fills it again from the start.
  if (n != 0) {
    uint32_t* table = PoolNewArray<uint32_t>(static_cast<size_t>(n));
    if (table == nullptr) return kReadNoMemory;
    for (int32_t i = 0; i < n; ++i) {
      int32_t id = 0;
      stream.readInt(&id);
      table[i] = static_cast<uint32_t>(id);
    }
    PoolDeleteArray(ids);
    ids = table;
    capacity = n;
  }
  count = n;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
