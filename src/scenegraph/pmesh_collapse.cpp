// One edge collapse of the progressive-mesh build: the legality test, the
// fold-over test and the collapse with its bookkeeping.
#include <cmath>
#include <initializer_list>

#include "scenegraph/edge_cost_strategy.h"
#include "scenegraph/int_hash_set.h"
#include "scenegraph/pmesh_build.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/sg_vector.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/vertex_strategy.h"
#include "scenegraph/vsplit_list.h"

namespace {

int32_t OtherEnd(const QVSG_EDGE& edge, int32_t v) { return edge.a == v ? edge.b : edge.a; }

// Normal of a triangle as the build takes it: the normalised cross product
// of (third - first) and (second - first); zero for a triangle without area.
void UnitNormal(const float p0[3], const float p1[3], const float p2[3], float n[3]) {
  const float u[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const float v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const float length = static_cast<float>(std::sqrt(
      static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] + static_cast<double>(n[2]) * n[2]));
  if (length > 0.0f) {
    const float r = 1.0f / length;
    for (int i = 0; i < 3; ++i) n[i] *= r;
  }
}

// Visits the triangles of the edges at a and at b (a triangle may come more
// than once) until visit returns false; false when it did.
template <typename Visit>
bool VisitFanTriangles(const QVSG_TRIANGLEMESH& mesh, int32_t a, int32_t b, Visit visit) {
  const QVSG_VELIST& fans = mesh.vertexEdges;
  for (const int32_t end : {a, b}) {
    const int32_t count = fans.getCount(end);
    const int32_t* fan = fans.getEdges(end);
    for (int32_t i = 0; i < count; ++i) {
      const QVSG_EDGE& edge = *mesh.edges.at(fan[i]);
      for (const int32_t t : {edge.t1, edge.t2}) {
        if (t != -1 && !visit(t)) return false;
      }
    }
  }
  return true;
}

void CopyAttributes(const QVSG_WEDGE& from, QVSG_WEDGE* to) {
  to->nx = from.nx;
  to->ny = from.ny;
  to->nz = from.nz;
  to->uv[0] = from.uv[0];
  to->refU = from.refU;
  to->refV = from.refV;
}

}  // namespace

int QVSG_PMESH_BUILD::canCollapse(const QVSG_QUAD_SUPPORT& quad) const {
  const QVSG_VELIST& fans = work->vertexEdges;
  const int32_t a = quad.a;
  const int32_t b = quad.b;
  if (a < 0 || b < 0 || quad.c < 0 || quad.eAC < 0 || quad.eBC < 0) return kNotManifold;
  if (quad.t2 != -1 && (quad.d < 0 || quad.eAD < 0 || quad.eBD < 0)) return kNotManifold;
  // 1. A wing of valence 3 would be left with two edges.
  if (fans.getCount(quad.c) == 3 && interior(quad.c)) return kValenceThree;
  if (quad.t2 != -1 && fans.getCount(quad.d) == 3 && interior(quad.d)) {
    return kValenceThree;
  }
  // 2. An inner edge between two boundary vertices.
  if (quad.t2 != -1 && !interior(a) && !interior(b)) {
    return kBoundaryToBoundary;
  }
  // 3.
  if (fans.getCount(a) + fans.getCount(b) - 2 > kMaxValenceSum) return kValenceTooHigh;
  // 4.-6. Seams.
  if (seam[quad.eAC] != 0 && seam[quad.eBC] != 0) return kSeam;
  if (quad.t2 != -1 && seam[quad.eAD] != 0 && seam[quad.eBD] != 0) return kSeam;
  const int32_t seamsA = seamCount[a];
  const int32_t seamsB = seamCount[b];
  if (seam[quad.edge] == 0) {
    if (seamsA >= 1 && seamsB >= 1) return kSeam;
  } else if ((seamsA >= 3 && seamsB >= 3) || (seamsA == 1 && seamsB != 2) ||
             (seamsB == 1 && seamsA != 2)) {
    return kSeam;
  }
  // 7. Link test: a vertex joined to both A and B (other than C and D) must
  // have its two connecting edges in one triangle other than t1 and t2.
  if (!linkIsManifold(quad)) return kNotManifold;
  return kAllowed;
}

