// Topology of a triangle mesh: edges, neighbours, orientation, vertex fans
// and neighbourhood queries. Nothing here throws; failed checks are recorded
// in the geometry's error code.
#include <cstdint>

#include "scenegraph/hash_map.h"
#include "scenegraph/int_hash_set.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Names an undirected edge. buildEdges puts the smaller vertex index in a, so both triangles on an
// edge make equal keys whichever way they run along it.
struct EdgeKey {
  int32_t a;
  int32_t b;
};

// The casts make the arithmetic unsigned, so a large index wraps instead of overflowing a signed
// int.
uint32_t HashEdgeKey(const void* key) {
  const EdgeKey* k = static_cast<const EdgeKey*>(key);
  return static_cast<uint32_t>(k->b) * 102152021u + static_cast<uint32_t>(k->a);
}

// Gives 0 for equal keys, as strcmp does; buildEdges tests its result against 0.
int EqualEdgeKeys(const void* x, const void* y) {
  const EdgeKey* a = static_cast<const EdgeKey*>(x);
  const EdgeKey* b = static_cast<const EdgeKey*>(y);
  return a->a == b->a && a->b == b->b ? 0 : 1;
}

// Ints as the key and value words of the hash map.
void* IntKey(int32_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int32_t IntOf(const void* key) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(key)); }

// Sets of ints in the iteration order of a chained hash set hashed by the
// int itself.
class IntSet {
 public:
  explicit IntSet(int32_t buckets) : set(buckets) {}
  void insert(int32_t value) { set.insert(value); }
  template <typename Visit>
  void forEach(Visit visit) const {
    set.forEach(visit);
  }
  void appendTo(QVSG_VECTOR& out) const {
    forEach([&](int32_t value) { out.append(&value); });
  }

 private:
  QVSG_INTSET set;
};

// t1 goes in unchecked because buildEdges fills it for each edge it appends; only t2 can be -1, on
// a boundary edge.
void AddEdgeTriangles(const QVSG_EDGE& edge, IntSet& set) {
  set.insert(edge.t1);
  if (edge.t2 != -1) set.insert(edge.t2);
}

}  // namespace

// Reads each corner's vertex through its wedge without a range check, so the wedge indices must
// already be valid. The copies go stale when wedges change, and the edge and neighbourhood code
// reads the copies.
void QVSG_TRIANGLEMESH::updateTriangleVertices() {
  triangleVerticesValid = 1;
  QVSG_TRIANGLE* t = triangles.getData();
  const int32_t n = triangles.getNumTriangles();
  for (int32_t i = 0; i < n; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      t[i].vertices[corner] = wedges.at(t[i].wedges[corner])->vertex;
    }
  }
}

