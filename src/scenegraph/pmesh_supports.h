// The neighbourhoods of an edge that the progressive-mesh build reads.
//
// For an edge of a working mesh: A its first vertex (the one that survives a
// collapse), B its second (the one removed), t1 and t2 its triangles (t2 -1
// on a boundary), C t1's vertex opposite the edge and D t2's. tAC, tBC, tAD
// and tBD are the faces beyond t1's edges A-C and B-C and t2's edges A-D and
// B-D; wA1, wB1, wC1 are t1's wedges at A, B, C and wA2, wB2, wD2 t2's.
// Missing entries are -1.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"

class QVSG_TRIANGLEMESH;

// The edge's two triangles, their other edges and their wedges.
struct QVSG_QUAD_SUPPORT {
  int32_t edge = -1;
  int32_t t1 = -1;
  int32_t t2 = -1;
  int32_t a = -1;
  int32_t b = -1;
  int32_t c = -1;
  int32_t d = -1;
  int32_t eAC = -1;
  int32_t eBC = -1;
  int32_t eAD = -1;
  int32_t eBD = -1;
  int32_t wB1 = -1;
  int32_t wC1 = -1;
  int32_t wA1 = -1;
  int32_t wB2 = -1;
  int32_t wD2 = -1;
  int32_t wA2 = -1;
  QVSG_TRIANGLE tri1;
  QVSG_TRIANGLE tri2;

  // Reads the edge's neighbourhood; the wedges only unless topologyOnly.
  void gather(const QVSG_TRIANGLEMESH& mesh, int32_t edgeIndex, bool topologyOnly);
};

// A face beyond one of the two triangles' outer edges: the face, its record,
// its vertex opposite the shared edge, and its wedges at the shared edge's
// end (A or B), at its wing (C or D) and at its outer vertex.
struct QVSG_BUTTERFLY_SIDE {
  int32_t face = -1;
  QVSG_TRIANGLE record;
  int32_t outer = -1;
  int32_t wEnd = -1;
  int32_t wWing = -1;
  int32_t wOuter = -1;
};

// The edge's two triangles and the four faces beyond their outer edges.
struct QVSG_BUTTERFLY_SUPPORT {
  int32_t t1 = -1;
  int32_t t2 = -1;
  QVSG_TRIANGLE tri1;
  QVSG_TRIANGLE tri2;
  int32_t a = -1;
  int32_t b = -1;
  int32_t c = -1;
  int32_t d = -1;
  int32_t wB1 = -1;
  int32_t wC1 = -1;
  int32_t wA1 = -1;
  int32_t wB2 = -1;
  int32_t wD2 = -1;
  int32_t wA2 = -1;
  QVSG_BUTTERFLY_SIDE ac;  // tAC
  QVSG_BUTTERFLY_SIDE bc;  // tBC
  QVSG_BUTTERFLY_SIDE ad;  // tAD
  QVSG_BUTTERFLY_SIDE bd;  // tBD

  void gather(const QVSG_TRIANGLEMESH& mesh, int32_t edgeIndex, bool topologyOnly);
  // The seam code of a split read with K = A, N = B, L = C, R = D, F1 = t1,
  // F2 = t2, UL = tAC, FL = tBC, UR = tAD, FR = tBD; a missing wedge
  // compares as different.
  uint16_t computeCode() const;
  // Exchanges the roles of A and B with everything tied to them.
  void mirrorEnds();
  // Exchanges the roles of t1 and t2 with everything tied to them.
  void mirrorSides();
};
