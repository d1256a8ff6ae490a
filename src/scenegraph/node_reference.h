// References between nodes in records, and the cloning of referenced nodes
// into another scene graph.
//
// A record stores a reference as the referenced node's unique id (int32, 0
// for none). A reader resolves it in the pool of its own scene graph; the
// referenced node must stand earlier in the pool. A nonzero id that names no
// node of the pool, or a node of a class the field does not take, is refused
// with 4 (kReadUnknownNode): a record can never make a field point at a node
// of the wrong class.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

// Which nodes a reference field takes.
using QVSG_NODEFILTER = bool (*)(const QVSG_NODE& node);

// Resolves a stored id for holder: 0 gives *out = null and 0; an id found in
// holder's pool that filter accepts (null filter: any node) gives the node
// and 0; anything else gives 4 and leaves *out null. No reference is taken.
int ResolveNodeId(const QVSG_NODE& holder, uint32_t id, QVSG_NODEFILTER filter,
                  QVSG_NODE** out);

// Reads a stored id (int32) and resolves it as ResolveNodeId does: 3 when
// the stream has failed, else ResolveNodeId's code and node.
int ReadNodeId(const QVSG_NODE& holder, QVSG_STREAM& stream, QVSG_NODEFILTER filter,
               QVSG_NODE** out);

// A reference field stored as its tag and the id: 3 on another tag, else as
// ReadNodeId.
int ReadTaggedNodeId(const QVSG_NODE& holder, QVSG_STREAM& stream, uint32_t tag,
                     QVSG_NODEFILTER filter, QVSG_NODE** out);

// The id to store for a reference field: the node's id, 0 for null.
inline int32_t NodeIdOf(const QVSG_NODE* node) {
  return node != nullptr ? static_cast<int32_t>(node->getId()) : 0;
}

// Replaces a referenced pointer: references the new node (when not null),
// releases the old one (when not null), stores the new one.
template <typename T>
void SetReferencedNode(T*& field, T* node) {
  if (node != nullptr) node->addRef();
  if (field != nullptr) field->release();
  field = node;
}

// Clones source into holder's scene graph as a new node of class typeTag:
// createNode, setSceneGraph (fresh id), copyForeignNode, addNode. Returns
// the clone, holding no reference; null when holder is unbound, the factory
// does not know the tag, memory is exhausted, or the pool cannot take it.
QVSG_NODE* CloneIntoGraph(const QVSG_NODE& holder, const QVSG_NODE& source, uint32_t typeTag);
