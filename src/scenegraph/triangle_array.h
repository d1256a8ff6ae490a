// The triangles of a triangle mesh and their "TRIA" record.
//
// Only the wedge indices are stored: compact form "TRIA", "NTRI", n, "TRSZ"
// and a packed integer block of the 3n wedge indices (corners 0, 1, 2 of
// each triangle), followed by an empty reserved block "RSSZ", 0 when the
// owner's reservedTriangleKind is not 0; verbose form "TRIA", "NTRI", n and
// per triangle its three wedge indices. The vertex, neighbour and edge
// entries are derived afterwards (QVSG_TRIANGLEMESH::updateTriangleVertices
// and buildEdges).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/stream.h"

class QVSG_TRIANGLEMESH;

class QVSG_TRIANGLE_ARRAY : public PoolObject {
 public:
  explicit QVSG_TRIANGLE_ARRAY(QVSG_TRIANGLEMESH* meshOwner = nullptr) : owner(meshOwner) {}
  ~QVSG_TRIANGLE_ARRAY();
  QVSG_TRIANGLE_ARRAY(const QVSG_TRIANGLE_ARRAY&) = delete;
  QVSG_TRIANGLE_ARRAY& operator=(const QVSG_TRIANGLE_ARRAY&) = delete;

  int32_t getNumTriangles() const { return count; }
  // count = n; the storage grows to exactly n when n exceeds the capacity,
  // keeping the triangles. Triangles beyond the old capacity start with all
  // entries -1. False (nothing changed) when n is negative or the storage
  // cannot grow.
  bool resize(int32_t n);
  // One record out or in; index below the count, not checked.
  void getTriangle(QVSG_TRIANGLE* out, int32_t index) const { *out = data[index]; }
  void setTriangle(int32_t index, const QVSG_TRIANGLE& triangle) { data[index] = triangle; }
  QVSG_TRIANGLE* getData() { return data; }
  const QVSG_TRIANGLE* getData() const { return data; }

  void setOwner(QVSG_TRIANGLEMESH* meshOwner) { owner = meshOwner; }
  QVSG_TRIANGLEMESH* getOwner() const { return owner; }

  // 0, or 8 when the packed block cannot be made (stream failed).
  int write(QVSG_STREAM& stream);
  // 0; 3 for an unexpected tag, a count the data cannot hold or a failed
  // stream; 8 when memory is short. Sets the wedge entries only.
  int read(QVSG_STREAM& stream);

 private:
  QVSG_TRIANGLEMESH* owner;
  QVSG_TRIANGLE* data = nullptr;  // owned
  int32_t count = 0;
  int32_t capacity = 0;
};
