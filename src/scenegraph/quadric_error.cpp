/*
 * Prices an edge collapse by the quadric error at the surviving position and, after a collapse,
 * keeps the recomputing local. The quadrics come from the vertex strategy; this code evaluates
 * them and tracks which vertices and edges a collapse reaches. setMesh must come first and setEdge
 * before each pricing or gathering, because the later calls work on the edge remembered there. For
 * a collapse, collectAffectedEdges runs on the old connectivity, updateAfterCollapse then
 * refreshes quadrics and stamps their vertices, and costMayHaveChanged reads those stamps.
 */
#include "scenegraph/quadric_error.h"

#include <initializer_list>

#include "scenegraph/int_hash_set.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Gives 0 for equal and 1 otherwise, so it tells equality only and cannot be used for sorting.
int EqualInts(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b) ? 0 : 1;
}

}  // namespace

QVSG_QUADRIC_ERROR::QVSG_QUADRIC_ERROR() { affected.init(0, sizeof(int32_t), &EqualInts); }

QVSG_QUADRIC_ERROR::~QVSG_QUADRIC_ERROR() {
  PoolDeleteArray(recomputedIn);
  nearVertices.release();
  nearEdges.release();
  nearTriangles.release();
  PoolDeleteArray(ordered);
}

// Reserves one stamp per possible member; the value list starts empty and is left to grow. A size
// of 0 counts as failure, so setMesh then drops all three sets and the mesh's own gather is used.
bool QVSG_QUADRIC_ERROR::StampedSet::allocate(int32_t n) {
  release();
  if (n <= 0) return false;
  stamps = PoolNewArray<uint32_t>(static_cast<size_t>(n));
  if (stamps == nullptr) return false;
  size = n;
  for (int32_t i = 0; i < n; ++i) stamps[i] = 0;
  return true;
}

void QVSG_QUADRIC_ERROR::StampedSet::release() {
  PoolDeleteArray(stamps);
  PoolDeleteArray(values);
  stamps = nullptr;
  values = nullptr;
  size = 0;
  current = 0;
  count = 0;
  capacity = 0;
}

// Empties the set without touching the stamps, as raising current makes the old ones stale. When
// the counter wraps to 0 the stamps are zeroed and it restarts at 1, or very old members would
// seem present again.
void QVSG_QUADRIC_ERROR::StampedSet::clear() {
  count = 0;
  if (++current == 0) {
    for (int32_t i = 0; i < size; ++i) stamps[i] = 0;
    current = 1;
  }
}

// Capacity goes 256, 512, 1024 and so on. The old list is freed only after the copy, so a failed
// allocation leaves the set as it was.
bool QVSG_QUADRIC_ERROR::StampedSet::grow() {
  const int32_t wanted = capacity > 0 ? 2 * capacity : 256;
  int32_t* larger = PoolNewArray<int32_t>(static_cast<size_t>(wanted));
  if (larger == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) larger[i] = values[i];
  PoolDeleteArray(values);
  values = larger;
  capacity = wanted;
  return true;
}

void QVSG_QUADRIC_ERROR::setMesh(QVSG_TRIANGLEMESH* simplified) {
  QVSG_ECOST_STRATEGY::setMesh(simplified);
  PoolDeleteArray(recomputedIn);
  recomputedIn = nullptr;
  numStamps = 0;
  update = 0;
  const int32_t n = simplified != nullptr ? simplified->vertices.getNumVertices() : 0;
  if (n <= 0) return;
  recomputedIn = PoolNewArray<uint32_t>(static_cast<size_t>(n));
  if (recomputedIn == nullptr) return;
  numStamps = n;
  for (int32_t v = 0; v < n; ++v) recomputedIn[v] = 0;
  if (!nearVertices.allocate(n) || !nearEdges.allocate(simplified->edges.getNumEdges()) ||
      !nearTriangles.allocate(simplified->triangles.getNumTriangles())) {
    // The gather goes through the mesh's own.
    nearVertices.release();
    nearEdges.release();
    nearTriangles.release();
  }
}

