/*
 * Sums plane quadrics per vertex and uses the two sums at an edge's ends to place the vertex that
 * replaces the edge. setMesh comes first, since it allocates and fills the quadrics; setEdge then
 * selects the edge and the triangle that computePosition works from. When triangles or positions
 * change, computeVertexQuadric must be called again for the vertices concerned. Float sums depend
 * on their order, so triangles are added in one fixed order.
 */
#include "scenegraph/quadric_point.h"

#include <cmath>
#include <cstring>

#include "scenegraph/int_hash_set.h"
#include "scenegraph/triangle_mesh.h"

namespace {

void Cross(const float u[3], const float v[3], float out[3]) {
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

void PositionOf(const QVSG_TRIANGLEMESH& mesh, int32_t v, float out[3]) {
  const QVSG_VERTEX& p = mesh.vertices.getData()[v];
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

}  // namespace

QVSG_QUADRIC_POINT::~QVSG_QUADRIC_POINT() {
  delete[] quadrics;
  PoolDeleteArray(planes);
}

void QVSG_QUADRIC_POINT::setMesh(QVSG_TRIANGLEMESH* simplified) {
  mesh = simplified;
  delete[] quadrics;
  quadrics = nullptr;
  numQuadrics = 0;
  PoolDeleteArray(planes);
  planes = nullptr;
  numPlanes = 0;
  const int32_t triangleCount = simplified != nullptr ? simplified->triangles.getNumTriangles() : 0;
  // The cache is optional: with planes null, numPlanes stays 0 and trianglePlane computes each
  // plane afresh.
  if (triangleCount > 0) {
    planes = PoolNewArray<PlaneCache>(static_cast<size_t>(triangleCount));
    if (planes != nullptr) {
      numPlanes = triangleCount;
      for (int32_t t = 0; t < numPlanes; ++t) planes[t].valid = false;
    }
  }
  const int32_t n = simplified != nullptr ? simplified->vertices.getNumVertices() : 0;
  if (n <= 0) return;
  quadrics = new QVSG_MATRIX4X4[static_cast<size_t>(n)];
  if (quadrics == nullptr) return;
  numQuadrics = n;
  for (int32_t v = 0; v < n; ++v) computeVertexQuadric(v);
}

void QVSG_QUADRIC_POINT::setEdge(int32_t index) {
  QVSG_EVERTEX_STRATEGY::setEdge(index);
  // The base call selects the edge, so it must run before edge.t1 is read.
  mesh->triangles.getTriangle(&tri1, edge.t1);
}

void QVSG_QUADRIC_POINT::planeQuadric(QVSG_MATRIX4X4& q, const float normal[3],
                                      const float point[3]) {
  float n[3] = {normal[0], normal[1], normal[2]};
  const float length = static_cast<float>(
      std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                static_cast<double>(n[2]) * n[2]));
  // A degenerate triangle has a zero normal; skipping the division keeps it zero, so the quadric
  // adds nothing instead of NaN.
  if (length != 0.0f) {
    const float r = 1.0f / length;
    for (float& x : n) x *= r;
  }
  const double d = -(static_cast<double>(point[0]) * n[0] + static_cast<double>(point[1]) * n[1] +
                     static_cast<double>(point[2]) * n[2]);
  // Normal (0, 0, 2) through (1, 1, 3) becomes v = (0, 0, 1, -3); a point at z = 5 then costs 25 -
  // 30 + 9 = 4, its squared distance.
  const double v[4] = {n[0], n[1], n[2], static_cast<double>(static_cast<float>(d))};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) q.at(i, j) = static_cast<float>(v[i] * v[j]);
  }
}

void QVSG_QUADRIC_POINT::computeVertexQuadric(int32_t v) {
  if (v < 0 || v >= numQuadrics) return;
  QVSG_MATRIX4X4& q = quadrics[v];
  q.setZero();
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  auto addPlane = [&](int32_t t) {
    float p[3][3];
    for (int c = 0; c < 3; ++c) PositionOf(*mesh, triangles[t].vertices[c], p[c]);
    QVSG_MATRIX4X4 plane;
    trianglePlane(t, p, plane);
    q.add(q, plane);
  };
  // The triangles of v's edges, once each, summed in the order of a
  // 15-bucket QVSG_INTSET: by bucket, newest first within a bucket. A fan of
  // ordinary size is sorted here; a larger one goes through the set.
  constexpr int32_t kFanTriangles = 64;
  constexpr uint32_t kBuckets = 15;
  const int32_t count = mesh->vertexEdges.getCount(v);
  // Each edge brings at most two triangles, so 32 edges cannot overfill the 64 entries of found
  // and order.
  if (count <= kFanTriangles / 2) {
    int32_t found[kFanTriangles];
    int32_t n = 0;
    auto add = [&](int32_t t) {
      // A triangle with two edges at v turns up twice; without this test its plane would count
      // double.
      for (int32_t i = 0; i < n; ++i) {
        if (found[i] == t) return;
      }
      found[n++] = t;
    };
    for (int32_t i = 0; i < count; ++i) {
      const QVSG_EDGE& e = *mesh->edges.at(mesh->vertexEdges.getEdge(v, i));
      if (e.t1 != -1) add(e.t1);
      if (e.t2 != -1) add(e.t2);
    }
    // Newest first, then a stable insertion sort by bucket.
    int32_t order[kFanTriangles];
    // Found 3, 18, 4 is read as 4, 18, 3 with buckets 4, 3, 3, giving 18, 3, 4. The strict
    // comparison leaves equal buckets newest first.
    for (int32_t i = 0; i < n; ++i) {
      const int32_t t = found[n - 1 - i];
      const uint32_t bucket = static_cast<uint32_t>(t) % kBuckets;
      int32_t j = i;
      while (j > 0 && static_cast<uint32_t>(order[j - 1]) % kBuckets > bucket) {
        order[j] = order[j - 1];
        --j;
      }
      order[j] = t;
    }
    for (int32_t i = 0; i < n; ++i) addPlane(order[i]);
    return;
  }
  // Must keep the same bucket count as the sort above, or the summing order would change with the
  // size of the fan.
  QVSG_INTSET around(kBuckets);
  for (int32_t i = 0; i < count; ++i) {
    const QVSG_EDGE& e = *mesh->edges.at(mesh->vertexEdges.getEdge(v, i));
    if (e.t1 != -1) around.insert(e.t1);
    if (e.t2 != -1) around.insert(e.t2);
  }
  around.forEach(addPlane);
}