bool QVSG_PMESH_BUILD::sharedByATriangle(const QVSG_QUAD_SUPPORT& quad, int32_t ea,
                                         int32_t eb) const {
  // A triangle met twice is only tested twice.
  const QVSG_TRIANGLE* triangles = work->triangles.getData();
  return !VisitFanTriangles(*work, quad.a, quad.b, [&](int32_t t) {
    if (t == quad.t1 || t == quad.t2) return true;
    return triangles[t].findEdgeCorner(ea) < 0 || triangles[t].findEdgeCorner(eb) < 0;
  });
}

bool QVSG_PMESH_BUILD::linkIsManifold(const QVSG_QUAD_SUPPORT& quad) const {
  // Marks A's neighbours with the edge that joins them, then looks B's up:
  // the pairs the test needs without trying every pair. A neighbour that A
  // reaches twice (or a vertex out of range) takes the test through every
  // pair.
  const QVSG_VELIST& fans = work->vertexEdges;
  const int32_t a = quad.a;
  const int32_t b = quad.b;
  if (++linkTest == 0) {
    for (int32_t v = 0; v < numVertices; ++v) linkMark[v] = 0;
    linkTest = 1;
  }
  const int32_t countA = fans.getCount(a);
  const int32_t* fanA = fans.getEdges(a);
  for (int32_t i = 0; i < countA; ++i) {
    const int32_t ea = fanA[i];
    if (ea == quad.edge || ea == quad.eAC || ea == quad.eAD) continue;
    const int32_t v = OtherEnd(edgeAt(ea), a);
    if (v < 0 || v >= numVertices || linkMark[v] == linkTest) return linkIsManifoldByPairs(quad);
    linkMark[v] = linkTest;
    linkEdge[v] = ea;
  }
  const int32_t countB = fans.getCount(b);
  const int32_t* fanB = fans.getEdges(b);
  for (int32_t j = 0; j < countB; ++j) {
    const int32_t eb = fanB[j];
    if (eb == quad.edge || eb == quad.eBC || eb == quad.eBD) continue;
    const int32_t v = OtherEnd(edgeAt(eb), b);
    if (v < 0 || v >= numVertices || linkMark[v] != linkTest) continue;
    if (!sharedByATriangle(quad, linkEdge[v], eb)) return false;
  }
  return true;
}

bool QVSG_PMESH_BUILD::linkIsManifoldByPairs(const QVSG_QUAD_SUPPORT& quad) const {
  const QVSG_VELIST& fans = work->vertexEdges;
  const int32_t a = quad.a;
  const int32_t b = quad.b;
  const int32_t countA = fans.getCount(a);
  const int32_t countB = fans.getCount(b);
  for (int32_t i = 0; i < countA; ++i) {
    const int32_t ea = fans.getEdge(a, i);
    if (ea == quad.edge || ea == quad.eAC || ea == quad.eAD) continue;
    const int32_t v = OtherEnd(edgeAt(ea), a);
    for (int32_t j = 0; j < countB; ++j) {
      const int32_t eb = fans.getEdge(b, j);
      if (eb == quad.edge || eb == quad.eBC || eb == quad.eBD) continue;
      if (OtherEnd(edgeAt(eb), b) != v) continue;
      if (!sharedByATriangle(quad, ea, eb)) return false;
    }
  }
  return true;
}

