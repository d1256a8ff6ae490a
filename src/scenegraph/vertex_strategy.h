// The new-vertex strategy of the progressive-mesh build: where the vertex
// that replaces a collapsed edge goes, and which corner attributes and bone
// weights it gets.
//
// The base class stores the mesh and the selected edge and interpolates the
// attributes along the edge; derived classes place the vertex.
//
// Interpolation along the edge a-b uses the place s of the new position P:
// s = ((P - A) . (B - A)) / |B - A|^2, 0 at a and 1 at b. Each end is
// weighted by its own nearness: a's value by 1 - s, b's by s, so that P at
// a yields a's attributes. On an edge of zero length s is undefined and the
// midpoint (s = 0.5) is taken.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/mesh_topology.h"

class QVSG_TRIANGLEMESH;

class QVSG_EVERTEX_STRATEGY : public PoolObject {
 public:
  QVSG_EVERTEX_STRATEGY() = default;
  virtual ~QVSG_EVERTEX_STRATEGY();
  QVSG_EVERTEX_STRATEGY(const QVSG_EVERTEX_STRATEGY&) = delete;
  QVSG_EVERTEX_STRATEGY& operator=(const QVSG_EVERTEX_STRATEGY&) = delete;

  virtual void setMesh(QVSG_TRIANGLEMESH* simplified) { mesh = simplified; }
  // Stores the index and a copy of the edge record.
  virtual void setEdge(int32_t index);
  // The position of the vertex that replaces the selected edge.
  virtual QVSG_VERTEX* computePosition(QVSG_VERTEX* out) = 0;
  // Sets normal, layer-0 texture coordinates and reference coordinates of
  // the new wedges out[0] (and out[1]) for the new position (x, y, z used)
  // and leaves their other fields as they are. twoSided 1: the edge has two
  // triangles with different wedges; out[0] interpolates t1's wedges at a
  // and b, out[1] t2's; result 2. twoSided 0: out[0] only, from t1's wedges
  // at a and b, or, when the edge has a second triangle and the position
  // lies in the tetrahedron of the edge and both opposite vertices, from
  // the four corners by barycentric weights; result 1. Any other value:
  // nothing written, result 0. Texture coordinates are clamped to [0, 1].
  virtual int interpolateWedges(const QVSG_VERTEX& position, QVSG_WEDGE out[2], int twoSided);
  // When the mesh has bones: the bones of a and b (weights above 0.01)
  // interpolated at the vertex's position, the four largest kept and
  // normalised. The position is not changed.
  virtual void interpolateBoneWeights(QVSG_VERTEX* vertex);

  // The barycentric coordinates w of P in the tetrahedron A, B, C, O; 0, or
  // -1 (w not written) when the tetrahedron is flat (|det| of the Gram
  // matrix below 1e-6).
  static int barycentricInTetrahedron(const float p[3], const float a[3], const float b[3],
                                      const float c[3], const float o[3], float w[4]);

  QVSG_TRIANGLEMESH* getMesh() const { return mesh; }
  int32_t getEdgeIndex() const { return edgeIndex; }
  const QVSG_EDGE& getEdge() const { return edge; }

 protected:
  // The place of p along the selected edge, 0 at a and 1 at b (0.5 when the
  // edge has no length).
  float placeAlongEdge(const QVSG_VERTEX& p) const;

  QVSG_TRIANGLEMESH* mesh = nullptr;  // not owned
  int32_t edgeIndex = -1;
  QVSG_EDGE edge;
};
