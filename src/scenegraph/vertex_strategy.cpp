/*
 * Computes what the vertex replacing a collapsed edge inherits from the mesh around it. The mesh
 * and then the edge must be set before interpolating, since the methods work from a stored edge
 * copy and the mesh's arrays. placeAlongEdge turns a position into a fraction s, which drives the
 * bone weights and the wedge blend along the edge; an edge with two triangles may instead get its
 * wedge from barycentric weights over four corners.
 */
#include "scenegraph/vertex_strategy.h"

#include <cmath>

#include "scenegraph/edge_cost_strategy.h"
#include "scenegraph/int_hash_set.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/triangle_mesh.h"

namespace {

constexpr float kBoneWeightFloor = 0.01f;
// One entry for each value a bone byte can have, so a bone number indexes the weight tables
// directly.
constexpr int kMaxBones = 256;

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

// The seven attributes a collapse interpolates: normal, layer-0 texture
// coordinates, reference coordinates.
void ReadAttributes(const QVSG_WEDGE& w, double out[7]) {
  out[0] = w.nx;
  out[1] = w.ny;
  out[2] = w.nz;
  out[3] = w.uv[0].u;
  out[4] = w.uv[0].v;
  out[5] = w.refU;
  out[6] = w.refV;
}

void WriteAttributes(const double in[7], QVSG_WEDGE* w) {
  // The normal is stored as interpolated, without renormalising: halfway between (1, 0, 0) and (0,
  // 1, 0) it is (0.5, 0.5, 0), about 0.71 long.
  w->nx = static_cast<float>(in[0]);
  w->ny = static_cast<float>(in[1]);
  w->nz = static_cast<float>(in[2]);
  w->uv[0].u = Clamp01(static_cast<float>(in[3]));
  w->uv[0].v = Clamp01(static_cast<float>(in[4]));
  w->refU = Clamp01(static_cast<float>(in[5]));
  w->refV = Clamp01(static_cast<float>(in[6]));
}

// a weighted by 1 - s, b by s.
void Blend(const QVSG_WEDGE& a, const QVSG_WEDGE& b, float s, QVSG_WEDGE* out) {
  // s is not limited here, so a position past an end extrapolates: s = 1.5 weights a by -0.5 and b
  // by 1.5.
  const float rest = 1.0f - s;
  double va[7];
  double vb[7];
  double r[7];
  ReadAttributes(a, va);
  ReadAttributes(b, vb);
  for (int i = 0; i < 7; ++i) r[i] = static_cast<double>(rest) * va[i] + static_cast<double>(s) * vb[i];
  WriteAttributes(r, out);
}

void Position(const QVSG_TRIANGLEMESH& mesh, int32_t v, float out[3]) {
  const QVSG_VERTEX& p = mesh.vertices.getData()[v];
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

}  // namespace

QVSG_EVERTEX_STRATEGY::~QVSG_EVERTEX_STRATEGY() = default;
QVSG_ECOST_STRATEGY::~QVSG_ECOST_STRATEGY() = default;

// The cautious default: a strategy that does not override this reports no edge as unchanged.
bool QVSG_ECOST_STRATEGY::costMayHaveChanged(int32_t) const { return true; }

// Needs the mesh to be set. The record is a copy, so later changes to the mesh's edge stay unseen
// until this is called again.
void QVSG_EVERTEX_STRATEGY::setEdge(int32_t index) {
  edgeIndex = index;
  mesh->edges.getEdge(&edge, index);
}

// Projects p onto the edge line without clamping. With a at the origin, b = (2, 0, 0) and p = (3,
// 1, 0), the dot product is 6, the squared length 4 and s is 1.5.
float QVSG_EVERTEX_STRATEGY::placeAlongEdge(const QVSG_VERTEX& p) const {
  float a[3];
  float b[3];
  Position(*mesh, edge.a, a);
  Position(*mesh, edge.b, b);
  const float pa[3] = {p.x - a[0], p.y - a[1], p.z - a[2]};
  const float ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double dot = 0.0;
  double length2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    dot += static_cast<double>(pa[i]) * ba[i];
    length2 += static_cast<double>(ba[i]) * ba[i];
  }
  // An edge of no length has no place along it: its midpoint stands for it.
  if (!(length2 > 0.0)) return 0.5f;
  const float r = static_cast<float>(1.0 / length2);
  const float s = static_cast<float>(dot * r);
  // For an extremely short edge the reciprocal can exceed the float range and make s infinite or
  // NaN; the midpoint is used then as well.
  return std::isfinite(s) ? s : 0.5f;
}

