// The list of every node of one scene graph. The pool holds no reference on
// its nodes but deletes them: purge deletes every node whose reference count
// has fallen below 1. Entries may be null (purged nodes, or entries cleared
// by setSceneGraph). The pool record and the write order belong with the
// scene-graph record.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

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

  int32_t getCount() const { return count; }
  QVSG_NODE* getNode(int32_t index) const { return entries[index]; }
  QVSG_SCENEGRAPH* getSceneGraph() const { return owner; }

 protected:
  int32_t count = 0;
  int32_t capacity = 0;
  QVSG_NODE** entries = nullptr;  // owned array; the nodes are owned too
  QVSG_SCENEGRAPH* owner = nullptr;
};
