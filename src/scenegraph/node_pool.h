// The list of every node of one scene graph. The pool holds no reference on
// its nodes but deletes them: purge deletes every node whose reference count
// has fallen below 1. Entries may be null (purged nodes, or entries cleared
// by setSceneGraph). The pool record and the write order belong with the
// scene-graph record.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

class QVSG_GROUPINGTRANSFORM;
class QVSG_NODE;
class QVSG_SCENEGRAPH;

class QVSG_NODEPOOL : public QVSG_CORE {
 public:
  QVSG_NODEPOOL() = default;
  // Frees the pointer array only; the owner purges first.
  ~QVSG_NODEPOOL() override;
  QVSG_NODEPOOL(const QVSG_NODEPOOL&) = delete;
  QVSG_NODEPOOL& operator=(const QVSG_NODEPOOL&) = delete;

  // Stores the owner and sets every entry to null without deleting anything
  // (the count stays).
  virtual void setSceneGraph(QVSG_SCENEGRAPH* graph);

  // Appends the node (no reference taken) and returns its index; -1 when the
  // array cannot grow.
  int addNode(QVSG_NODE* node);
  // Null for id 0; otherwise the first non-null entry with that id, or null.
  QVSG_NODE* findById(uint32_t id) const;
  // The first non-null entry with that class tag (getType) and name.
  QVSG_NODE* findNode(uint32_t typeTag, uint32_t name) const;
  // Passes from the last entry to the first, deleting every node whose
  // reference count is below 1 and nulling its entry, until a pass deletes
  // nothing. Deleting a node releases the nodes it referenced.
  void purge();

  // Pool record: beginBlock, "CORE", the core record, "NNOD", n, then per
  // non-null entry in pool order newLine, "NODE", its class tag and its
  // record, endBlock. 0, or the first node writer's nonzero code: the
  // record is then incomplete and the stream is failed.
  int write(QVSG_STREAM& stream) override;
  // Reads the pool record into a pool bound to its scene graph: every node is
  // made by createNode from its class tag, bound (it draws a temporary id,
  // given back when the record brings another) and reads its record. A
  // record of a class the factory does not know must come as "SIZE", length
  // and that many bytes, which are skipped. 0; 3 for an unexpected tag or a
  // count beyond the data; 8 when the entries cannot be allocated; the first
  // nonzero code of a node record, which ends the read (the node stays in
  // the pool, unreferenced).
  int read(QVSG_STREAM& stream) override;

  // Swaps the entries of a and b when both are in the pool and a stands
  // after b; true when it swapped.
  bool moveBefore(QVSG_NODE* a, QVSG_NODE* b);
  // For each child group c of group, in order, and then for each group that
  // group lists as a leaf: moveBefore (c, group), then the same for c's
  // subtree. True when anything moved.
  bool orderChildrenFirst(QVSG_GROUPINGTRANSFORM* group);
  // The write order: the non-null entries sorted by class (attribute and
  // leaf nodes, then triangle meshes held by reserved data, other triangle
  // meshes, indexed and progressive meshes, shapes, groups; unknown classes
  // first), equal classes keeping their order, null entries keeping their
  // places; then child groups, and groups listed as leaves, before the
  // groups that list them (orderChildrenFirst until nothing moves). Every
  // reference then points to an earlier entry.
  void sortForWriting(QVSG_GROUPINGTRANSFORM* root);
  // The class's place in the write order (-1 for a class not in the table).
  static int writeOrderKey(const QVSG_NODE& node);

  int32_t getCount() const { return count; }
  QVSG_NODE* getNode(int32_t index) const { return entries[index]; }
  QVSG_SCENEGRAPH* getSceneGraph() const { return owner; }

 protected:
  // The group at position `next` of the group's children followed by its
  // leaves (null for a leaf that is not a group); advances `next`.
  static QVSG_GROUPINGTRANSFORM* nextGroupOf(const QVSG_GROUPINGTRANSFORM& group, int32_t& next);

  int32_t count = 0;
  int32_t capacity = 0;
  QVSG_NODE** entries = nullptr;  // owned array; the nodes are owned too
  QVSG_SCENEGRAPH* owner = nullptr;
};
