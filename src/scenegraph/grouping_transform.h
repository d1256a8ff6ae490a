// A group of the scene-graph tree (class tag "GRPT"): an ordered list of
// child groups, an ordered list of leaves and the local transformation
// relative to the parent group. Every entry of both lists holds a reference
// on its node.
//
// Group record: beginBlock, the node header (32 bytes), newLine, "CHLD", n,
// n x (newLine, child id), newLine, "LEAF", m, m x (newLine, leaf id),
// newLine, "TRAN", the transformation record, endBlock. Child groups and
// leaves stand earlier in the pool than the group.
//
// The tree a reader builds is always a tree: a child id must name a group
// that is not this group, not one of its ancestors and not yet the child of
// another group. A leaf id may name a group, but not this group, and groups
// listed as leaves may nest at most kMaxLeafGroupNesting deep (copying a
// group clones its leaf groups one level of calls each). Any other id fails
// the read with 4.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"
#include "scenegraph/transformation.h"
#include "scenegraph/traverse_callback.h"

class QVSG_GROUPINGTRANSFORM : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("GRPT");
  // How deep groups listed as leaves (of groups listed as leaves ...) may
  // nest in a group read from a record.
  static constexpr int32_t kMaxLeafGroupNesting = 256;

  QVSG_GROUPINGTRANSFORM();
  // Releases every child and every leaf.
  ~QVSG_GROUPINGTRANSFORM() override;

  uint32_t getType() const override { return kTag; }

  // Appends a child group, references it and becomes its parent. No test
  // for duplicates or cycles: a group must not become its own descendant.
  void addChild(QVSG_GROUPINGTRANSFORM* group);
  // Releases entry index, clears that group's parent and closes the gap; a
  // null entry changes nothing. The index must lie in 0 .. count - 1.
  void removeChildAt(int32_t index);
  // Removes the first entry equal to group; nothing when there is none.
  void removeChild(QVSG_GROUPINGTRANSFORM* group);
  QVSG_GROUPINGTRANSFORM* getChild(int32_t index) const { return children[index]; }
  int32_t getNumChildren() const { return numChildren; }
  // The group this group was last added to as a child; null when none.
  QVSG_GROUPINGTRANSFORM* getParent() const { return parent; }

  // Appends a leaf and references it.
  void addLeaf(QVSG_NODE* node);
  // Releases entry index and closes the gap; a null entry changes nothing.
  void removeLeafAt(int32_t index);
  QVSG_NODE* getLeaf(int32_t index) const { return leaves[index]; }
  int32_t getNumLeaves() const { return numLeaves; }

  // The local transformation, changed in place by callers.
  QVSG_TRANSFORMATION* getTransformation() { return &transformation; }
  const QVSG_TRANSFORMATION* getTransformation() const { return &transformation; }
  void setTransformation(const QVSG_TRANSFORMATION& t) { transformation.copy(t); }

  // Walks the subtree: preTraverse (group); unless it returned true, the
  // child groups in order (the count read afresh before each step, so
  // children appended during the walk are visited), then postTraverse
  // (group). Depth first; the walk keeps its own stack, so a deep tree does
  // not deepen the call stack.
  void traverse(QVSG_TRAVERSECALLBACK* callback);

  int write(QVSG_STREAM& stream) override;
  // Replaces both lists. 3 on a wrong tag or a count beyond the data, 4 on
  // an id refused as described above, 8 when a list cannot be allocated,
  // and the codes of the node and transformation records. After a failure
  // the lists hold the entries resolved before it.
  int read(QVSG_STREAM& stream) override;
  // The node part, a clone of every leaf of the source (in order, appended
  // with addLeaf) and the source's transformation; no child groups.
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  void clearLists();
  // True when group may become a child of this group in a read.
  bool acceptsChild(const QVSG_GROUPINGTRANSFORM& group) const;

  int32_t numChildren = 0;
  int32_t childCapacity = 0;
  QVSG_GROUPINGTRANSFORM** children = nullptr;  // owned array; entries referenced
  QVSG_GROUPINGTRANSFORM* parent = nullptr;     // not referenced
  QVSG_TRANSFORMATION transformation;
  int32_t numLeaves = 0;
  int32_t leafCapacity = 0;
  QVSG_NODE** leaves = nullptr;  // owned array; entries referenced
  // Levels of groups nested as leaves below this group, as read: 0 without
  // leaf groups, else 1 + the deepest of its leaf groups.
  int32_t leafGroupNesting = 0;
};
