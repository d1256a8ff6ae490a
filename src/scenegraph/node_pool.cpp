/*
 * Keeps the nodes in an array that doubles when full, and searches it from the front. purge nulls
 * an entry instead of closing the gap, so the other nodes keep their indices and searches must
 * skip nulls.
 */
#include "scenegraph/node_pool.h"

#include <cstring>

#include "scenegraph/node.h"

QVSG_NODEPOOL::~QVSG_NODEPOOL() { PoolDeleteArray(entries); }

void QVSG_NODEPOOL::setSceneGraph(QVSG_SCENEGRAPH* graph) {
  owner = graph;
  for (int32_t i = 0; i < count; ++i) entries[i] = nullptr;
}

int QVSG_NODEPOOL::addNode(QVSG_NODE* node) {
  if (count == capacity) {
    // Doubling a larger capacity would overflow int32_t; otherwise the table grows 1, 2, 4, 8.
    if (capacity > INT32_MAX / 2) return -1;
    const int32_t grown = capacity == 0 ? 1 : capacity * 2;
    QVSG_NODE** table = PoolNewArray<QVSG_NODE*>(static_cast<size_t>(grown));
    if (table == nullptr) return -1;
    if (count > 0) std::memcpy(table, entries, sizeof(QVSG_NODE*) * static_cast<size_t>(count));
    PoolDeleteArray(entries);
    entries = table;
    capacity = grown;
  }
  entries[count] = node;
  return count++;
}

QVSG_NODE* QVSG_NODEPOOL::findById(uint32_t id) const {
  if (id == 0) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i] != nullptr && entries[i]->getId() == id) return entries[i];
  }
  return nullptr;
}

QVSG_NODE* QVSG_NODEPOOL::findNode(uint32_t typeTag, uint32_t name) const {
  for (int32_t i = 0; i < count; ++i) {
    QVSG_NODE* node = entries[i];
    if (node != nullptr && node->getType() == typeTag && node->getName() == name) return node;
  }
  return nullptr;
}

void QVSG_NODEPOOL::purge() {
  // Deleting a node may release one further back that this pass has already gone by, so passes
  // repeat until one deletes nothing.
  bool deleted = true;
  while (deleted) {
    deleted = false;
    for (int32_t i = count - 1; i >= 0; --i) {
      QVSG_NODE* node = entries[i];
      if (node == nullptr || node->getRefCount() >= 1) continue;
      // Cleared first, so the pool holds no pointer to the node while its destructor runs.
      entries[i] = nullptr;
      delete node;
      deleted = true;
    }
  }
}