void QVSG_PMESH_BUILD::collectFanNormals(const QVSG_QUAD_SUPPORT& quad) {
  // The triangles of the edges at A and at B, each once (a per-triangle
  // stamp); the fold-over test does not depend on their order.
  const QVSG_VELIST& fans = work->vertexEdges;
  fanCount = 0;
  const int32_t most = 2 * (fans.getCount(quad.a) + fans.getCount(quad.b));
  if (most > fanCapacity) {
    PoolDeleteArray(fanTriangles);
    PoolDeleteArray(fanNormals);
    fanCapacity = most;
    fanTriangles = PoolNewArray<int32_t>(static_cast<size_t>(fanCapacity));
    fanNormals = PoolNewArray<float>(3 * static_cast<size_t>(fanCapacity));
    if (fanTriangles == nullptr || fanNormals == nullptr) {
      fanCapacity = 0;
      return;
    }
  }
  if (++fanStamp == 0) {
    for (int32_t t = 0; t < numTriangles; ++t) fanMark[t] = 0;
    fanStamp = 1;
  }
  const QVSG_TRIANGLE* triangles = work->triangles.getData();
  const QVSG_VERTEX* v = work->vertices.getData();
  VisitFanTriangles(*work, quad.a, quad.b, [&](int32_t t) {
    if (t < 0 || t >= numTriangles || fanMark[t] == fanStamp) return true;
    fanMark[t] = fanStamp;
    if (t == quad.t1 || t == quad.t2) return true;
    float p[3][3];
    for (int corner = 0; corner < 3; ++corner) {
      const QVSG_VERTEX& at = v[triangles[t].vertices[corner]];
      p[corner][0] = at.x;
      p[corner][1] = at.y;
      p[corner][2] = at.z;
    }
    fanTriangles[fanCount] = t;
    UnitNormal(p[0], p[1], p[2], &fanNormals[3 * fanCount]);
    ++fanCount;
    return true;
  });
}

bool QVSG_PMESH_BUILD::wouldFlip(const QVSG_VERTEX& q, int32_t a, int32_t b) const {
  const QVSG_TRIANGLE* triangles = work->triangles.getData();
  const QVSG_VERTEX* v = work->vertices.getData();
  for (int32_t k = 0; k < fanCount; ++k) {
    const QVSG_TRIANGLE& triangle = triangles[fanTriangles[k]];
    float p[3][3];
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t at = triangle.vertices[corner];
      const QVSG_VERTEX& position = at == a || at == b ? q : v[at];
      p[corner][0] = position.x;
      p[corner][1] = position.y;
      p[corner][2] = position.z;
    }
    float n[3];
    UnitNormal(p[0], p[1], p[2], n);
    const float* old = &fanNormals[3 * k];
    const double dot = static_cast<double>(n[0]) * old[0] + static_cast<double>(n[1]) * old[1] +
                       static_cast<double>(n[2]) * old[2];
    // A normal that is no number turns as far as any.
    if (!(dot >= kFoldOverLimit)) return true;
  }
  return false;
}

int32_t QVSG_PMESH_BUILD::remapCollapsedWedge(int32_t x, uint16_t code,
                                              const QVSG_QUAD_SUPPORT& quad,
                                              bool oneSided) const {
  if (x == -1) return -1;
  if (x == quad.wB1) {
    if (oneSided) {
      if ((code & 0x004) != 0 && (code & 0x010) == 0) return (code & 0x200) != 0 ? x : quad.wA2;
      return quad.wA1;
    }
    const uint16_t atN = code & 0x380;
    const uint16_t atK = code & 0x01C;
    if ((atN == 0x080 && atK == 0x010) || (atN == 0x200 && atK == 0x004)) return x;
    return quad.wA1;
  }
  if (x == quad.wB2) return quad.wA2;
  return x;
}