int QVSG_QUADRIC_ERROR::setEdge(int32_t index) {
  // A copy, not a pointer: updateAfterCollapse still needs the ends and opposite vertices as they
  // were before the collapse.
  mesh->edges.getEdge(&edge, index);
  edgeIndex = index;
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  opposite1 = triangles[edge.t1].getVertexOppositeEdge(index);
  opposite2 = edge.t2 != -1 ? triangles[edge.t2].getVertexOppositeEdge(index) : -1;
  return opposite2;
}

// Returns the negated quadratic form, so a smaller error ranks higher: errors 0.25 and 4 give
// -0.25 and -4, and the first leaves the queue earlier. Without a position the midpoint of the
// edge is priced; without a vertex strategy each edge costs 0.
float QVSG_QUADRIC_ERROR::computeCost(const QVSG_VERTEX* position) {
  if (vertexStrategy == nullptr) return 0.0f;
  QVSG_MATRIX4X4 q;
  vertexStrategy->edgeQuadric(q);
  float x[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (position != nullptr) {
    x[0] = position->x;
    x[1] = position->y;
    x[2] = position->z;
  } else {
    const QVSG_VERTEX& a = mesh->vertices.getData()[edge.a];
    const QVSG_VERTEX& b = mesh->vertices.getData()[edge.b];
    x[0] = static_cast<float>((static_cast<double>(a.x) + b.x) * 0.5);
    x[1] = static_cast<float>((static_cast<double>(a.y) + b.y) * 0.5);
    x[2] = static_cast<float>((static_cast<double>(a.z) + b.z) * 0.5);
  }
  float y[4];
  q.transform(x, y);
  // The order of the additions affects rounding, so rearranging them can change the last bits of a
  // cost and with them the order of collapses.
  const double sum = ((static_cast<double>(y[1]) * x[1] + static_cast<double>(y[0]) * x[0]) +
                      static_cast<double>(y[2]) * x[2]) +
                     static_cast<double>(y[3]) * x[3];
  return static_cast<float>(-sum);
}

void QVSG_QUADRIC_ERROR::collectAffectedEdges() {
  affected.resize(0);
  const int32_t around[4] = {edge.a, edge.b, opposite1, opposite2};
  const int32_t n = opposite2 != -1 ? 4 : 3;
  if (gatherTwoRingEdges(around, n)) return;
  affected.resize(0);
  mesh->collectNeighbourhood(around, n, 2, QVSG_TRIANGLEMESH::kCollectEdges, affected);
}

// A counting sort of the set by value modulo 15 into ordered, which must have room for the whole
// set. Reading backwards puts the later insertion first within a bucket: 1, 16, 2 comes out as 16,
// 1, 2.
void QVSG_QUADRIC_ERROR::order(const StampedSet& set) {
  // The gather's sets have 15 buckets (two rings).
  constexpr uint32_t kBuckets = 15;
  int32_t starts[kBuckets + 1] = {};
  for (int32_t i = 0; i < set.count; ++i) ++starts[static_cast<uint32_t>(set.values[i]) % kBuckets + 1];
  for (uint32_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
  for (int32_t i = set.count - 1; i >= 0; --i) {
    ordered[starts[static_cast<uint32_t>(set.values[i]) % kBuckets]++] = set.values[i];
  }
}

// Collects the edges within two rings of the given vertices. False means that a set or the memory
// was not available, and the caller then uses the mesh's gather; affected is filled only at the
// end, so a failure adds nothing to it.
bool QVSG_QUADRIC_ERROR::gatherTwoRingEdges(const int32_t* around, int32_t n) {
  if (nearVertices.stamps == nullptr) return false;
  const int32_t largest = nearEdges.size > nearTriangles.size ? nearEdges.size : nearTriangles.size;
  const int32_t wanted = largest > nearVertices.size ? largest : nearVertices.size;
  if (orderedCapacity < wanted) {
    PoolDeleteArray(ordered);
    ordered = PoolNewArray<int32_t>(static_cast<size_t>(wanted));
    orderedCapacity = ordered != nullptr ? wanted : 0;
    if (ordered == nullptr) return false;
  }
  nearVertices.clear();
  nearEdges.clear();
  nearTriangles.clear();
  for (int32_t i = 0; i < n; ++i) {
    if (!nearVertices.insert(around[i])) return false;
  }
  const QVSG_VELIST& fans = mesh->vertexEdges;
  const QVSG_TRIANGLE* t = mesh->triangles.getData();
  // As collectNeighbourhood: per ring, the edges of the vertices, the
  // triangles of the edges and the vertices of the triangles, each set read
  // in its hash order; the last ring stops at the edges.
  for (int ring = 0; ring < 2; ++ring) {
    order(nearVertices);
    // The sets share one ordered array, so each must be read to its end before the next call of
    // order overwrites it.
    const int32_t vertexCount = nearVertices.count;
    for (int32_t i = 0; i < vertexCount; ++i) {
      const int32_t v = ordered[i];
      const int32_t count = fans.getCount(v);
      for (int32_t j = 0; j < count; ++j) {
        if (!nearEdges.insert(fans.getEdge(v, j))) return false;
      }
    }
    if (ring == 1) break;
    order(nearEdges);
    for (int32_t i = 0; i < nearEdges.count; ++i) {
      const QVSG_EDGE& e = *mesh->edges.at(ordered[i]);
      if (!nearTriangles.insert(e.t1)) return false;
      if (e.t2 != -1 && !nearTriangles.insert(e.t2)) return false;
    }
    order(nearTriangles);
    for (int32_t i = 0; i < nearTriangles.count; ++i) {
      for (int corner = 0; corner < 3; ++corner) {
        if (!nearVertices.insert(t[ordered[i]].vertices[corner])) return false;
      }
    }
  }
  order(nearEdges);
  for (int32_t i = 0; i < nearEdges.count; ++i) affected.append(&ordered[i]);
  return true;
}

// Recomputes the quadrics of a, the opposite vertices and the vertices around a, each once thanks
// to the stamps. b is left out because it has been merged into a.
void QVSG_QUADRIC_ERROR::updateAfterCollapse() {
  if (vertexStrategy == nullptr) return;
  const int32_t a = edge.a;
  const int32_t b = edge.b;
  // The counter is raised only when stamps exist. On wrapping it restarts at 1, and this one
  // update takes the wider route, where a vertex shared by several edges is recomputed several
  // times.
  if (recomputedIn == nullptr || ++update == 0) {
    // No stamps (or their numbers ran out): every endpoint of the affected
    // edges, as many as may have changed.
    if (recomputedIn != nullptr) {
      for (int32_t v = 0; v < numStamps; ++v) recomputedIn[v] = 0;
      update = 1;
    }
    for (int32_t i = 0; i < affected.getCount(); ++i) {
      const QVSG_EDGE& e = *mesh->edges.at(*static_cast<const int32_t*>(affected.get(i)));
      for (const int32_t v : {e.a, e.b}) {
        if (v == b) continue;
        vertexStrategy->computeVertexQuadric(v);
        if (recomputedIn != nullptr && v >= 0 && v < numStamps) recomputedIn[v] = update;
      }
    }
    return;
  }
  auto recompute = [&](int32_t v) {
    if (v < 0 || v >= numStamps || v == b || recomputedIn[v] == update) return;
    recomputedIn[v] = update;
    vertexStrategy->computeVertexQuadric(v);
  };
  recompute(a);
  recompute(opposite1);
  recompute(opposite2);
  if (a >= 0 && a < numStamps) mesh->forEachVertexAround(a, recompute);
}

bool QVSG_QUADRIC_ERROR::costMayHaveChanged(int32_t edgeIndex) const {
  const QVSG_EDGE& e = *mesh->edges.at(edgeIndex);
  // A boundary edge has to be priced again in any case: the build gives it the mean of its
  // neighbours' costs, which can change while the quadrics at its own ends do not.
  if (e.t2 == -1 || recomputedIn == nullptr) return true;
  // Before the first update both stamps and counter are 0, so each vertex counts as recomputed and
  // no cost is wrongly kept.
  const auto recomputed = [&](int32_t v) { return v < 0 || v >= numStamps || recomputedIn[v] == update; };
  return recomputed(e.a) || recomputed(e.b);
}
