/*
 * Keeps the child and leaf lists of a scene-graph group, walks its subtree and moves it to and
 * from a stream. Each non-null entry costs one reference, taken when it is added or read and given
 * back on removal or in clearLists, which both the destructor and read use. A child's parent
 * pointer is a plain back link, and acceptsChild follows such links during read to refuse ids that
 * would break the tree. Records hold only node ids, so the nodes they name must already be in the
 * pool when a group is read.
 */
#include "scenegraph/grouping_transform.h"

#include <cstring>

#include "scenegraph/node_pool.h"
#include "scenegraph/node_reference.h"
#include "scenegraph/scene_graph.h"

namespace {

// Makes room for one more entry: capacity 1, then doubling. False when the
// array cannot grow.
template <typename T>
bool GrowForOneMore(T**& array, int32_t count, int32_t& capacity) {
  // The capacity runs 0, 1, 2, 4, 8: a fifth entry finds count 4 equal to capacity 4 and moves the
  // list to 8 slots. On failure the old array and capacity stay as they were, so the callers can
  // simply drop the new entry.
  if (count < capacity) return true;
  if (capacity > INT32_MAX / 2) return false;
  const int32_t grown = capacity == 0 ? 1 : capacity * 2;
  T** table = PoolNewArray<T*>(static_cast<size_t>(grown));
  if (table == nullptr) return false;
  if (count > 0) std::memcpy(table, array, sizeof(T*) * static_cast<size_t>(count));
  PoolDeleteArray(array);
  array = table;
  capacity = grown;
  return true;
}

// Handed to ReadNodeId as the filter for child ids; the static_cast to a group in read relies on
// it.
bool IsGroupNode(const QVSG_NODE& node) { return node.getType() == QVSG_GROUPINGTRANSFORM::kTag; }

// One open group of the walk and the next child to enter.
struct WalkFrame {
  QVSG_GROUPINGTRANSFORM* group;
  int32_t nextChild;
};

}  // namespace

QVSG_GROUPINGTRANSFORM::QVSG_GROUPINGTRANSFORM() { type = kTag; }

QVSG_GROUPINGTRANSFORM::~QVSG_GROUPINGTRANSFORM() { clearLists(); }

void QVSG_GROUPINGTRANSFORM::clearLists() {
  for (int32_t i = 0; i < numChildren; ++i) {
    QVSG_GROUPINGTRANSFORM* child = children[i];
    if (child == nullptr) continue;
    // A child that outlives this group must not point back at it.
    if (child->parent == this) child->parent = nullptr;
    // Released last, since this may be the final reference and the child must not be touched
    // afterwards.
    child->release();
  }
  for (int32_t i = 0; i < numLeaves; ++i) {
    if (leaves[i] != nullptr) leaves[i]->release();
  }
  PoolDeleteArray(children);
  PoolDeleteArray(leaves);
  children = nullptr;
  leaves = nullptr;
  numChildren = childCapacity = numLeaves = leafCapacity = 0;
}

void QVSG_GROUPINGTRANSFORM::addChild(QVSG_GROUPINGTRANSFORM* group) {
  if (!GrowForOneMore(children, numChildren, childCapacity)) return;
  if (group != nullptr) {
    group->addRef();
    // Only the latest parent is remembered. A group added to two lists is referenced by both,
    // which is why clearLists compares the pointer before resetting it.
    group->parent = this;
  }
  children[numChildren++] = group;
}

void QVSG_GROUPINGTRANSFORM::removeChildAt(int32_t index) {
  QVSG_GROUPINGTRANSFORM* child = children[index];
  if (child == nullptr) return;
  child->release();
  child->parent = nullptr;
  // The ranges overlap, hence memmove. Removing index 1 of 4 moves two pointers down; the capacity
  // stays for later additions.
  std::memmove(children + index, children + index + 1,
               sizeof(QVSG_GROUPINGTRANSFORM*) * static_cast<size_t>(numChildren - index - 1));
  --numChildren;
}

