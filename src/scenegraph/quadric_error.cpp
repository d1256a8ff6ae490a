#include "scenegraph/quadric_error.h"

#include "scenegraph/int_hash_set.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/triangle_mesh.h"

namespace {

int EqualInts(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b) ? 0 : 1;
}

}  // namespace

QVSG_QUADRIC_ERROR::QVSG_QUADRIC_ERROR() { affected.init(0, sizeof(int32_t), &EqualInts); }

QVSG_QUADRIC_ERROR::~QVSG_QUADRIC_ERROR() = default;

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
  QVSG_INTSET endpoints(15);
  for (int32_t i = 0; i < affected.getCount(); ++i) {
    const QVSG_EDGE& e = *mesh->edges.at(*static_cast<const int32_t*>(affected.get(i)));
    if (e.a != edge.b) endpoints.insert(e.a);
    if (e.b != edge.b) endpoints.insert(e.b);
  }
  endpoints.forEach([&](int32_t v) { vertexStrategy->computeVertexQuadric(v); });
}