bool QVSG_PMESH_BUILD::collapse(const QVSG_QUAD_SUPPORT& quad,
                                const QVSG_BUTTERFLY_SUPPORT& butterfly, uint16_t code,
                                bool oneSided, int keepRule, const QVSG_VERTEX& q) {
  const int32_t e = quad.edge;
  const int32_t a = quad.a;
  const int32_t b = quad.b;
  const int32_t t1 = quad.t1;
  const int32_t t2 = quad.t2;
  QVSG_TRIANGLE* triangles = work->triangles.getData();
  QVSG_VELIST& fans = work->vertexEdges;

  // 1. The wedges of the surviving corners.
  QVSG_WEDGE r[2];
  r[0].vertex = a;
  r[1].vertex = a;
  const bool twoSided = seam[e] != 0 && t2 != -1;
  if (keepRule == 1) {
    CopyAttributes(*work->wedges.at(quad.wA1), &r[0]);
    if (twoSided) CopyAttributes(*work->wedges.at(quad.wA2), &r[1]);
  } else if (keepRule == 2) {
    CopyAttributes(*work->wedges.at(quad.wB1), &r[0]);
    if (twoSided) CopyAttributes(*work->wedges.at(quad.wB2), &r[1]);
  } else {
    vertex->interpolateWedges(q, r, twoSided ? 1 : 0);
  }

  // 2. The split that undoes the collapse.
  auto remap = [&](int32_t x) { return remapCollapsedWedge(x, code, quad, oneSided); };
  const int32_t rb = remap(butterfly.ac.wEnd);
  const int32_t rc = remap(butterfly.ad.wEnd);
  const int32_t rd = remap(butterfly.bc.wEnd);
  const int32_t re = remap(butterfly.bd.wEnd);
  if (!addSplit(quad, q, r[0], r[1], rb, rc, rd, re)) return false;

  // 3. The surviving vertex and its wedges.
  work->vertices.setVertex(a, q);
  if (keepRule != 1) {
    *work->wedges.at(quad.wA1) = r[0];
    if (twoSided) *work->wedges.at(quad.wA2) = r[1];
  }

  // 4. Neighbours across the two triangles' outer edges.
  auto closeSide = [&](int32_t removed, int32_t keptEdge, int32_t removedEdge, int32_t beyondKept,
                       int32_t beyondRemoved) {
    QVSG_EDGE& edge = edgeAt(keptEdge);
    if (edge.t1 == removed) {
      edge.t1 = beyondRemoved;
    } else if (edge.t2 == removed) {
      edge.t2 = beyondRemoved;
    }
    if (edge.t1 == -1) {
      edge.t1 = edge.t2;
      edge.t2 = -1;
    }
    if (beyondRemoved != -1) {
      const int corner = triangles[beyondRemoved].findEdgeCorner(removedEdge);
      if (corner >= 0) {
        triangles[beyondRemoved].neighbours[corner] = beyondKept;
        triangles[beyondRemoved].edges[corner] = keptEdge;
      }
    }
    if (beyondKept != -1) {
      const int corner = triangles[beyondKept].findEdgeCorner(keptEdge);
      if (corner >= 0) triangles[beyondKept].neighbours[corner] = beyondRemoved;
    }
  };
  const int32_t tAC = butterfly.ac.face;
  const int32_t tBC = butterfly.bc.face;
  const int32_t tAD = butterfly.ad.face;
  const int32_t tBD = butterfly.bd.face;
  closeSide(t1, quad.eAC, quad.eBC, tAC, tBC);
  if (t2 != -1) closeSide(t2, quad.eAD, quad.eBD, tAD, tBD);

  // 5. B's edges go to A; the triangles around B are collected.
  QVSG_INTSET aroundB(7);
  const int32_t countB = fans.getCount(b);
  for (int32_t i = 0; i < countB; ++i) {
    const int32_t eb = fans.getEdge(b, i);
    if (eb == e) continue;
    QVSG_EDGE& edge = edgeAt(eb);
    if (edge.t1 != -1 && edge.t1 != t1 && edge.t1 != t2) aroundB.insert(edge.t1);
    if (edge.t2 != -1 && edge.t2 != t1 && edge.t2 != t2) aroundB.insert(edge.t2);
    if (eb == quad.eBC || eb == quad.eBD) continue;
    if (edge.a == b) edge.a = a;
    if (edge.b == b) edge.b = a;
    fans.addEdge(a, eb);
  }

  // 6. Their corners at B become A's, with remapped wedges.
  aroundB.forEach([&](int32_t t) {
    QVSG_TRIANGLE& triangle = triangles[t];
    const int corner = triangle.findVertexCorner(b);
    if (corner < 0) return;
    const int32_t x = triangle.wedges[corner];
    const int32_t y = remap(x);
    if (y == x) {
      work->wedges.at(x)->vertex = a;
    } else {
      triangle.wedges[corner] = y;
    }
    triangle.vertices[corner] = a;
  });

  // 7. Vertex-edge lists.
  const bool sideC = tBC == -1 && tAC == -1;
  const bool sideD = t2 != -1 && tBD == -1 && tAD == -1;
  fans.removeEdge(quad.c, quad.eBC);
  fans.removeEdge(a, e);
  fans.clearVertex(b);
  if (t2 != -1) fans.removeEdge(quad.d, quad.eBD);
  if (sideC) {
    fans.removeEdge(quad.c, quad.eAC);
    fans.removeEdge(a, quad.eAC);
  }
  if (sideD) {
    fans.removeEdge(a, quad.eAD);
    fans.removeEdge(quad.d, quad.eAD);
  }
  fans.orderFan(a);

  // 8. Seam flags.
  if (!sideC) seam[quad.eAC] = isSeamEdge(quad.eAC) ? 1 : 0;
  if (t2 != -1 && !sideD) seam[quad.eAD] = isSeamEdge(quad.eAD) ? 1 : 0;
  recountSeams(a);
  recountSeams(quad.c);
  if (t2 != -1) recountSeams(quad.d);
  recountBoundary(a);
  recountBoundary(b);
  recountBoundary(quad.c);
  if (t2 != -1) recountBoundary(quad.d);

  // 9. Removed edges.
  auto removeEdge = [&](int32_t x) {
    edgeAlive[x] = 0;
    queue.remove(&handles[x]);
  };
  removeEdge(e);
  removeEdge(quad.eBC);
  if (t2 != -1) removeEdge(quad.eBD);
  if (sideC) removeEdge(quad.eAC);
  if (sideD) removeEdge(quad.eAD);

  // 10., 11. New quadrics and costs around the collapse: only the edges
  // whose cost may have changed are costed again, but every affected edge is
  // queued again, in the same order, so that insertion order and ties stay.
  cost->updateAfterCollapse();
  const QVSG_VECTOR& affected = *cost->getAffectedEdges();
  const int32_t numAffected = affected.getCount();
  for (int32_t i = 0; i < numAffected; ++i) {
    const int32_t x = *static_cast<const int32_t*>(affected.get(i));
    if (edgeAlive[x] != 0 && cost->costMayHaveChanged(x)) costs[x] = costEdge(x);
  }
  for (int32_t i = 0; i < numAffected; ++i) {
    const int32_t x = *static_cast<const int32_t*>(affected.get(i));
    if (edgeAlive[x] != 0 && edgeAt(x).t2 == -1) costs[x] = boundaryMean(x);
  }
  markTouched(a, quad.c, t2 != -1 ? quad.d : -1);
  for (int32_t i = 0; i < numAffected; ++i) {
    const int32_t x = *static_cast<const int32_t*>(affected.get(i));
    if (edgeAlive[x] != 0) requeue(x, false);
  }

  // 12. Bookkeeping.
  vertexNewIndex[b] = -1;
  mergeParent[b] = a;
  if (sideC) {
    vertexNewIndex[quad.c] = -1;
    mergeParent[quad.c] = -1;
  }
  if (sideD) {
    vertexNewIndex[quad.d] = -1;
    mergeParent[quad.d] = -1;
  }
  if (t2 != -1) {
    triangleFinal[t2] = nextFinal--;
    triangleAlive[t2] = 0;
    --liveTriangles;
  }
  triangleFinal[t1] = nextFinal--;
  triangleAlive[t1] = 0;
  --liveTriangles;
  return true;
}