void QVSG_GROUPINGTRANSFORM::removeChild(QVSG_GROUPINGTRANSFORM* group) {
  for (int32_t i = 0; i < numChildren; ++i) {
    if (children[i] == group) {
      removeChildAt(i);
      return;
    }
  }
}

void QVSG_GROUPINGTRANSFORM::addLeaf(QVSG_NODE* node) {
  if (!GrowForOneMore(leaves, numLeaves, leafCapacity)) return;
  leaves[numLeaves++] = node;
  if (node != nullptr) node->addRef();
}

void QVSG_GROUPINGTRANSFORM::removeLeafAt(int32_t index) {
  QVSG_NODE* leaf = leaves[index];
  if (leaf == nullptr) return;
  leaf->release();
  std::memmove(leaves + index, leaves + index + 1,
               sizeof(QVSG_NODE*) * static_cast<size_t>(numLeaves - index - 1));
  --numLeaves;
}

void QVSG_GROUPINGTRANSFORM::traverse(QVSG_TRAVERSECALLBACK* callback) {
  // A callback that returns true here ends the walk with no postTraverse; the same rule holds for
  // each child below.
  if (callback->preTraverse(this)) return;
  int32_t depth = 0;
  int32_t capacity = 16;
  WalkFrame* stack = PoolNewArray<WalkFrame>(static_cast<size_t>(capacity));
  if (stack == nullptr) {
    callback->postTraverse(this);
    return;
  }
  // Released on every way out, also when a callback raises.
  struct FrameArrayOwner {
    // Holds the address of the stack variable, not of the array, so after a growth it frees the
    // array then in use.
    WalkFrame** frames;
    ~FrameArrayOwner() { PoolDeleteArray(*frames); }
  } owner{&stack};
  stack[depth++] = {this, 0};
  while (depth > 0) {
    WalkFrame& top = stack[depth - 1];
    if (top.nextChild >= top.group->numChildren) {
      QVSG_GROUPINGTRANSFORM* done = top.group;
      --depth;
      callback->postTraverse(done);
      continue;
    }
    // The index is advanced before anything else because top refers into the array and dangles
    // once a growth replaces it. It also lets the walk resume at the next sibling when the child's
    // frame is popped.
    QVSG_GROUPINGTRANSFORM* child = top.group->children[top.nextChild++];
    if (child == nullptr || callback->preTraverse(child)) continue;
    // The first 16 open groups fit the initial array; entering a seventeenth level doubles it to
    // 32.
    if (depth == capacity) {
      // Without room for a deeper frame the child's subtree is not entered;
      // its postTraverse still balances its preTraverse.
      WalkFrame* grown = capacity <= INT32_MAX / 2
                             ? PoolNewArray<WalkFrame>(static_cast<size_t>(capacity) * 2)
                             : nullptr;
      if (grown == nullptr) {
        callback->postTraverse(child);
        continue;
      }
      std::memcpy(grown, stack, sizeof(WalkFrame) * static_cast<size_t>(depth));
      PoolDeleteArray(stack);
      stack = grown;
      capacity *= 2;
    }
    stack[depth++] = {child, 0};
  }
}

int QVSG_GROUPINGTRANSFORM::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("CHLD"));
  stream.writeInt(numChildren);
  for (int32_t i = 0; i < numChildren; ++i) {
    stream.newLine(0);
    // Only the id goes out; the child's own record is not nested here. The leaf nesting level is
    // not written either, as read works it out again.
    stream.writeInt(NodeIdOf(children[i]));
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("LEAF"));
  stream.writeInt(numLeaves);
  for (int32_t i = 0; i < numLeaves; ++i) {
    stream.newLine(0);
    stream.writeInt(NodeIdOf(leaves[i]));
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("TRAN"));
  transformation.write(stream);
  stream.endBlock(0);
  return kReadOk;
}

