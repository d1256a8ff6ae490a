// The new-vertex strategy of the quadric error metric.
//
// Every vertex keeps the sum of the squared-distance quadrics of the planes
// of its triangles (each triangle with weight 1). The vertex replacing an
// edge goes where the summed quadric of the edge is smallest, or to the
// edge's midpoint when that system is singular (or its solution is not a
// finite point). A boundary edge adds the plane through the edge
// perpendicular to its triangle, with the factor boundaryWeight squared
// (64). Quadrics are symmetric 4 x 4 matrices acting on (x, y, z, 1).
#pragma once

#include <cstdint>

#include "scenegraph/matrix4x4.h"
#include "scenegraph/vertex_strategy.h"

class QVSG_QUADRIC_POINT : public QVSG_EVERTEX_STRATEGY {
 public:
  static constexpr float kBoundaryWeight = 8.0f;

  QVSG_QUADRIC_POINT() = default;
  ~QVSG_QUADRIC_POINT() override;

  // Stores the mesh and computes one quadric per vertex.
  void setMesh(QVSG_TRIANGLEMESH* simplified) override;
  // As the base, and keeps a copy of the edge's first triangle.
  void setEdge(int32_t index) override;
  // The minimiser of the edge quadric (or the midpoint); bones and weights 0.
  QVSG_VERTEX* computePosition(QVSG_VERTEX* out) override;

  // Q = (n, d)(n, d)^T for the plane through p with normal n (normalised
  // here; a zero normal gives the zero matrix).
  static void planeQuadric(QVSG_MATRIX4X4& q, const float normal[3], const float point[3]);
  // The boundary plane of edge e (vertices a, b) of the selected first
  // triangle, times boundaryWeight.
  void boundaryQuadric(QVSG_MATRIX4X4& q, int32_t a, int32_t b, int32_t e) const;
  // Recomputes the quadric of vertex v from its current triangles.
  void computeVertexQuadric(int32_t v);
  // The summed quadric of the selected edge (boundary plane included).
  void edgeQuadric(QVSG_MATRIX4X4& q) const;

  // The quadric of vertex v (v below the vertex count given to setMesh).
  const QVSG_MATRIX4X4& getQuadric(int32_t v) const { return quadrics[v]; }
  int32_t getNumQuadrics() const { return numQuadrics; }

 private:
  // The plane quadric of triangle t, computed once for the corner positions
  // it was computed from and reused while they are the same, bit for bit.
  void trianglePlane(int32_t t, const float p[3][3], QVSG_MATRIX4X4& plane);

  struct PlaneCache {
    float corners[3][3];
    float plane[16];
    bool valid;
  };

  QVSG_MATRIX4X4* quadrics = nullptr;  // owned, one per vertex
  PlaneCache* planes = nullptr;        // owned, one per triangle; null when memory was short
  int32_t numPlanes = 0;
  int32_t numQuadrics = 0;
  QVSG_TRIANGLE tri1;
  float boundaryWeight = kBoundaryWeight;
};
