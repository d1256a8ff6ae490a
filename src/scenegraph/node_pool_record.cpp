// The node-pool record.
#include "scenegraph/core.h"
#include "scenegraph/identifier_manager.h"
#include "scenegraph/node.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

// "NODE" and a class tag: the least a node record occupies.
constexpr uint32_t kNodeRecordMinimum = 8;

// The record of a class that the factory does not make: "SIZE", L, L bytes.
int SkipUnknownRecord(QVSG_STREAM& stream) {
  // The payload is read and dropped in pieces of at most 1024 bytes: a length of 2500 takes 1024,
  // 1024 and 452.
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("SIZE"))) return kReadUnexpectedTag;
  uint32_t length = 0;
  stream.readUInt(&length);
  if (!stream.checkCount(length, 1)) return kReadUnexpectedTag;
  uint8_t scratch[1024];
  while (length > 0 && !stream.hasFailed()) {
    const uint32_t piece = length < sizeof(scratch) ? length : static_cast<uint32_t>(sizeof(scratch));
    stream.readBytes(scratch, piece);
    length -= piece;
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

}  // namespace

int QVSG_NODEPOOL::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeCorePart(stream);
  stream.writeUInt(MakeTag("NNOD"));
  int32_t used = 0;
  // Null entries are not written, so the stored number is that of the records that follow: five
  // entries with two null store 3.
  for (int32_t i = 0; i < count; ++i) used += entries[i] != nullptr ? 1 : 0;
  stream.writeInt(used);
  for (int32_t i = 0; i < count; ++i) {
    QVSG_NODE* node = entries[i];
    if (node == nullptr) continue;
    stream.newLine(0);
    stream.writeUInt(MakeTag("NODE"));
    stream.writeUInt(node->getType());
    const int code = node->write(stream);
    if (code != kReadOk) {
      // "NODE" and the tag are out already: the file could not be read.
      stream.setFailed();
      return code;
    }
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_NODEPOOL::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readCorePart(stream);
  if (code != kReadOk) return code;
  if (!ReadExpectedTag(stream, MakeTag("NNOD"))) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // Checked before the allocation, so that a count the data cannot hold does not size the table.
  if (!stream.checkCount(n, kNodeRecordMinimum)) return kReadUnexpectedTag;
  if (n != 0) {
    QVSG_NODE** table = PoolNewArray<QVSG_NODE*>(static_cast<size_t>(n));
    if (table == nullptr) return kReadNoMemory;
    // Entries not yet filled must be null, because lookups during the read and a purge after an
    // early return go through the whole table.
    for (int32_t i = 0; i < n; ++i) table[i] = nullptr;
    // This frees the pointers, not the nodes, so the pool must hold no nodes when read is called.
    PoolDeleteArray(entries);
    entries = table;
    capacity = n;
  }
  // Set before the loop so that findById, which stops at count, can already find the earlier nodes
  // while later records resolve their references.
  count = n;
  // The index advances only when a node has been read, so n does not count skipped records: with n
  // = 3 and one unknown class among them, four records are read.
  for (int32_t i = 0; i < n;) {
    if (!ReadExpectedTag(stream, MakeTag("NODE"))) return kReadUnexpectedTag;
    uint32_t typeTag = 0;
    stream.readUInt(&typeTag);
    // Without this check a failed read would be taken for an unknown class.
    if (stream.hasFailed()) return kReadUnexpectedTag;
    QVSG_NODE* node = QVSG_NODE::createNode(typeTag);
    if (node == nullptr) {
      code = SkipUnknownRecord(stream);
      if (code != kReadOk) return code;
      continue;  // the next record fills the same entry
    }
    // Stored before its record is read, so that a node whose read fails still belongs to the pool
    // and purge can delete it.
    entries[i] = node;
    // Binding comes before reading because references in the record are resolved through the
    // node's graph.
    node->setSceneGraph(owner);
    const uint32_t drawn = node->getId();
    code = node->read(stream);
    // If the node drew 12 and its record brings 5, 12 goes back to the manager. This precedes the
    // code check, so it also happens when the read fails after the id has changed.
    if (drawn != 0 && drawn != node->getId() && owner != nullptr) {
      owner->getIdManager().releaseId(drawn);
    }
    if (code != kReadOk) return code;
    ++i;
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
