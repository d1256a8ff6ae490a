/*
 * Keeps a list of edge indices for each mesh vertex and can sort one list so that every edge
 * shares a triangle with the edge before it. build creates the lists empty; they must be filled
 * before orderFan, which looks the edges up in the mesh that build stored.
 */
#include "scenegraph/mesh_topology.h"

#include "scenegraph/triangle_mesh.h"

namespace {

int EqualInts(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b) ? 0 : 1;
}

constexpr int32_t kUsualValence = 6;

bool SharesTriangle(const QVSG_EDGE& e, const QVSG_EDGE& p) {
  // Two boundary edges both have a t2 of -1, which must not count as a shared triangle.
  return e.t1 == p.t1 || (p.t2 != -1 && e.t1 == p.t2) || (e.t2 != -1 && e.t2 == p.t1) ||
         (e.t2 != -1 && p.t2 != -1 && e.t2 == p.t2);
}

}  // namespace

QVSG_EDGE_ARRAY::QVSG_EDGE_ARRAY() { edges.init(0, sizeof(QVSG_EDGE), nullptr); }

QVSG_VELIST::~QVSG_VELIST() { clear(); }

bool QVSG_VELIST::build(QVSG_TRIANGLEMESH* owner) {
  clear();
  mesh = owner;
  const int32_t n = owner->vertices.getNumVertices();
  if (n <= 0) return true;
  lists = new QVSG_VECTOR[static_cast<size_t>(n)];
  if (lists == nullptr) return false;
  count = n;
  for (int32_t v = 0; v < n; ++v) lists[v].init(kUsualValence, sizeof(int32_t), EqualInts);
  return true;
}

void QVSG_VELIST::clear() {
  delete[] lists;
  lists = nullptr;
  count = 0;
  mesh = nullptr;
}

int QVSG_VELIST::orderFan(int32_t vertex) {
  QVSG_VECTOR& list = lists[vertex];
  const int32_t n = list.getCount();
  if (n < 2) return kTooFewEdges;
  int32_t* work = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (work == nullptr) return kFanBroken;
  for (int32_t i = 0; i < n; ++i) work[i] = *static_cast<int32_t*>(list.get(i));
  int32_t remaining = n;
  auto take = [&](int32_t at) {
    const int32_t edge = work[at];
    for (int32_t i = at + 1; i < remaining; ++i) work[i - 1] = work[i];
    --remaining;
    return edge;
  };
  const QVSG_EDGE_ARRAY& edges = mesh->edges;
  // An open fan must start at a boundary edge, or the chain would reach one end and miss the other
  // side. Edges with triangles (3,4), (4,-1), (3,-1) start at the second and become (4,-1), (3,4),
  // (3,-1). A closed fan starts at entry 0.
  int32_t start = 0;
  for (int32_t i = 0; i < remaining; ++i) {
    if (edges.at(work[i])->t2 == -1) {
      start = i;
      break;
    }
  }
  int32_t placed = take(start);
  list.set(0, &placed);
  int result = kFanOrdered;
  for (int32_t position = 1; position < n; ++position) {
    const QVSG_EDGE& previous = *edges.at(placed);
    int32_t next = -1;
    for (int32_t i = 0; i < remaining; ++i) {
      if (SharesTriangle(*edges.at(work[i]), previous)) {
        next = i;
        break;
      }
    }
    // No remaining edge touches the last one placed, so the edges do not form a single fan.
    if (next < 0) {
      result = kFanBroken;
      break;
    }
    placed = take(next);
    list.set(position, &placed);
  }
  PoolDeleteArray(work);
  return result;
}
