#include "scenegraph/quadric_error.h"

#include <initializer_list>

#include "scenegraph/int_hash_set.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/triangle_mesh.h"

namespace {

int EqualInts(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b) ? 0 : 1;
}

}  // namespace

QVSG_QUADRIC_ERROR::QVSG_QUADRIC_ERROR() { affected.init(0, sizeof(int32_t), &EqualInts); }

QVSG_QUADRIC_ERROR::~QVSG_QUADRIC_ERROR() { PoolDeleteArray(recomputedIn); }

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
}

int QVSG_QUADRIC_ERROR::setEdge(int32_t index) {
  mesh->edges.getEdge(&edge, index);
  edgeIndex = index;
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  opposite1 = triangles[edge.t1].getVertexOppositeEdge(index);
  opposite2 = edge.t2 != -1 ? triangles[edge.t2].getVertexOppositeEdge(index) : -1;
  return opposite2;
}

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
  const double sum = ((static_cast<double>(y[1]) * x[1] + static_cast<double>(y[0]) * x[0]) +
                      static_cast<double>(y[2]) * x[2]) +
                     static_cast<double>(y[3]) * x[3];
  return static_cast<float>(-sum);
}

void QVSG_QUADRIC_ERROR::collectAffectedEdges() {
  affected.resize(0);
  const int32_t around[4] = {edge.a, edge.b, opposite1, opposite2};
  mesh->collectNeighbourhood(around, opposite2 != -1 ? 4 : 3, 2,
                             QVSG_TRIANGLEMESH::kCollectEdges, affected);
}

void QVSG_QUADRIC_ERROR::updateAfterCollapse() {
  if (vertexStrategy == nullptr) return;
  const int32_t a = edge.a;
  const int32_t b = edge.b;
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
  if (a < 0 || a >= numStamps) return;
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  const int32_t count = mesh->vertexEdges.getCount(a);
  for (int32_t i = 0; i < count; ++i) {
    const QVSG_EDGE& e = *mesh->edges.at(mesh->vertexEdges.getEdge(a, i));
    recompute(e.a);
    recompute(e.b);
    for (const int32_t t : {e.t1, e.t2}) {
      if (t == -1) continue;
      for (int corner = 0; corner < 3; ++corner) recompute(triangles[t].vertices[corner]);
    }
  }
}

bool QVSG_QUADRIC_ERROR::costMayHaveChanged(int32_t edgeIndex) const {
  const QVSG_EDGE& e = *mesh->edges.at(edgeIndex);
  if (e.t2 == -1 || recomputedIn == nullptr) return true;
  const auto recomputed = [&](int32_t v) { return v < 0 || v >= numStamps || recomputedIn[v] == update; };
  return recomputed(e.a) || recomputed(e.b);
}