// Files each triangle under its three vertex pairs in a hash map, then walks the map, relying on
// equal keys coming out one after another. A run of one is a boundary edge, a run of two an inner
// edge, and a third entry ends the build.
void QVSG_TRIANGLEMESH::buildEdges() {
  if (edgesBuilt != 0) {
    edges.setCapacity(0);
    edgesBuilt = 0;
  }
  updateTriangleVertices();
  const int32_t n = triangles.getNumTriangles();
  if (n == 0) {
    edgesBuilt = 1;
    return;
  }
  QVSG_TRIANGLE* t = triangles.getData();
  // The map holds pointers into this array, so it must stay in place until the walk below has
  // ended.
  EdgeKey* keys = PoolNewArray<EdgeKey>(static_cast<size_t>(n) * 3);
  if (keys == nullptr) return;
  QVSG_HASH_MAP map;
  map.init(n, HashEdgeKey, EqualEdgeKeys, 1, 1, 1);
  for (int32_t i = 0; i < n; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t v = t[i].vertices[corner];
      const int32_t w = t[i].vertices[(corner + 1) % 3];
      EdgeKey& key = keys[3 * i + corner];
      // Sorting the ends lets opposite directions meet: a side running 5 to 2 and one running 2 to
      // 5 both become (2, 5).
      key.a = v < w ? v : w;
      key.b = v < w ? w : v;
      map.insert(&key, IntKey(i));
    }
  }
  bool failed = map.getError() != 0;
  QVSG_HASH_ITERATOR it = map.first();
  while (!failed && it.entry != nullptr) {
    const EdgeKey key = *static_cast<const EdgeKey*>(it.entry->pair.key);
    QVSG_EDGE edge;
    edge.a = key.a;
    edge.b = key.b;
    edge.t1 = IntOf(it.entry->pair.value);
    it = map.next(it);
    if (it.entry != nullptr && EqualEdgeKeys(&key, it.entry->pair.key) == 0) {
      edge.t2 = IntOf(it.entry->pair.value);
      it = map.next(it);
      if (it.entry != nullptr && EqualEdgeKeys(&key, it.entry->pair.key) == 0) {
        errorCode = kEdgeOfManyTriangles;
        errorElement1 = key.a;
        errorElement2 = key.b;
        edges.setCapacity(0);
        failed = true;
        break;
      }
    }
    // The index this edge will get from the append below, taken early so that the triangles can
    // refer to it.
    const int32_t k = edges.getNumEdges();
    const int32_t owners[2] = {edge.t1, edge.t2};
    const int32_t across[2] = {edge.t2, edge.t1};
    for (int side = 0; side < 2; ++side) {
      if (owners[side] == -1) continue;
      QVSG_TRIANGLE& triangle = t[owners[side]];
      for (int corner = 0; corner < 3; ++corner) {
        const int32_t v = triangle.vertices[corner];
        // The corner that is not an end of the edge lies opposite it, and its slot takes the edge
        // and the triangle beyond. In a triangle with vertices (4, 7, 9), edge (4, 9) fills slot
        // 1; on a boundary edge the neighbour there is -1.
        if (v != edge.a && v != edge.b) {
          triangle.neighbours[corner] = across[side];
          triangle.edges[corner] = k;
        }
      }
    }
    edges.append(edge);
  }
  PoolDeleteArray(keys);
  if (!failed) edgesBuilt = 1;
}

int QVSG_TRIANGLEMESH::checkOrientation() {
  if (edgesBuilt == 0) buildEdges();
  const QVSG_TRIANGLE* t = triangles.getData();
  const int32_t n = edges.getNumEdges();
  for (int32_t k = 0; k < n; ++k) {
    const QVSG_EDGE& edge = *edges.at(k);
    if (edge.t2 == -1) continue;
    const int ca1 = t[edge.t1].findVertexCorner(edge.a);
    const int cb1 = t[edge.t1].findVertexCorner(edge.b);
    const int ca2 = t[edge.t2].findVertexCorner(edge.a);
    const int cb2 = t[edge.t2].findVertexCorner(edge.b);
    // Each side asks whether a directly follows b in that triangle. With a, b at corners 0, 1 in
    // t1 the test is false (0 against 2), and at corners 1, 0 in t2 it is true (1 against 1), so
    // the directions are opposite. Equal answers mean both triangles run the same way.
    if ((ca1 == (cb1 + 1) % 3) == (ca2 == (cb2 + 1) % 3)) {
      errorCode = kInconsistentOrientation;
      return 0;
    }
  }
  return 1;
}

// Works in three passes that must keep this order: set up the lists, enter each edge at both of
// its ends, then sort each vertex's complete list into a fan.
void QVSG_TRIANGLEMESH::buildVertexEdgeLists() {
  if (!vertexEdges.build(this)) {
    errorCode = kBrokenVertexFan;
    errorElement1 = 0;
    vertexEdges.clear();
    return;
  }
  const int32_t n = edges.getNumEdges();
  for (int32_t k = 0; k < n; ++k) {
    const QVSG_EDGE& edge = *edges.at(k);
    vertexEdges.addEdge(edge.a, k);
    vertexEdges.addEdge(edge.b, k);
  }
  const int32_t numVertices = vertices.getNumVertices();
  for (int32_t v = 0; v < numVertices; ++v) {
    if (vertexEdges.orderFan(v) != QVSG_VELIST::kFanOrdered) {
      errorCode = kBrokenVertexFan;
      errorElement1 = v;
      vertexEdges.clear();
      return;
    }
  }
  fansChecked = 1;
}

