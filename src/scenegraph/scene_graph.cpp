/*
 * Manages the graph's reference to its root and its budget for reading mesh elements.
 */
#include "scenegraph/scene_graph.h"

#include "scenegraph/grouping_transform.h"

QVSG_SCENEGRAPH::QVSG_SCENEGRAPH() = default;

QVSG_SCENEGRAPH::~QVSG_SCENEGRAPH() {
  setRoot(nullptr);
  nodePool.purge();
}

void QVSG_SCENEGRAPH::init() { nodePool.setSceneGraph(this); }

void QVSG_SCENEGRAPH::setRoot(QVSG_GROUPINGTRANSFORM* group) {
  // Referencing the new group before releasing the old keeps it alive when both are the same.
  if (group != nullptr) group->addRef();
  if (root != nullptr) root->release();
  root = group;
}

bool QVSG_SCENEGRAPH::takeReadAllowance(int64_t n) {
  if (n < 0 || n > readAllowance) return false;
  readAllowance -= n;
  return true;
}
