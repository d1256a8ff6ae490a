/*
 * Holds, copies and streams lists of weighted vertices, one list for each named group. The node
 * owns an array of groups, and a group owns two parallel arrays in which entry i of weights
 * belongs to entry i of vertices. setNumGroups and allocate drop the old content first and raise
 * the count only once the new storage exists.
 */
#include "scenegraph/membership_weight_array.h"

#include <cstring>

#include "scenegraph/vertex_weight_lists.h"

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
  if (!NewWeightArrays(n, &weights, &vertices)) return false;
  count = n;
  return true;
}

void QVSG_GROUPWEIGHTS::assign(const QVSG_GROUPWEIGHTS& other) {
  // Without this test allocate would free the very arrays that are about to be copied.
  if (&other == this) return;
  name = other.name;
  // The name is taken over even when the arrays cannot be had. An empty list stops here too, as
  // its arrays are null and must not reach memcpy.
  if (!allocate(other.count) || count == 0) return;
  std::memcpy(weights, other.weights, sizeof(float) * static_cast<size_t>(count));
  std::memcpy(vertices, other.vertices, sizeof(int32_t) * static_cast<size_t>(count));
}

QVSG_MEMBERSHIPWEIGHTARRAY::QVSG_MEMBERSHIPWEIGHTARRAY() { type = kTag; }

// Deleting the array runs each group's destructor, which frees its two arrays.
QVSG_MEMBERSHIPWEIGHTARRAY::~QVSG_MEMBERSHIPWEIGHTARRAY() { setNumGroups(0); }

void QVSG_MEMBERSHIPWEIGHTARRAY::setNumGroups(int32_t n) {
  delete[] groups;
  // Reset before anything can fail, so that a failed allocation does not leave a pointer to
  // deleted groups.
  groups = nullptr;
  numGroups = 0;
  if (n <= 0) return;
  groups = PoolNewObjects<QVSG_GROUPWEIGHTS>(static_cast<size_t>(n));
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
    WriteWeightList(stream, MakeTag("SET "), group.name, group.count, group.vertices,
                    group.weights);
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
  // Null groups are normal for n = 0; only with n above 0 do they mean that the allocation failed.
  if (n > 0 && groups == nullptr) return kReadNoMemory;
  for (int32_t g = 0; g < numGroups; ++g) {
    const int code = ReadWeightList(stream, MakeTag("SET "), groups[g]);
    if (code != kReadOk) return code;
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_MEMBERSHIPWEIGHTARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_MEMBERSHIPWEIGHTARRAY*>(source);
  if (other == nullptr || other == this) return;
  setNumGroups(other->numGroups);
  // The loop runs to this node's own count, which is 0 if setNumGroups found no memory, so groups
  // is not indexed when null.
  for (int32_t g = 0; g < numGroups; ++g) groups[g].assign(other->groups[g]);
}
