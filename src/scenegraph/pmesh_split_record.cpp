// Recording the vertex split that undoes one collapse of the progressive-mesh
// build, and keeping the splits recorded earlier valid when a collapse
// removes the faces they start from.
#include "scenegraph/pmesh_build.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/vsplit_list.h"

namespace {

// True when, in the face, C follows B (C's corner is B's corner + 1).
bool Follows(const QVSG_TRIANGLE& face, int32_t b, int32_t c) {
  const int cb = face.findVertexCorner(b);
  return cb >= 0 && face.findVertexCorner(c) == (cb + 1) % 3;
}

// Faces around vertex b from face f (entered across b-w) up to and including
// face last; -1 when the walk does not reach it.
int32_t CountFanFaces(const QVSG_TRIANGLE* triangles, int32_t numTriangles, int32_t b, int32_t f,
                      int32_t w, int32_t last) {
  for (int32_t count = 1; count <= 0x1FF; ++count) {
    if (f < 0 || f >= numTriangles) return -1;
    if (f == last) return count;
    const QVSG_TRIANGLE& face = triangles[f];
    const int cw = face.findVertexCorner(w);
    const int third = face.findThirdCorner(w, b);
    if (cw < 0 || third < 0) return -1;
    f = face.neighbours[cw];
    w = face.vertices[third];
  }
  return -1;
}

}  // namespace

bool QVSG_PMESH_BUILD::addSplit(const QVSG_QUAD_SUPPORT& quad, const QVSG_VERTEX& q,
                                const QVSG_WEDGE& r0, const QVSG_WEDGE& r1, int32_t rb,
                                int32_t rc, int32_t rd, int32_t re) {
  QVSG_BUTTERFLY_SUPPORT bf;
  bf.gather(*work, quad.edge, false);
  int32_t f = quad.wA1;
  int32_t g = quad.wA2;
  bool mirroredSides = false;
  int32_t offset = 0;
  if (bf.t2 == -1) {
    const int32_t rdOnEntry = rd;
    bool firstMirror = false;
    if (bf.bc.face == -1) {
      bf.mirrorEnds();
      rd = rb;
      firstMirror = true;
    }
    if (bf.bc.face == -1) return false;
    if (Follows(bf.bc.record, bf.b, bf.c)) {
      offset = 0;
    } else if (bf.ac.face == -1) {
      offset = -1;
    } else {
      offset = 0;
      rd = firstMirror ? rdOnEntry : rb;
      bf.mirrorEnds();
    }
  } else {
    if (work->isInteriorVertex(bf.b) == 0) {
      bf.mirrorEnds();
      rd = rb;
      re = rc;
    }
    if (bf.bc.face == -1) return false;
    if (!Follows(bf.bc.record, bf.b, bf.c)) {
      bf.mirrorSides();
      rd = re;
      const int32_t keep = f;
      f = g;
      g = keep;
      mirroredSides = true;
    }
    if (bf.bc.face == -1 || bf.bd.face == -1) return false;
    offset = CountFanFaces(work->triangles.getData(), numTriangles, bf.b, bf.bc.face, bf.c,
                           bf.bd.face);
    if (offset < 1) return false;
  }
  const int corner = bf.bc.record.findVertexCorner(bf.b);
  if (corner < 0 || rd < 0) return false;

  QVSG_VSPLIT* split = new QVSG_VSPLIT;
  if (split == nullptr) return false;
  split->face = static_cast<uint16_t>(bf.bc.face);
  split->corner = static_cast<uint8_t>(corner);
  split->offset = static_cast<int16_t>(offset);
  split->removedVertex = bf.b;
  split->wingVertex = bf.c;
  const QVSG_VERTEX* records = work->vertices.getData();
  split->getVertexDelta(0).setDifference(records[bf.a], q);
  split->getVertexDelta(1).setDifference(records[bf.b], q);
  split->code = bf.computeCode();

  // The wedge that FL will have at the collapsed vertex.
  const bool seamEdge = seam[quad.edge] != 0;
  QVSG_WEDGE reference;
  if (rd == f) {
    reference = mirroredSides && seamEdge ? r1 : r0;
  } else if (rd == g) {
    reference = mirroredSides ? r0 : r1;
  } else {
    reference = *work->wedges.at(rd);
  }
  const int32_t slotWedges[QVSG_VSPLIT::kNumSlots] = {bf.wC1, bf.wA1, bf.wB1,
                                                     bf.wD2, bf.wA2, bf.wB2};
  if (!split->setNumWedgeDeltas(split->getNumWedgeDeltas())) {
    delete split;
    return false;
  }
  int k = 0;
  for (int slot = 0; slot < QVSG_VSPLIT::kNumSlots; ++slot) {
    if (!split->hasWedgeSlot(slot)) continue;
    if (slotWedges[slot] < 0) {
      delete split;
      return false;
    }
    split->getWedgeDelta(k++).setDifference(*work->wedges.at(slotWedges[slot]), reference);
  }

  QVSG_LISTNODE* node = splits->prepend(split, 0);
  if (node == nullptr) {
    delete split;
    return false;
  }
  splits->faceRegisters[bf.bc.face].append(&node);

  // The splits that start from t1 or t2 start from the faces this split
  // re-creates: F1 = (B, A, C) (or (A, B, C) for offset -1), F2 = (B, D, A).
  auto retarget = [&](int32_t removedFace, const int32_t order[3], int32_t newFace) {
    if (removedFace < 0) return;
    const QVSG_VECTOR& registered = splits->faceRegisters[removedFace];
    for (int32_t i = 0; i < registered.getCount(); ++i) {
      QVSG_LISTNODE* at = *static_cast<QVSG_LISTNODE* const*>(registered.get(i));
      QVSG_VSPLIT* earlier = QVSG_VSPLIT_LIST::splitAt(at);
      const int32_t x = findStandIn(earlier->removedVertex);
      const int32_t w = findStandIn(earlier->wingVertex);
      int position = -1;
      for (int c = 0; c < 3; ++c) {
        if (order[c] == x) position = c;
      }
      if (position < 0) continue;
      earlier->corner = static_cast<uint8_t>(position);
      if (earlier->offset <= 0) earlier->offset = order[(position + 1) % 3] == w ? 0 : -1;
      earlier->face = static_cast<uint16_t>(newFace);
    }
  };
  const int32_t order1[3] = {offset == -1 ? bf.a : bf.b, offset == -1 ? bf.b : bf.a, bf.c};
  const int32_t order2[3] = {offset == -1 ? bf.a : bf.b, bf.d, offset == -1 ? bf.b : bf.a};
  retarget(bf.t1, order1, mirroredSides ? bf.t2 : bf.t1);
  retarget(bf.t2, order2, mirroredSides ? bf.t1 : bf.t2);
  return true;
}