bool QVSG_GROUPINGTRANSFORM::acceptsChild(const QVSG_GROUPINGTRANSFORM& group) const {
  // The parent test also refuses an id listed twice in one record, because the first occurrence
  // has already set the parent.
  if (&group == this || group.parent != nullptr) return false;
  // The parent chain of a well-formed tree ends within the pool's size.
  int32_t steps = sceneGraph != nullptr ? sceneGraph->getNodePool().getCount() : 0;
  // The step budget stops the climb if the chain loops. With 3 nodes in the pool, three ancestors
  // pass and a fourth gives -1 and a refusal.
  for (const QVSG_GROUPINGTRANSFORM* up = parent; up != nullptr; up = up->parent) {
    if (up == &group || --steps < 0) return false;
  }
  return true;
}

int QVSG_GROUPINGTRANSFORM::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  // A bad node header returns before this point and leaves the old lists in place; later failures
  // do not.
  clearLists();
  leafGroupNesting = 0;

  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("CHLD")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // Tested before the count sizes an allocation, so a damaged record cannot ask for an array
  // larger than its data could fill.
  if (!stream.checkCount(n, 4)) return kReadUnexpectedTag;
  if (n > 0) {
    children = PoolNewArray<QVSG_GROUPINGTRANSFORM*>(static_cast<size_t>(n));
    if (children == nullptr) return kReadNoMemory;
    childCapacity = n;
  }
  for (int32_t i = 0; i < n; ++i) {
    QVSG_NODE* node = nullptr;
    code = ReadNodeId(*this, stream, &IsGroupNode, &node);
    if (code != kReadOk) return code;
    if (node == nullptr) return kReadUnknownNode;
    QVSG_GROUPINGTRANSFORM* child = static_cast<QVSG_GROUPINGTRANSFORM*>(node);
    if (!acceptsChild(*child)) return kReadUnknownNode;
    child->addRef();
    child->parent = this;
    // The count grows with each resolved entry instead of being set to n at once, so clearLists
    // after a failed read never visits unfilled slots.
    children[numChildren++] = child;
  }

  stream.readUInt(&tag);
  if (tag != MakeTag("LEAF")) return kReadUnexpectedTag;
  int32_t m = 0;
  stream.readInt(&m);
  if (!stream.checkCount(m, 4)) return kReadUnexpectedTag;
  if (m > 0) {
    leaves = PoolNewArray<QVSG_NODE*>(static_cast<size_t>(m));
    if (leaves == nullptr) return kReadNoMemory;
    leafCapacity = m;
  }
  for (int32_t i = 0; i < m; ++i) {
    QVSG_NODE* leaf = nullptr;
    // Any node may be a leaf, a group too, but not the group itself: its own
    // reference would keep it in the pool for ever.
    code = ReadNodeId(*this, stream, nullptr, &leaf);
    if (code != kReadOk) return code;
    if (leaf == nullptr || leaf == this) return kReadUnknownNode;
    if (IsGroupNode(*leaf)) {
      // Copying clones leaf groups recursively: a chain of them as long as
      // the file allows would exhaust the call stack.
      const int32_t nesting = static_cast<QVSG_GROUPINGTRANSFORM*>(leaf)->leafGroupNesting + 1;
      if (nesting > kMaxLeafGroupNesting) return kReadUnknownNode;
      if (nesting > leafGroupNesting) leafGroupNesting = nesting;
    }
    leaf->addRef();
    leaves[numLeaves++] = leaf;
  }

  stream.readUInt(&tag);
  if (tag != MakeTag("TRAN")) return kReadUnexpectedTag;
  code = transformation.read(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_GROUPINGTRANSFORM::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const QVSG_GROUPINGTRANSFORM* group = dynamic_cast<const QVSG_GROUPINGTRANSFORM*>(source);
  // A source of another node type contributes only its node part.
  if (group == nullptr) return;
  const int32_t count = group->numLeaves;  // fixed, also when source is this group
  for (int32_t i = 0; i < count; ++i) {
    // The list is fetched anew through group each time, because addLeaf may replace the array when
    // source is this group.
    const QVSG_NODE* leaf = group->leaves[i];
    if (leaf == nullptr) continue;
    QVSG_NODE* clone = CloneIntoGraph(*this, *leaf, leaf->getType());
    if (clone != nullptr) addLeaf(clone);
  }
  transformation.copy(group->transformation);
}
