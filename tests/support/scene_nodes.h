// Making nodes in a scene graph for tests, and reading one node record the
// way the pool reader does (createNode, bind, read).
//
//   QVSG_SCENEGRAPH graph;
//   auto* group = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "HEAD");
//   int code = qvzep_test::ReadNode(graph, MakeTag("GRPT"), stream, &node);
#pragma once

#include <cstdint>
#include <cstring>

#include "scenegraph/node.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/stream.h"

namespace qvzep_test {

// A 4-character name from up to four characters, blank-padded.
inline uint32_t Name(const char* text) {
  char padded[5] = "    ";
  std::memcpy(padded, text, std::strlen(text) < 4 ? std::strlen(text) : 4);
  return static_cast<uint32_t>(static_cast<uint8_t>(padded[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(padded[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(padded[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(padded[3])) << 24);
}

// A new node of class T, bound to graph (fresh id) and added to its pool.
template <typename T>
T* AddNode(QVSG_SCENEGRAPH& graph, const char* name = nullptr) {
  T* node = new T;
  node->setSceneGraph(&graph);
  if (name != nullptr) node->name = Name(name);
  graph.getNodePool().addNode(node);
  return node;
}

// As the pool reader: a node of the class of typeTag, bound and pooled,
// reading its record from stream. Returns the read's code (-1 when the
// factory does not know the tag); *out receives the node.
inline int ReadNode(QVSG_SCENEGRAPH& graph, uint32_t typeTag, QVSG_STREAM& stream,
                    QVSG_NODE** out = nullptr) {
  QVSG_NODE* node = QVSG_NODE::createNode(typeTag);
  if (out != nullptr) *out = node;
  if (node == nullptr) return -1;
  node->setSceneGraph(&graph);
  graph.getNodePool().addNode(node);
  return node->read(stream);
}

}  // namespace qvzep_test