// Needs the vertex-edge lists. A vertex with no edges gives 1, since no boundary edge is found.
int QVSG_TRIANGLEMESH::isInteriorVertex(int32_t vertex) const {
  const int32_t n = vertexEdges.getCount(vertex);
  for (int32_t i = 0; i < n; ++i) {
    const QVSG_EDGE& edge = *edges.at(vertexEdges.getEdge(vertex, i));
    if (edge.t1 == -1 || edge.t2 == -1) return 0;
  }
  return 1;
}

void QVSG_TRIANGLEMESH::collectTriangles(const int32_t* vertexList, int32_t n,
                                         QVSG_VECTOR& out) const {
  // The set drops the repeats that arise because neighbouring edges share triangles; the output
  // therefore follows the set's order, not the order of vertexList.
  IntSet found(15);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t count = vertexEdges.getCount(vertexList[i]);
    for (int32_t j = 0; j < count; ++j) {
      AddEdgeTriangles(*edges.at(vertexEdges.getEdge(vertexList[i], j)), found);
    }
  }
  found.appendTo(out);
}

// Grows outwards from vertices to their edges, to the triangles on those edges, to the corners of
// those triangles, once per ring. With zero rings, kCollectVertices gives just the starting
// vertices and the other kinds give nothing.
void QVSG_TRIANGLEMESH::collectNeighbourhood(const int32_t* vertexList, int32_t n, int32_t rings,
                                             int kind, QVSG_VECTOR& out) const {
  // (4 x 2^rings) - 1 buckets: 7 for one ring, 15 for two.
  const int32_t shift = rings < 0 ? 0 : (rings > 20 ? 20 : rings);
  // The limit of 20 keeps the shift within int32_t: 4 << 20 is 4194304.
  const int32_t bucketCount = (4 << shift) - 1;
  IntSet nearVertices(bucketCount);
  IntSet nearEdges(bucketCount);
  IntSet nearTriangles(bucketCount);
  for (int32_t i = 0; i < n; ++i) nearVertices.insert(vertexList[i]);
  const QVSG_TRIANGLE* t = triangles.getData();
  // The last ring's triangles are read only for triangles and triangle
  // edges, its vertices only for vertices: the others skip them.
  const bool wantsVertices = kind == kCollectVertices;
  // Vertices need the triangles too, because the next vertices are found as triangle corners.
  const bool wantsTriangles = wantsVertices || kind == kCollectTriangles ||
                              kind == kCollectTriangleEdges || kind == 4;
  for (int32_t ring = 0; ring < rings; ++ring) {
    const bool last = ring == rings - 1;
    // Each step walks one set and inserts into another, so no set changes while it is being
    // walked.
    nearVertices.forEach([&](int32_t v) {
      const int32_t count = vertexEdges.getCount(v);
      for (int32_t j = 0; j < count; ++j) nearEdges.insert(vertexEdges.getEdge(v, j));
    });
    if (last && !wantsTriangles) break;
    nearEdges.forEach([&](int32_t e) { AddEdgeTriangles(*edges.at(e), nearTriangles); });
    if (last && !wantsVertices) break;
    nearTriangles.forEach([&](int32_t i) {
      for (int corner = 0; corner < 3; ++corner) nearVertices.insert(t[i].vertices[corner]);
    });
  }
  switch (kind) {
    case kCollectTriangles: nearTriangles.appendTo(out); break;
    case kCollectVertices: nearVertices.appendTo(out); break;
    case kCollectEdges: nearEdges.appendTo(out); break;
    case kCollectTriangleEdges:
    case 4: {
      // Adds the sides facing the starting vertices, which nearEdges lacks after one ring. Around
      // one vertex inside a closed fan of six triangles, kCollectEdges gives the 6 spokes, while
      // this gives 12 edges, spokes and rim.
      IntSet triangleEdges(bucketCount);
      nearTriangles.forEach([&](int32_t i) {
        for (int corner = 0; corner < 3; ++corner) triangleEdges.insert(t[i].edges[corner]);
      });
      triangleEdges.appendTo(out);
      break;
    }
    default: break;
  }
}
