// Making a node of the output head: a new node of a class, named, bound to
// the scene graph (it draws a fresh id) and added to the graph's node pool.
// A node that cannot be allocated or pooled raises ZEP_ERR_NO_MEMORY.
#pragma once

#include <cstdint>

#include "foundation/error_model.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"

template <typename T>
T* NewPooledNode(QVSG_SCENEGRAPH& graph, uint32_t name) {
  T* node = new T;
  if (node == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  node->name = name;
  node->setSceneGraph(&graph);
  if (graph.getNodePool().addNode(node) < 0) {
    delete node;
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  return node;
}

// As NewPooledNode, and appended to the leaves of the root group when the
// graph has one.
template <typename T>
T* NewRootLeaf(QVSG_SCENEGRAPH& graph, uint32_t name) {
  T* node = NewPooledNode<T>(graph, name);
  if (QVSG_GROUPINGTRANSFORM* root = graph.getRoot()) root->addLeaf(node);
  return node;
}