void QVSG_QUADRIC_POINT::trianglePlane(int32_t t, const float p[3][3], QVSG_MATRIX4X4& plane) {
  PlaneCache* cached = t >= 0 && t < numPlanes ? &planes[t] : nullptr;
  // The corners are the cache key, so a moved or reordered corner misses and the entry is
  // overwritten below; no explicit invalidation is needed.
  if (cached != nullptr && cached->valid && std::memcmp(cached->corners, p, sizeof cached->corners) == 0) {
    std::memcpy(plane.e, cached->plane, sizeof cached->plane);
    return;
  }
  const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const float w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  float n[3];
  Cross(u, w, n);
  planeQuadric(plane, n, p[0]);
  if (cached != nullptr) {
    std::memcpy(cached->corners, p, sizeof cached->corners);
    std::memcpy(cached->plane, plane.e, sizeof cached->plane);
    cached->valid = true;
  }
}

void QVSG_QUADRIC_POINT::boundaryQuadric(QVSG_MATRIX4X4& q, int32_t a, int32_t b,
                                         int32_t e) const {
  const int32_t c = tri1.getVertexOppositeEdge(e);
  float pa[3];
  float pb[3];
  float pc[3];
  PositionOf(*mesh, a, pa);
  PositionOf(*mesh, b, pb);
  if (c >= 0) {
    PositionOf(*mesh, c, pc);
  } else {
    // With no opposite vertex, pc = pa makes both cross products zero, and planeQuadric then
    // yields a zero matrix.
    pc[0] = pa[0];
    pc[1] = pa[1];
    pc[2] = pa[2];
  }
  const float u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  const float ca[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
  float t[3];
  float m[3];
  // t is normal to the triangle, and m lies in its plane at right angles to the edge. For a = (0,
  // 0, 0), b = (1, 0, 0), c = (0, 1, 0), t = (0, 0, 1) and m = (0, 1, 0).
  Cross(u, ca, t);
  Cross(t, u, m);
  planeQuadric(q, m, pa);
  q.scale(boundaryWeight);
}

void QVSG_QUADRIC_POINT::edgeQuadric(QVSG_MATRIX4X4& q) const {
  // Both ends must be below numQuadrics, which computePosition tests before calling.
  q.add(quadrics[edge.a], quadrics[edge.b]);
  if (edge.t2 == -1) {
    QVSG_MATRIX4X4 border;
    boundaryQuadric(border, edge.a, edge.b, edgeIndex);
    // The second factor of boundaryWeight: boundaryQuadric has applied the first, so the border
    // weighs 8 * 8 = 64.
    border.scale(boundaryWeight);
    q.add(q, border);
  }
}

QVSG_VERTEX* QVSG_QUADRIC_POINT::computePosition(QVSG_VERTEX* out) {
  *out = QVSG_VERTEX();
  bool solved = false;
  if (edge.a >= 0 && edge.a < numQuadrics && edge.b >= 0 && edge.b < numQuadrics) {
    QVSG_MATRIX4X4 q;
    edgeQuadric(q);
    // The first three rows times (x, y, z, 1) are zero where the error is smallest; the last row
    // becomes 0 0 0 1 to hold the fourth coordinate at 1.
    q.at(3, 0) = 0.0f;
    q.at(3, 1) = 0.0f;
    q.at(3, 2) = 0.0f;
    q.at(3, 3) = 1.0f;
    // The minimiser is the last column of the inverse.
    float column[3];
    const float det = QVSG_MATRIX4X4::InvertedLastColumn(q, column);
    if (det != 0.0f) {
      out->x = column[0];
      out->y = column[1];
      out->z = column[2];
      // A NaN determinant, or a system so near to singular that its solution
      // overflows, gives no point: the midpoint stands in for it.
      solved = std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z);
    }
  }
  if (!solved) {
    const QVSG_VERTEX& a = mesh->vertices.getData()[edge.a];
    const QVSG_VERTEX& b = mesh->vertices.getData()[edge.b];
    // Adding in double keeps the sum of two large floats from overflowing before it is halved.
    out->x = static_cast<float>((static_cast<double>(a.x) + b.x) * 0.5);
    out->y = static_cast<float>((static_cast<double>(a.y) + b.y) * 0.5);
    out->z = static_cast<float>((static_cast<double>(a.z) + b.z) * 0.5);
  }
  return out;
}
