// The order in which the pool is written: every node after the nodes it
// references.
#include <algorithm>
#include <cstring>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/hash_map.h"
#include "scenegraph/node.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Class tags by their place in the write order. "TRIM" stands at 18; a
// triangle mesh held by reserved data takes 17.
constexpr uint32_t kWriteOrder[] = {
    MakeTag("????"), MakeTag("CREA"), MakeTag("ENHA"), MakeTag("SCAC"), MakeTag("V3AC"),
    MakeTag("QUAC"), MakeTag("SOND"), MakeTag("BOWA"), MakeTag("NRMA"), MakeTag("PNTA"),
    MakeTag("TXCA"), MakeTag("MEMB"), MakeTag("FPCO"), MakeTag("PXLT"), MakeTag("MATL"),
    MakeTag("APPE"), MakeTag("THMB"), 0,               MakeTag("TRIM"), MakeTag("ITRM"),
    MakeTag("PROG"), MakeTag("MSHT"), MakeTag("SHPE"), MakeTag("GRPT")};
constexpr int kHeldMeshKey = 17;

uint32_t HashPointer(const void* key) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(key);
  return static_cast<uint32_t>(word >> 4) ^ static_cast<uint32_t>(word >> 20);
}
int EqualPointers(const void* a, const void* b) { return a == b ? 0 : 1; }
void* PlaceWord(int32_t place) { return reinterpret_cast<void*>(static_cast<intptr_t>(place)); }
int32_t PlaceOf(const void* word) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(word));
}

}  // namespace

int QVSG_NODEPOOL::writeOrderKey(const QVSG_NODE& node) {
  const uint32_t tag = node.getType();
  if (tag == QVSG_TRIANGLEMESH::kTag &&
      static_cast<const QVSG_TRIANGLEMESH&>(node).heldByReservedData != 0) {
    return kHeldMeshKey;
  }
  for (int key = 0; key < static_cast<int>(sizeof(kWriteOrder) / sizeof(kWriteOrder[0])); ++key) {
    if (key != kHeldMeshKey && kWriteOrder[key] == tag) return key;
  }
  return -1;
}

bool QVSG_NODEPOOL::moveBefore(QVSG_NODE* a, QVSG_NODE* b) {
  if (a == nullptr || b == nullptr) return false;
  int32_t indexA = -1;
  int32_t indexB = -1;
  for (int32_t i = 0; i < count && (indexA < 0 || indexB < 0); ++i) {
    if (entries[i] == a && indexA < 0) indexA = i;
    if (entries[i] == b && indexB < 0) indexB = i;
  }
  if (indexA < 0 || indexB < 0 || indexA <= indexB) return false;
  entries[indexA] = b;
  entries[indexB] = a;
  return true;
}

