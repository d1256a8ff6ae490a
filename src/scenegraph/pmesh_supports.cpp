/*
 * Collects the faces, vertices and wedges around one edge and derives from them the seam code of a
 * split. Both gather methods reset the structure, read the edge, then fill each existing
 * triangle's half, so whatever lies beyond a boundary stays -1. The mirror methods rename the
 * roles afterwards without reading the mesh again, and computeCode describes the roles as they
 * stand when it is called.
 */
#include "scenegraph/pmesh_supports.h"

#include "scenegraph/triangle_mesh.h"

namespace {

template <typename T>
void Swap(T& x, T& y) {
  const T keep = x;
  x = y;
  y = keep;
}

// Resetting first means a side without a face reads as -1 throughout instead of keeping values
// from an earlier edge. With topologyOnly the face, record and outer vertex are still filled.
void GatherSide(const QVSG_TRIANGLEMESH& mesh, int32_t face, int32_t end, int32_t wing,
                bool topologyOnly, QVSG_BUTTERFLY_SIDE* side) {
  *side = QVSG_BUTTERFLY_SIDE();
  if (face < 0) return;
  side->face = face;
  mesh.triangles.getTriangle(&side->record, face);
  side->outer = side->record.getThirdVertex(end, wing);
  if (topologyOnly) return;
  side->wEnd = side->record.getWedgeAtVertex(end);
  side->wWing = side->record.getWedgeAtVertex(wing);
  side->wOuter = side->outer >= 0 ? side->record.getWedgeAtVertex(side->outer) : -1;
}

// One of the edge's two triangles: its record, its vertex opposite the edge
// and, unless topologyOnly, its wedges at the edge's ends and at that vertex
// (the outputs keep their values otherwise).
void GatherTriangle(const QVSG_TRIANGLEMESH& mesh, int32_t face, int32_t edgeIndex, int32_t a,
                    int32_t b, bool topologyOnly, QVSG_TRIANGLE* tri, int32_t* opposite,
                    int32_t* wA, int32_t* wB, int32_t* wOpposite) {
  mesh.triangles.getTriangle(tri, face);
  *opposite = tri->getVertexOppositeEdge(edgeIndex);
  if (topologyOnly) return;
  *wA = tri->getWedgeAtVertex(a);
  *wB = tri->getWedgeAtVertex(b);
  *wOpposite = *opposite >= 0 ? tri->getWedgeAtVertex(*opposite) : -1;
}

// Two missing wedges also differ: Differ(-1, -1) is true, while Differ(5, 5) is false.
bool Differ(int32_t x, int32_t y) { return x == -1 || y == -1 || x != y; }

}  // namespace

void QVSG_QUAD_SUPPORT::gather(const QVSG_TRIANGLEMESH& mesh, int32_t edgeIndex,
                               bool topologyOnly) {
  *this = QVSG_QUAD_SUPPORT();
  // edgeIndex must name an existing edge of the mesh.
  const QVSG_EDGE& e = *mesh.edges.at(edgeIndex);
  edge = edgeIndex;
  t1 = e.t1;
  t2 = e.t2;
  a = e.a;
  b = e.b;
  if (t1 >= 0) {
    GatherTriangle(mesh, t1, edgeIndex, a, b, topologyOnly, &tri1, &c, &wA1, &wB1, &wC1);
    // The edge opposite B joins A and C, hence eAC; likewise the one opposite A is B-C. These are
    // set even with topologyOnly.
    eAC = tri1.getEdgeOppositeVertex(b);
    eBC = tri1.getEdgeOppositeVertex(a);
  }
  if (t2 >= 0) {
    GatherTriangle(mesh, t2, edgeIndex, a, b, topologyOnly, &tri2, &d, &wA2, &wB2, &wD2);
    eAD = tri2.getEdgeOppositeVertex(b);
    eBD = tri2.getEdgeOppositeVertex(a);
  }
}

void QVSG_BUTTERFLY_SUPPORT::gather(const QVSG_TRIANGLEMESH& mesh, int32_t edgeIndex,
                                    bool topologyOnly) {
  *this = QVSG_BUTTERFLY_SUPPORT();
  const QVSG_EDGE& e = *mesh.edges.at(edgeIndex);
  t1 = e.t1;
  t2 = e.t2;
  a = e.a;
  b = e.b;
  if (t1 >= 0) {
    GatherTriangle(mesh, t1, edgeIndex, a, b, topologyOnly, &tri1, &c, &wA1, &wB1, &wC1);
    // The neighbour across A-C may be -1, which GatherSide turns into an empty side.
    GatherSide(mesh, tri1.getNeighbourAcross(a, c), a, c, topologyOnly, &ac);
    GatherSide(mesh, tri1.getNeighbourAcross(b, c), b, c, topologyOnly, &bc);
  }
  if (t2 >= 0) {
    GatherTriangle(mesh, t2, edgeIndex, a, b, topologyOnly, &tri2, &d, &wA2, &wB2, &wD2);
    GatherSide(mesh, tri2.getNeighbourAcross(a, d), a, d, topologyOnly, &ad);
    GatherSide(mesh, tri2.getNeighbourAcross(b, d), b, d, topologyOnly, &bd);
  }
}

uint16_t QVSG_BUTTERFLY_SUPPORT::computeCode() const {
  // One bit for each of ten wedge pairs. Without seams or missing faces the code is 0; when only
  // t2 and its sides are missing, the six comparisons using wA2, wB2 or wD2 give 0x378. The wedges
  // must have been gathered: after topologyOnly the result is 0x3FF.
  uint16_t code = 0;
  if (Differ(wC1, ac.wWing)) code |= 0x001;
  if (Differ(wC1, bc.wWing)) code |= 0x002;
  if (Differ(wA1, ac.wEnd)) code |= 0x004;
  if (Differ(wA1, wA2)) code |= 0x008;
  if (Differ(wA2, ad.wEnd)) code |= 0x010;
  if (Differ(wD2, ad.wWing)) code |= 0x020;
  if (Differ(wD2, bd.wWing)) code |= 0x040;
  if (Differ(wB1, bc.wEnd)) code |= 0x080;
  if (Differ(wB1, wB2)) code |= 0x100;
  if (Differ(wB2, bd.wEnd)) code |= 0x200;
  return code;
}

// C, D and the triangles keep their places, as do wC1 and wD2. A second call restores the first
// state.
void QVSG_BUTTERFLY_SUPPORT::mirrorEnds() {
  Swap(a, b);
  Swap(ac, bc);
  Swap(ad, bd);
  Swap(wA1, wB1);
  Swap(wA2, wB2);
}

// A and B stay, so only what belongs to one triangle or the other moves. Adding a field tied to a
// triangle means swapping it here too.
void QVSG_BUTTERFLY_SUPPORT::mirrorSides() {
  Swap(t1, t2);
  Swap(tri1, tri2);
  Swap(c, d);
  Swap(ac, ad);
  Swap(bc, bd);
  Swap(wA1, wA2);
  Swap(wB1, wB2);
  Swap(wC1, wD2);
}
