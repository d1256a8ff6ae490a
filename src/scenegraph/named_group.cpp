/*
 * Finds a grouping transform by name; the downcast holds because findNode matches the class tag.
 */
#include "scenegraph/named_group.h"

#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"

QVSG_GROUPINGTRANSFORM* FindGroup(const QVSG_SCENEGRAPH& graph, uint32_t name) {
  return static_cast<QVSG_GROUPINGTRANSFORM*>(
      graph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, name));
}
