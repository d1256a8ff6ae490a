// The derived topology of a triangle mesh: its edges (each with the one or
// two triangles that share it) and, per vertex, its edges in fan order. Built
// and checked by QVSG_TRIANGLEMESH::buildEdges, checkOrientation and
// buildVertexEdgeLists; never stored in a head file.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/sg_vector.h"

class QVSG_TRIANGLEMESH;

struct QVSG_EDGE {
  int32_t a = -1;   // the smaller vertex index
  int32_t b = -1;   // the larger vertex index
  int32_t t1 = -1;  // the first triangle with the edge (lower index)
  int32_t t2 = -1;  // the second one, -1 on a boundary
};

class QVSG_EDGE_ARRAY : public PoolObject {
 public:
  QVSG_EDGE_ARRAY();
  virtual ~QVSG_EDGE_ARRAY() = default;
  QVSG_EDGE_ARRAY(const QVSG_EDGE_ARRAY&) = delete;
  QVSG_EDGE_ARRAY& operator=(const QVSG_EDGE_ARRAY&) = delete;

  int32_t getNumEdges() const { return edges.getCount(); }
  // Index below the count; not checked.
  void getEdge(QVSG_EDGE* out, int32_t index) const { *out = *at(index); }
  const QVSG_EDGE* at(int32_t index) const { return static_cast<const QVSG_EDGE*>(edges.get(index)); }
  void append(const QVSG_EDGE& edge) { edges.append(&edge); }
  // 0 empties the array and frees its storage.
  void setCapacity(int32_t n) { edges.setCapacity(n); }

 private:
  QVSG_VECTOR edges;
};

// Per vertex the indices of its edges; orderFan puts them in fan order.
class QVSG_VELIST : public PoolObject {
 public:
  // Results of orderFan.
  static constexpr int kFanOrdered = 0;
  static constexpr int kTooFewEdges = -1;
  static constexpr int kFanBroken = -2;

  QVSG_VELIST() = default;
  virtual ~QVSG_VELIST();
  QVSG_VELIST(const QVSG_VELIST&) = delete;
  QVSG_VELIST& operator=(const QVSG_VELIST&) = delete;

  // Frees the old lists and makes one empty list per vertex of the mesh.
  // False (and no lists) when memory is short.
  bool build(QVSG_TRIANGLEMESH* mesh);
  // No mesh, no lists.
  void clear();
  void addEdge(int32_t vertex, int32_t edge) { lists[vertex].append(&edge); }
  // Removes every occurrence, keeping the order; the number removed.
  int removeEdge(int32_t vertex, int32_t edge) { return lists[vertex].removeAll(&edge); }
  // Empties the vertex's list and frees its storage.
  void clearVertex(int32_t vertex) { lists[vertex].setCapacity(0); }
  int32_t getCount(int32_t vertex) const { return lists[vertex].getCount(); }
  // The vertex's list (its first element); null when it is empty.
  const int32_t* getEdges(int32_t vertex) const {
    return lists[vertex].getCount() > 0 ? static_cast<const int32_t*>(lists[vertex].get(0)) : nullptr;
  }
  int32_t getEdge(int32_t vertex, int32_t i) const {
    return *static_cast<const int32_t*>(lists[vertex].get(i));
  }
  int32_t getNumVertices() const { return count; }
  QVSG_TRIANGLEMESH* getMesh() const { return mesh; }

  // Reorders the vertex's list so that consecutive edges share a triangle:
  // it starts at the first boundary edge (t2 = -1), else at the first edge,
  // and each next edge is the first remaining one that shares a triangle
  // with the one placed before. kFanOrdered; kTooFewEdges below two edges;
  // kFanBroken when no remaining edge continues the fan (the list is then
  // partly reordered).
  int orderFan(int32_t vertex);

 private:
  int32_t count = 0;
  QVSG_VECTOR* lists = nullptr;  // owned, one per vertex
  QVSG_TRIANGLEMESH* mesh = nullptr;
};