bool QVSG_NODEPOOL::orderChildrenFirst(QVSG_GROUPINGTRANSFORM* group) {
  if (group == nullptr) return false;
  // The entries' places, so that each move costs no search through the pool.
  QVSG_HASH_MAP places;
  places.init(count > 0 ? count : 1, HashPointer, EqualPointers, 0, 1, 1);
  for (int32_t i = count - 1; i >= 0; --i) {
    // From the last entry to the first, so that the first place of a node
    // listed twice wins, as in moveBefore.
    if (entries[i] == nullptr) continue;
    QVSG_HASH_PAIR* pair = places.insert(entries[i], nullptr);
    if (pair != nullptr) pair->value = PlaceWord(i);
  }
  if (places.getError() != 0) return false;
  auto placeOf = [&](QVSG_NODE* node) {
    const QVSG_HASH_PAIR* pair = places.find(node);
    return pair != nullptr ? PlaceOf(pair->value) : -1;
  };
  // Depth first with a stack of its own (a group and the next child to
  // visit), so that a deep tree does not deepen the call stack.
  struct Frame {
    QVSG_GROUPINGTRANSFORM* group;
    int32_t next;
  };
  int32_t stackCapacity = 16;
  Frame* stack = PoolNewArray<Frame>(static_cast<size_t>(stackCapacity));
  if (stack == nullptr) return false;
  int32_t depth = 0;
  stack[depth++] = {group, 0};
  bool moved = false;
  while (depth > 0) {
    Frame& frame = stack[depth - 1];
    if (frame.next >= frame.group->getNumChildren() + frame.group->getNumLeaves() ||
        depth > count) {
      // A chain of groups longer than the pool can only be a cycle of leaf
      // groups (a misuse of addLeaf): it is not followed further.
      --depth;
      continue;
    }
    QVSG_GROUPINGTRANSFORM* parent = frame.group;
    QVSG_GROUPINGTRANSFORM* child = nextGroupOf(*parent, frame.next);
    if (child == nullptr) continue;
    // moveBefore (child, parent), with the places kept up to date.
    const int32_t childAt = placeOf(child);
    const int32_t parentAt = placeOf(parent);
    if (childAt >= 0 && parentAt >= 0 && childAt > parentAt) {
      entries[childAt] = parent;
      entries[parentAt] = child;
      places.find(child)->value = PlaceWord(parentAt);
      places.find(parent)->value = PlaceWord(childAt);
      moved = true;
    }
    if (depth == stackCapacity) {
      Frame* grown = stackCapacity <= INT32_MAX / 2
                         ? PoolNewArray<Frame>(static_cast<size_t>(stackCapacity) * 2)
                         : nullptr;
      if (grown == nullptr) break;
      std::memcpy(grown, stack, sizeof(Frame) * static_cast<size_t>(depth));
      PoolDeleteArray(stack);
      stack = grown;
      stackCapacity *= 2;
    }
    stack[depth++] = {child, 0};
  }
  PoolDeleteArray(stack);
  return moved;
}

QVSG_GROUPINGTRANSFORM* QVSG_NODEPOOL::nextGroupOf(const QVSG_GROUPINGTRANSFORM& group,
                                                   int32_t& next) {
  const int32_t children = group.getNumChildren();
  const int32_t i = next++;
  if (i < children) return group.getChild(i);
  QVSG_NODE* leaf = group.getLeaf(i - children);
  if (leaf == nullptr || leaf->getType() != QVSG_GROUPINGTRANSFORM::kTag) return nullptr;
  return static_cast<QVSG_GROUPINGTRANSFORM*>(leaf);
}

void QVSG_NODEPOOL::sortForWriting(QVSG_GROUPINGTRANSFORM* root) {
  // The order of the class keys over the non-null entries, equal keys
  // keeping their order; null entries keep their places. This sorts also
  // when the first entry is null (a purged pool), so that new meshes go
  // before the shapes that use them.
  struct Keyed {
    int key;
    int32_t place;  // the entry's index, which also breaks ties
    QVSG_NODE* node;
  };
  Keyed* keyed = count > 0 ? PoolNewArray<Keyed>(static_cast<size_t>(count)) : nullptr;
  if (keyed != nullptr) {
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (entries[i] != nullptr) keyed[used++] = {writeOrderKey(*entries[i]), i, entries[i]};
    }
    // Sorting the nodes leaves the places in ascending order where they are.
    int32_t* places = PoolNewArray<int32_t>(static_cast<size_t>(used > 0 ? used : 1));
    if (places != nullptr) {
      for (int32_t k = 0; k < used; ++k) places[k] = keyed[k].place;
      std::sort(keyed, keyed + used, [](const Keyed& x, const Keyed& y) {
        return x.key != y.key ? x.key < y.key : x.place < y.place;
      });
      for (int32_t k = 0; k < used; ++k) entries[places[k]] = keyed[k].node;
      PoolDeleteArray(places);
    }
    PoolDeleteArray(keyed);
  }
  // Each pass settles at least one more level of the group tree, so the
  // passes end within the pool's size; only a cycle of leaf groups, which no
  // order can satisfy, would run into the bound.
  for (int32_t pass = 0; pass <= count && orderChildrenFirst(root); ++pass) {
  }
}
