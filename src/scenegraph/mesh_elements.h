// The element records of a triangle mesh, shared by the triangle mesh, the
// progressive mesh and the simplification strategies.
//
//   QVSG_VERTEX    position and four bone influences (bone byte j of `bones`
//                  indexes the owner mesh's bone-id list, weight j goes with it)
//   QVSG_WEDGE     the attributes of one triangle corner: its vertex, a normal,
//                  four texture-coordinate layers and reference coordinates
//   QVSG_TRIANGLE  three wedges (the primary data) with the derived vertices,
//                  neighbours and edges of its corners
//
// Corner i of a triangle has vertex vertices[i], wedge wedges[i], the triangle
// across the edge opposite corner i in neighbours[i] (-1 on a boundary) and
// that opposite edge's index in edges[i]. The vertices come from the wedges
// (QVSG_TRIANGLEMESH::updateTriangleVertices), neighbours and edges from
// QVSG_TRIANGLEMESH::buildEdges.
//
// All three are plain records: copy them with assignment or memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/small_block_pool.h"

struct QVSG_VERTEX {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t bones = 0;  // four 8-bit bone indices, slot 0 in the lowest byte
  float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  int getBone(int slot) const { return static_cast<int>((bones >> (8 * slot)) & 0xFFu); }
  void setBone(int slot, int bone) {
    const uint32_t shift = 8u * static_cast<uint32_t>(slot);
    bones = (bones & ~(0xFFu << shift)) | ((static_cast<uint32_t>(bone) & 0xFFu) << shift);
  }
  // Scales the four weights to sum 1 (sum formed in float, left to right);
  // nothing when they sum to 0.
  void normalizeWeights();
};

struct QVSG_TEXCOORD {
  float u = 0.0f;
  float v = 0.0f;
};

struct QVSG_WEDGE {
  static constexpr int kMaxLayers = 4;

  int32_t vertex = -1;
  float nx = 0.0f;
  float ny = 0.0f;
  float nz = 0.0f;
  QVSG_TEXCOORD uv[kMaxLayers];
  float refU = 0.0f;
  float refV = 0.0f;
};

struct QVSG_TRIANGLE {
  int32_t vertices[3] = {-1, -1, -1};
  int32_t wedges[3] = {-1, -1, -1};
  int32_t neighbours[3] = {-1, -1, -1};
  int32_t edges[3] = {-1, -1, -1};

  // Corner queries scan corners 0, 1, 2 and take the first match; -1 when
  // none. Corner arguments are not checked.
  int32_t getVertex(int corner) const { return vertices[corner]; }
  void setVertex(int corner, int32_t v) { vertices[corner] = v; }
  void setNeighbour(int corner, int32_t t) { neighbours[corner] = t; }
  void setEdge(int corner, int32_t e) { edges[corner] = e; }

  int findVertexCorner(int32_t v) const { return findIn(vertices, v); }
  int findNeighbourCorner(int32_t t) const { return findIn(neighbours, t); }
  int findEdgeCorner(int32_t e) const { return findIn(edges, e); }
  // The first corner whose vertex is neither a nor b.
  int findThirdCorner(int32_t a, int32_t b) const;
  int32_t getThirdVertex(int32_t a, int32_t b) const { return at(vertices, findThirdCorner(a, b)); }
  int32_t getWedgeAtVertex(int32_t v) const { return at(wedges, findVertexCorner(v)); }
  // The neighbour across the edge opposite v.
  int32_t getNeighbourOppositeVertex(int32_t v) const { return at(neighbours, findVertexCorner(v)); }
  int32_t getEdgeOppositeVertex(int32_t v) const { return at(edges, findVertexCorner(v)); }
  // The neighbour across the edge a-b.
  int32_t getNeighbourAcross(int32_t a, int32_t b) const {
    return at(neighbours, findThirdCorner(a, b));
  }
  int32_t getVertexOppositeEdge(int32_t e) const { return at(vertices, findEdgeCorner(e)); }
  int32_t getVertexOppositeNeighbour(int32_t t) const { return at(vertices, findNeighbourCorner(t)); }
  int32_t getEdgeToNeighbour(int32_t t) const { return at(edges, findNeighbourCorner(t)); }

 private:
  static int findIn(const int32_t (&entries)[3], int32_t value) {
    for (int corner = 0; corner < 3; ++corner) {
      if (entries[corner] == value) return corner;
    }
    return -1;
  }
  static int32_t at(const int32_t (&entries)[3], int corner) {
    return corner < 0 ? -1 : entries[corner];
  }
};

// Element storage from the small-block pool, every element in its
// constructed state; null when count is not positive or memory is short.
template <typename T>
T* NewMeshElements(int32_t count) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "mesh elements are plain records");
  if (count <= 0 || static_cast<size_t>(count) > SIZE_MAX / sizeof(T)) return nullptr;
  void* storage = PoolAllocate(static_cast<size_t>(count) * sizeof(T));
  if (storage == nullptr) return nullptr;
  T* elements = static_cast<T*>(storage);
  for (int32_t i = 0; i < count; ++i) new (&elements[i]) T();
  return elements;
}

template <typename T>
void DeleteMeshElements(T* elements) {
  PoolRelease(elements);
}

// Sets an element array's count to n, first moving it into storage of n
// elements when n exceeds capacity (the old elements copied, the new ones in
// their constructed state). False, array unchanged, for a negative n or when
// memory is short.
template <typename T>
bool ResizeMeshElements(T*& data, int32_t& capacity, int32_t& count, int32_t n) {
  if (n < 0) return false;
  if (n > capacity) {
    T* storage = NewMeshElements<T>(n);
    if (storage == nullptr) return false;
    if (capacity > 0) std::memcpy(storage, data, sizeof(T) * static_cast<size_t>(capacity));
    DeleteMeshElements(data);
    data = storage;
    capacity = n;
  }
  count = n;
  return true;
}