int QVSG_EVERTEX_STRATEGY::interpolateWedges(const QVSG_VERTEX& position, QVSG_WEDGE out[2],
                                             int twoSided) {
  if (twoSided != 0 && twoSided != 1) return 0;
  const QVSG_TRIANGLE* triangles = mesh->triangles.getData();
  const QVSG_TRIANGLE& t1 = triangles[edge.t1];
  // Gives t2 something to refer to on a boundary edge; its contents are not used while edge.t2 is
  // -1.
  const QVSG_TRIANGLE none;
  const QVSG_TRIANGLE& t2 = edge.t2 != -1 ? triangles[edge.t2] : none;
  const float s = placeAlongEdge(position);
  const QVSG_WEDGE& w1a = *mesh->wedges.at(t1.getWedgeAtVertex(edge.a));
  const QVSG_WEDGE& w1b = *mesh->wedges.at(t1.getWedgeAtVertex(edge.b));
  // A boundary edge has no second triangle to blend, so twoSided 1 falls through to the single
  // blend at the end and returns 1.
  if (twoSided == 1 && edge.t2 != -1) {
    Blend(w1a, w1b, s, &out[0]);
    Blend(*mesh->wedges.at(t2.getWedgeAtVertex(edge.a)), *mesh->wedges.at(t2.getWedgeAtVertex(edge.b)),
          s, &out[1]);
    return 2;
  }
  if (edge.t2 != -1) {
    const int32_t c1 = t1.getVertexOppositeEdge(edgeIndex);
    const int32_t c2 = t2.getVertexOppositeEdge(edgeIndex);
    float p[3] = {position.x, position.y, position.z};
    float a[3];
    float b[3];
    float c[3];
    float o[3];
    float w[4];
    Position(*mesh, edge.a, a);
    Position(*mesh, edge.b, b);
    Position(*mesh, c1, c);
    Position(*mesh, c2, o);
    if (barycentricInTetrahedron(p, a, b, c, o, w) == 0) {
      // A position outside the tetrahedron has negative weights and is still accepted: (0.75,
      // 0.75, -0.25, -0.25) is clamped to (0.75, 0.75, 0, 0), sums to 1.5 and is rescaled to (0.5,
      // 0.5, 0, 0).
      for (float& x : w) x = Clamp01(x);
      const float sum = ((w[1] + w[0]) + w[2]) + w[3];
      if (sum != 0.0f) {
        const float f = 1.0f / sum;
        for (float& x : w) x *= f;
      }
      const QVSG_WEDGE& wc1 = *mesh->wedges.at(t1.getWedgeAtVertex(c1));
      const QVSG_WEDGE& wc2 = *mesh->wedges.at(t2.getWedgeAtVertex(c2));
      double va[7];
      double vb[7];
      double vc[7];
      double vo[7];
      double r[7];
      ReadAttributes(w1a, va);
      ReadAttributes(w1b, vb);
      ReadAttributes(wc1, vc);
      ReadAttributes(wc2, vo);
      for (int i = 0; i < 7; ++i) {
        r[i] = ((static_cast<double>(w[1]) * vb[i] + static_cast<double>(w[0]) * va[i]) +
                static_cast<double>(w[2]) * vc[i]) +
               static_cast<double>(w[3]) * vo[i];
      }
      WriteAttributes(r, &out[0]);
      return 1;
    }
  }
  // Reached by boundary edges and by flat tetrahedra, such as two triangles in one plane.
  Blend(w1a, w1b, s, &out[0]);
  return 1;
}

