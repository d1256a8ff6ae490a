#include "scenegraph/membership_weight_array.h"

#include <cstring>

QVSG_GROUPWEIGHTS::~QVSG_GROUPWEIGHTS() { clear(); }

void QVSG_GROUPWEIGHTS::clear() {
  PoolDeleteArray(weights);
  PoolDeleteArray(vertices);
  weights = nullptr;
  vertices = nullptr;
  count = 0;
}

bool QVSG_GROUPWEIGHTS::allocate(int32_t n) {
  clear();
  if (n <= 0) return true;
  weights = PoolNewArray<float>(static_cast<size_t>(n));
  vertices = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (weights == nullptr || vertices == nullptr) {
    clear();
    return false;
  }
  count = n;
  return true;
}

void QVSG_GROUPWEIGHTS::assign(const QVSG_GROUPWEIGHTS& other) {
  if (&other == this) return;
  name = other.name;
  if (!allocate(other.count) || count == 0) return;
  std::memcpy(weights, other.weights, sizeof(float) * static_cast<size_t>(count));
  std::memcpy(vertices, other.vertices, sizeof(int32_t) * static_cast<size_t>(count));
}

QVSG_MEMBERSHIPWEIGHTARRAY::QVSG_MEMBERSHIPWEIGHTARRAY() { type = kTag; }

QVSG_MEMBERSHIPWEIGHTARRAY::~QVSG_MEMBERSHIPWEIGHTARRAY() { setNumGroups(0); }

void QVSG_MEMBERSHIPWEIGHTARRAY::setNumGroups(int32_t n) {
  delete[] groups;
  groups = nullptr;
  numGroups = 0;
  if (n <= 0) return;
  groups = new QVSG_GROUPWEIGHTS[static_cast<size_t>(n)];
  if (groups != nullptr) numGroups = n;
}

QVSG_GROUPWEIGHTS* QVSG_MEMBERSHIPWEIGHTARRAY::getGroup(int32_t index) const {
  return index >= 0 && index < numGroups ? &groups[index] : nullptr;
}

int QVSG_MEMBERSHIPWEIGHTARRAY::write(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("MEMA"));
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("NUM "));
  stream.writeInt(numGroups);
  for (int32_t g = 0; g < numGroups; ++g) {
    const QVSG_GROUPWEIGHTS& group = groups[g];
    stream.newLine(0);
    stream.writeUInt(MakeTag("SET "));
    stream.writeUInt(group.name);
    stream.newLine(0);
    stream.writeInt(group.count);
    stream.newLine(0);
    int onLine = 0;
    for (int32_t k = 0; k < group.count; ++k) {
      stream.writeInt(group.vertices[k]);
      stream.writeFloat(group.weights[k]);
      if (++onLine == 11) {
        stream.newLine(0);
        onLine = 0;
      }
    }
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_MEMBERSHIPWEIGHTARRAY::read(QVSG_STREAM& stream) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("MEMA")) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  stream.readUInt(&tag);
  if (tag != MakeTag("NUM ")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // A group takes at least "SET ", its name and its count.
  if (!stream.checkCount(n, 12)) return kReadUnexpectedTag;
  setNumGroups(n);
  if (n > 0 && groups == nullptr) return kReadNoMemory;
  for (int32_t g = 0; g < numGroups; ++g) {
    QVSG_GROUPWEIGHTS& group = groups[g];
    stream.readUInt(&tag);
    if (tag != MakeTag("SET ")) return kReadUnexpectedTag;
    stream.readUInt(&group.name);
    int32_t count = 0;
    stream.readInt(&count);
    if (!stream.checkCount(count, 8)) return kReadUnexpectedTag;
    if (!group.allocate(count)) return kReadNoMemory;
    for (int32_t k = 0; k < count; ++k) {
      stream.readInt(&group.vertices[k]);
      stream.readFloat(&group.weights[k]);
    }
    if (stream.hasFailed()) return kReadUnexpectedTag;
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_MEMBERSHIPWEIGHTARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_MEMBERSHIPWEIGHTARRAY*>(source);
  if (other == nullptr || other == this) return;
  setNumGroups(other->numGroups);
  for (int32_t g = 0; g < numGroups; ++g) groups[g].assign(other->groups[g]);
}
