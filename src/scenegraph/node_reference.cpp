/*
 * Turns stored ids into node pointers and clones nodes into another graph. ReadTaggedNodeId checks
 * the tag and passes on to ReadNodeId, which reads the id and leaves the lookup and class check to
 * ResolveNodeId.
 */
#include "scenegraph/node_reference.h"

#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"

int ResolveNodeId(const QVSG_NODE& holder, uint32_t id, QVSG_NODEFILTER filter,
                  QVSG_NODE** out) {
  *out = nullptr;
  // Tested before the graph, so an empty reference resolves even for an unbound holder.
  if (id == 0) return kReadOk;
  const QVSG_SCENEGRAPH* graph = holder.getSceneGraph();
  if (graph == nullptr) return kReadUnknownNode;
  QVSG_NODE* node = graph->getNodePool().findById(id);
  if (node == nullptr || (filter != nullptr && !filter(*node))) return kReadUnknownNode;
  *out = node;
  return kReadOk;
}

int ReadNodeId(const QVSG_NODE& holder, QVSG_STREAM& stream, QVSG_NODEFILTER filter,
               QVSG_NODE** out) {
  *out = nullptr;
  int32_t id = 0;
  stream.readInt(&id);
  // Otherwise an id left at 0 by a failed read would pass as an empty reference.
  if (stream.hasFailed()) return kReadUnexpectedTag;
  return ResolveNodeId(holder, static_cast<uint32_t>(id), filter, out);
}

int ReadTaggedNodeId(const QVSG_NODE& holder, QVSG_STREAM& stream, uint32_t tag,
                     QVSG_NODEFILTER filter, QVSG_NODE** out) {
  *out = nullptr;
  uint32_t stored = 0;
  stream.readUInt(&stored);
  if (stored != tag) return kReadUnexpectedTag;
  return ReadNodeId(holder, stream, filter, out);
}

QVSG_NODE* CloneIntoGraph(const QVSG_NODE& holder, const QVSG_NODE& source, uint32_t typeTag) {
  QVSG_SCENEGRAPH* graph = holder.getSceneGraph();
  if (graph == nullptr) return nullptr;
  QVSG_NODE* clone = QVSG_NODE::createNode(typeTag);
  if (clone == nullptr) return nullptr;
  // Bound before the copy, because a copyForeignNode that clones further nodes with this one as
  // holder needs its graph. Nodes added that way also stand before the clone in the pool, as
  // readers require.
  clone->setSceneGraph(graph);
  clone->copyForeignNode(&source);
  if (graph->getNodePool().addNode(clone) < 0) {
    // The pool did not take the clone, so it must be deleted here.
    delete clone;
    return nullptr;
  }
  return clone;
}