// Takes O as the origin and solves for the weights of A, B and C from dot products of the three
// edge vectors with each other and with P - O.
int QVSG_EVERTEX_STRATEGY::barycentricInTetrahedron(const float p[3], const float a[3],
                                                    const float b[3], const float c[3],
                                                    const float o[3], float w[4]) {
  float e[3][3];
  float q[3];
  for (int i = 0; i < 3; ++i) {
    e[0][i] = a[i] - o[i];
    e[1][i] = b[i] - o[i];
    e[2][i] = c[i] - o[i];
    q[i] = p[i] - o[i];
  }
  auto dot = [](const float* x, const float* y) {
    return static_cast<float>(static_cast<double>(x[0]) * y[0] + static_cast<double>(x[1]) * y[1] +
                              static_cast<double>(x[2]) * y[2]);
  };
  QVSG_MATRIX4X4 g;
  g.setZero();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) g.at(i, j) = dot(e[i], e[j]);
  }
  // The 3x3 system sits in a 4x4 matrix; this 1 keeps the unused row invertible and leaves the
  // determinant unchanged.
  g.at(3, 3) = 1.0f;
  QVSG_MATRIX4X4 inverse;
  const float det = inverse.invert(g);
  // The determinant grows with the sixth power of size, so small shapes count as flat too: three
  // perpendicular edges of length 0.05 give about 1.6e-8. The negated test also refuses NaN.
  if (!(std::fabs(det) >= 1e-6f)) return -1;
  const float rhs[4] = {dot(q, e[0]), dot(q, e[1]), dot(q, e[2]), 0.0f};
  float x[4];
  inverse.transform(rhs, x);
  w[0] = x[0];
  w[1] = x[1];
  w[2] = x[2];
  // The four weights sum to 1 by construction. Negative ones are returned as they are, so the
  // caller has to deal with points outside.
  w[3] = 1.0f - x[0] - x[1] - x[2];
  return 0;
}

void QVSG_EVERTEX_STRATEGY::interpolateBoneWeights(QVSG_VERTEX* vertex) {
  if (mesh == nullptr || mesh->hasBones == 0) return;
  const QVSG_VERTEX& va = mesh->vertices.getData()[edge.a];
  const QVSG_VERTEX& vb = mesh->vertices.getData()[edge.b];
  float weightA[kMaxBones] = {};
  float weightB[kMaxBones] = {};
  // The set holds a bone used by both ends once, so the loop below blends its two weights into one
  // entry.
  QVSG_INTSET bones(15);
  for (int slot = 0; slot < 4; ++slot) {
    if (std::fabs(va.weights[slot]) > kBoneWeightFloor) {
      bones.insert(va.getBone(slot));
      weightA[va.getBone(slot)] += va.weights[slot];
    }
  }
  for (int slot = 0; slot < 4; ++slot) {
    if (std::fabs(vb.weights[slot]) > kBoneWeightFloor) {
      bones.insert(vb.getBone(slot));
      weightB[vb.getBone(slot)] += vb.weights[slot];
    }
  }
  float s = placeAlongEdge(*vertex);
  // Unlike the wedge blend, s is clamped, so a position beyond an end gets that end's weights.
  s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
  const float rest = 1.0f - s;
  // At most eight bones; sorted by descending weight, ties in set order.
  int keptBone[8];
  float keptWeight[8];
  int n = 0;
  bones.forEach([&](int32_t bone) {
    // Two ends with four slots each give at most eight bones, which is what the fixed arrays hold.
    if (n >= 8) return;
    const float w = static_cast<float>(static_cast<double>(rest) * weightA[bone] +
                                       static_cast<double>(s) * weightB[bone]);
    // Insertion sort: weights arriving as 0.2, 0.5, 0.3 end up as 0.5, 0.3, 0.2.
    int at = n;
    while (at > 0 && keptWeight[at - 1] < w) {
      keptBone[at] = keptBone[at - 1];
      keptWeight[at] = keptWeight[at - 1];
      --at;
    }
    keptBone[at] = bone;
    keptWeight[at] = w;
    ++n;
  });
  if (n > 4) n = 4;
  float w[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < n; ++j) w[j] = keptWeight[j];
  const float total = ((w[1] + w[0]) + w[2]) + w[3];
  // Dropping bones beyond four lowers the sum, so the rest is scaled back to 1: a kept sum of 0.8
  // turns 0.4 into 0.5. A zero sum gives zero weights instead of a division by zero.
  const float f = total != 0.0f ? 1.0f / total : 0.0f;
  vertex->bones = 0;
  for (int j = 0; j < 4; ++j) {
    vertex->weights[j] = j < n ? w[j] * f : 0.0f;
    const bool named = j < n && std::fabs(vertex->weights[j]) >= kBoneWeightFloor;
    vertex->setBone(j, named ? keptBone[j] : 0);
  }
}
