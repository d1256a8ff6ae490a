// The quadric error metric: vertex quadrics, the new vertex's position, the
// cost of a collapse, and the interpolation of corner attributes and bone
// weights along the collapsed edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/triangle_mesh.h"

namespace {

struct Point {
  float x, y, z;
};

// A mesh with one wedge per vertex, its topology built.
void MakeMesh(QVSG_TRIANGLEMESH& mesh, const std::vector<Point>& points,
              const std::vector<std::array<int32_t, 3>>& faces) {
  mesh.vertices.resize(static_cast<int32_t>(points.size()));
  mesh.wedges.resize(static_cast<int32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    QVSG_VERTEX v;
    v.x = points[i].x;
    v.y = points[i].y;
    v.z = points[i].z;
    mesh.vertices.setVertex(static_cast<int32_t>(i), v);
    mesh.wedges.at(static_cast<int32_t>(i))->vertex = static_cast<int32_t>(i);
  }
  mesh.triangles.resize(static_cast<int32_t>(faces.size()));
  for (size_t t = 0; t < faces.size(); ++t) {
    QVSG_TRIANGLE triangle;
    for (int c = 0; c < 3; ++c) triangle.wedges[c] = faces[t][c];
    mesh.triangles.setTriangle(static_cast<int32_t>(t), triangle);
  }
  mesh.buildEdges();
  mesh.buildVertexEdgeLists();
  ASSERT_EQ(mesh.errorCode, 0);
}

int32_t FindEdge(const QVSG_TRIANGLEMESH& mesh, int32_t a, int32_t b) {
  for (int32_t e = 0; e < mesh.edges.getNumEdges(); ++e) {
    const QVSG_EDGE* edge = mesh.edges.at(e);
    if ((edge->a == a && edge->b == b) || (edge->a == b && edge->b == a)) return e;
  }
  return -1;
}

QVSG_VERTEX At(float x, float y, float z) {
  QVSG_VERTEX v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// A 3 x 3 grid of unit squares' corners in the plane z = 0 (vertex 3r + c
// at (c, r)), two triangles per square.
void MakeFlatGrid(QVSG_TRIANGLEMESH& mesh) {
  std::vector<Point> points;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) points.push_back({static_cast<float>(c), static_cast<float>(r), 0.0f});
  }
  std::vector<std::array<int32_t, 3>> faces;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      const int32_t v = 3 * r + c;
      faces.push_back({v, v + 1, v + 4});
      faces.push_back({v, v + 4, v + 3});
    }
  }
  MakeMesh(mesh, points, faces);
}

// The quadric pair bound to a mesh, both strategies on one edge.
struct Strategies {
  QVSG_QUADRIC_POINT point;
  QVSG_QUADRIC_ERROR error;
  explicit Strategies(QVSG_TRIANGLEMESH& mesh) {
    error.setVertexStrategy(&point);
    error.setMesh(&mesh);
    point.setMesh(&mesh);
  }
  void select(int32_t edge) {
    error.setEdge(edge);
    point.setEdge(edge);
  }
};

TEST(QuadricStrategiesTest, FlatPlaneHasOnlyTheZzTermAndSingularEdges) {
  QVSG_TRIANGLEMESH mesh;
  MakeFlatGrid(mesh);
  Strategies s(mesh);
  for (int32_t v = 0; v < 9; ++v) {
    const QVSG_MATRIX4X4& q = s.point.getQuadric(v);
    for (int i = 0; i < 16; ++i) {
      if (i == 10) {
        EXPECT_GT(q.e[i], 0.0f) << v;
      } else {
        EXPECT_EQ(q.e[i], 0.0f) << v << " element " << i;
      }
    }
  }
  // The centre vertex 4 lies in all six triangles around it; vertex 0 in two.
  EXPECT_EQ(s.point.getQuadric(4).at(2, 2), 6.0f);
  EXPECT_EQ(s.point.getQuadric(0).at(2, 2), 2.0f);

  const int32_t inner = FindEdge(mesh, 1, 4);
  ASSERT_NE(mesh.edges.at(inner)->t2, -1);
  s.select(inner);
  QVSG_VERTEX p;
  s.point.computePosition(&p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 0.5f);
  EXPECT_EQ(p.z, 0.0f);
  EXPECT_EQ(p.bones, 0u);
  for (const QVSG_VERTEX& q : {At(0.3f, 0.7f, 0.0f), At(-4.0f, 9.0f, 0.0f), p}) {
    EXPECT_EQ(s.error.computeCost(&q), 0.0f);
  }
  // Off the plane the cost is minus the summed squared distances: vertices 1
  // and 4 lie in 3 + 6 triangles.
  const QVSG_VERTEX above = At(1.0f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(s.error.computeCost(&above), -9.0f * 0.25f);
}

TEST(QuadricStrategiesTest, PlanesMeetingInOnePointGiveThatPoint) {
  // Three unit squares on the planes x = 0, y = 0 and z = 0 around the
  // corner O at the origin.
  const std::vector<Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                     {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  enum { O, X, Y, Z, XY, YZ, XZ };
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, points, {{O, XY, X}, {O, Y, XY}, {O, YZ, Y}, {O, Z, YZ}, {O, XZ, Z}, {O, X, XZ}});
  Strategies s(mesh);
  const int32_t edge = FindEdge(mesh, O, X);
  ASSERT_GE(edge, 0);
  s.select(edge);
  QVSG_VERTEX p;
  s.point.computePosition(&p);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  EXPECT_NEAR(s.error.computeCost(&p), 0.0f, 1e-6f);
  const QVSG_VERTEX away = At(0.5f, 0.0f, 0.0f);
  EXPECT_LT(s.error.computeCost(&away), -0.1f);
}

TEST(QuadricStrategiesTest, BoundaryEdgeAddsItsPlaneSixtyFourTimes) {
  // A unit square in z = 0; the edge (0,0)-(1,0) is a border of triangle 0.
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  Strategies s(mesh);
  const int32_t edge = FindEdge(mesh, 0, 1);
  ASSERT_EQ(mesh.edges.at(edge)->t2, -1);
  s.select(edge);
  EXPECT_EQ(s.error.getOpposite2(), -1);
  EXPECT_EQ(s.error.getOpposite1(), 2);
  // In the plane of the square, a quarter from the border's line y = 0.
  const QVSG_VERTEX p = At(0.5f, 0.25f, 0.0f);
  EXPECT_FLOAT_EQ(s.error.computeCost(&p), -64.0f * 0.0625f);
  const QVSG_VERTEX onBorder = At(0.3f, 0.0f, 0.0f);
  EXPECT_EQ(s.error.computeCost(&onBorder), 0.0f);
}

TEST(QuadricStrategiesTest, AffectedEdgesAreThoseNearTheEdgeAndItsOpposites) {
  QVSG_TRIANGLEMESH mesh;
  MakeFlatGrid(mesh);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));  // a border edge of triangle (0, 1, 4)
  s.error.collectAffectedEdges();
  const QVSG_VECTOR& affected = *s.error.getAffectedEdges();
  // Every edge with an endpoint within one ring of 0, 1 and 4: here all.
  EXPECT_EQ(affected.getCount(), mesh.edges.getNumEdges());
}

TEST(QuadricStrategiesTest, UpdateAfterCollapseRecomputesTheQuadricsAround) {
  QVSG_TRIANGLEMESH mesh;
  MakeFlatGrid(mesh);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 3, 4));
  s.error.collectAffectedEdges();
  // Tilt vertex 0 out of the plane: its triangles' planes change.
  QVSG_VERTEX v = mesh.vertices.getData()[0];
  v.z = 1.0f;
  mesh.vertices.setVertex(0, v);
  EXPECT_EQ(s.point.getQuadric(0).at(0, 0), 0.0f);
  s.error.updateAfterCollapse();
  EXPECT_GT(s.point.getQuadric(0).at(0, 0) + s.point.getQuadric(0).at(1, 1), 0.0f);
}

// --- Interpolation of the corner attributes. ---

QVSG_WEDGE Wedge(float n, float u, float ref) {
  QVSG_WEDGE w;
  w.nx = n;
  w.ny = 2.0f * n;
  w.nz = -n;
  w.uv[0].u = u;
  w.uv[0].v = 1.0f - u;
  w.uv[1].u = 0.77f;  // layers above 0 are not interpolated
  w.refU = ref;
  w.refV = ref * 0.5f;
  return w;
}

// Two triangles on the edge 0-1 of a unit square, with their own wedges:
// triangle 0 (0, 1, 2) wedges 0, 1, 2 and triangle 1 (1, 0, 3) wedges 3, 4, 5.
struct TwoSidedEdge {
  QVSG_TRIANGLEMESH mesh;
  Strategies* s = nullptr;
  int32_t edge = -1;
  TwoSidedEdge() {
    MakeMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
    mesh.hasNormals = 1;
    mesh.uvLayers = 2;
    mesh.hasRefTexCoords = 1;
    mesh.wedges.resize(6);
    const int32_t vertexOf[6] = {0, 1, 2, 1, 0, 3};
    const QVSG_WEDGE values[6] = {Wedge(0.0f, 0.2f, 0.0f), Wedge(1.0f, 0.6f, 1.0f),
                                  Wedge(5.0f, 0.5f, 0.5f), Wedge(3.0f, 0.9f, 0.8f),
                                  Wedge(-1.0f, 0.1f, 0.2f), Wedge(7.0f, 0.5f, 0.5f)};
    for (int32_t i = 0; i < 6; ++i) {
      QVSG_WEDGE w = values[i];
      w.vertex = vertexOf[i];
      mesh.wedges.setWedge(i, w);
    }
    QVSG_TRIANGLE t;
    mesh.triangles.getTriangle(&t, 1);
    t.wedges[0] = 3;
    t.wedges[1] = 4;
    t.wedges[2] = 5;
    mesh.triangles.setTriangle(1, t);
    mesh.buildEdges();
    mesh.buildVertexEdgeLists();
    s = new Strategies(mesh);
    edge = FindEdge(mesh, 0, 1);
    s->select(edge);
  }
  ~TwoSidedEdge() { delete s; }
};

TEST(QuadricStrategiesTest, EachEndIsWeightedByItsOwnNearness) {
  TwoSidedEdge fixture;
  const QVSG_WEDGE& a1 = *fixture.mesh.wedges.at(0);  // t1 at vertex 0
  const QVSG_WEDGE& b1 = *fixture.mesh.wedges.at(1);  // t1 at vertex 1
  const QVSG_WEDGE& b2 = *fixture.mesh.wedges.at(3);
  const QVSG_WEDGE& a2 = *fixture.mesh.wedges.at(4);
  struct Case {
    float s;
  };
  // P at a, at the midpoint and at b.
  for (const Case& c : {Case{0.0f}, Case{0.5f}, Case{1.0f}}) {
    QVSG_WEDGE out[2];
    out[0].vertex = 9;
    out[1].vertex = 9;
    out[0].uv[2].u = 0.33f;
    ASSERT_EQ(fixture.s->point.interpolateWedges(At(c.s, 0.0f, 0.0f), out, 1), 2);
    auto expect = [&](const QVSG_WEDGE& got, const QVSG_WEDGE& a, const QVSG_WEDGE& b) {
      const float rest = 1.0f - c.s;
      EXPECT_FLOAT_EQ(got.nx, rest * a.nx + c.s * b.nx) << c.s;
      EXPECT_FLOAT_EQ(got.ny, rest * a.ny + c.s * b.ny) << c.s;
      EXPECT_FLOAT_EQ(got.uv[0].u, rest * a.uv[0].u + c.s * b.uv[0].u) << c.s;
      EXPECT_FLOAT_EQ(got.refU, rest * a.refU + c.s * b.refU) << c.s;
      EXPECT_EQ(got.vertex, 9);
    };
    expect(out[0], a1, b1);
    expect(out[1], a2, b2);
    EXPECT_EQ(out[0].uv[2].u, 0.33f);  // other fields as the caller set them
    EXPECT_EQ(out[0].uv[1].u, 0.0f);
    if (c.s == 0.0f) {
      EXPECT_EQ(out[0].nx, a1.nx);
    }
    if (c.s == 1.0f) {
      EXPECT_EQ(out[0].nx, b1.nx);
    }
  }
}

TEST(QuadricStrategiesTest, BoundaryEdgeAtItsMidpointGivesTheMeanClamped) {
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  mesh.hasNormals = 1;
  mesh.uvLayers = 1;
  mesh.hasRefTexCoords = 1;
  QVSG_WEDGE w0 = Wedge(1.0f, -0.6f, 0.4f);
  QVSG_WEDGE w1 = Wedge(3.0f, 0.2f, 1.8f);
  w0.vertex = 0;
  w1.vertex = 1;
  mesh.wedges.setWedge(0, w0);
  mesh.wedges.setWedge(1, w1);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));
  QVSG_WEDGE out[2];
  ASSERT_EQ(s.point.interpolateWedges(At(1.0f, 0.0f, 0.0f), out, 0), 1);
  EXPECT_FLOAT_EQ(out[0].nx, 2.0f);  // normals are not clamped
  EXPECT_FLOAT_EQ(out[0].nz, -2.0f);
  EXPECT_EQ(out[0].uv[0].u, 0.0f);  // mean -0.2, clamped
  EXPECT_FLOAT_EQ(out[0].uv[0].v, 1.0f);  // mean 1.2, clamped
  EXPECT_EQ(out[0].refU, 1.0f);  // mean 1.1, clamped
  EXPECT_FLOAT_EQ(out[0].refV, 0.55f);
}

TEST(QuadricStrategiesTest, AnotherSidednessWritesNothing) {
  TwoSidedEdge fixture;
  QVSG_WEDGE out[2];
  out[0].nx = 42.0f;
  EXPECT_EQ(fixture.s->point.interpolateWedges(At(0.5f, 0.0f, 0.0f), out, 2), 0);
  EXPECT_EQ(out[0].nx, 42.0f);
}

TEST(QuadricStrategiesTest, ZeroLengthEdgeInterpolatesItsMidpoint) {
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{1, 1, 0}, {1, 1, 0}, {2, 3, 0}}, {{0, 1, 2}});
  mesh.hasNormals = 1;
  mesh.uvLayers = 1;
  QVSG_WEDGE w0 = Wedge(1.0f, 0.2f, 0.0f);
  QVSG_WEDGE w1 = Wedge(3.0f, 0.4f, 0.0f);
  w0.vertex = 0;
  w1.vertex = 1;
  mesh.wedges.setWedge(0, w0);
  mesh.wedges.setWedge(1, w1);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));
  QVSG_VERTEX p;
  s.point.computePosition(&p);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  QVSG_WEDGE out[2];
  ASSERT_EQ(s.point.interpolateWedges(p, out, 0), 1);
  EXPECT_FLOAT_EQ(out[0].nx, 2.0f);
  EXPECT_FLOAT_EQ(out[0].uv[0].u, 0.3f);
}

TEST(QuadricStrategiesTest, QuadricThatOverflowsGivesTheMidpoint) {
  // A triangle so large that its plane's normal overflows: its quadric is
  // not a number, and neither would be the solved position.
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {1e20f, 0, 0}, {0, 1e20f, 3e19f}}, {{0, 1, 2}});
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));
  QVSG_VERTEX p;
  s.point.computePosition(&p);
  EXPECT_EQ(p.x, 5e19f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
}

TEST(QuadricStrategiesTest, BarycentricCoordinatesInATetrahedron) {
  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, o[3] = {0, 0, 0};
  const float p[3] = {0.25f, 0.25f, 0.25f};
  float w[4] = {-9, -9, -9, -9};
  ASSERT_EQ(QVSG_EVERTEX_STRATEGY::barycentricInTetrahedron(p, a, b, c, o, w), 0);
  for (float x : w) EXPECT_NEAR(x, 0.25f, 1e-6f);
  const float flat[3] = {0.5f, 0.5f, 0.0f};
  float untouched[4] = {-9, -9, -9, -9};
  EXPECT_EQ(QVSG_EVERTEX_STRATEGY::barycentricInTetrahedron(p, a, b, flat, o, untouched), -1);
  EXPECT_EQ(untouched[0], -9.0f);
}

TEST(QuadricStrategiesTest, BarycentricBranchWeightsTheFourCorners) {
  // Both triangles of edge 0-1 and a position in the tetrahedron of the edge
  // and its two opposite vertices (large enough for the Gram determinant).
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}}, {{0, 1, 2}, {1, 0, 3}});
  mesh.hasNormals = 1;
  for (int32_t i = 0; i < 4; ++i) mesh.wedges.at(i)->nx = static_cast<float>(i);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));
  QVSG_WEDGE out[2];
  // Weights: vertex 0 0.25, 1 0.25 (x = 2.5), 2 0.25 (y = 2.5), 3 0.25.
  ASSERT_EQ(s.point.interpolateWedges(At(2.5f, 2.5f, 2.5f), out, 0), 1);
  EXPECT_NEAR(out[0].nx, 0.25f * (0 + 1 + 2 + 3), 1e-5f);
}

TEST(QuadricStrategiesTest, BoneWeightsFollowThePlaceOnTheEdge) {
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  mesh.hasBones = 1;
  QVSG_VERTEX a = mesh.vertices.getData()[0];
  a.setBone(0, 2);
  a.weights[0] = 0.6f;
  a.setBone(1, 5);
  a.weights[1] = 0.4f;
  mesh.vertices.setVertex(0, a);
  QVSG_VERTEX b = mesh.vertices.getData()[1];
  b.setBone(0, 5);
  b.weights[0] = 1.0f;
  mesh.vertices.setVertex(1, b);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));

  QVSG_VERTEX v = At(1.0f, 0.0f, 0.0f);
  s.point.interpolateBoneWeights(&v);
  EXPECT_EQ(v.getBone(0), 5);
  EXPECT_FLOAT_EQ(v.weights[0], 0.7f);
  EXPECT_EQ(v.getBone(1), 2);
  EXPECT_FLOAT_EQ(v.weights[1], 0.3f);
  EXPECT_EQ(v.getBone(2), 0);
  EXPECT_EQ(v.weights[2], 0.0f);
  EXPECT_EQ(v.x, 1.0f);

  QVSG_VERTEX atA = At(0.0f, 0.0f, 0.0f);
  s.point.interpolateBoneWeights(&atA);
  EXPECT_EQ(atA.getBone(0), 2);
  EXPECT_FLOAT_EQ(atA.weights[0], 0.6f);
  EXPECT_FLOAT_EQ(atA.weights[1], 0.4f);
  QVSG_VERTEX beyondB = At(5.0f, 0.0f, 0.0f);  // clamped to b
  s.point.interpolateBoneWeights(&beyondB);
  EXPECT_EQ(beyondB.getBone(0), 5);
  EXPECT_FLOAT_EQ(beyondB.weights[0], 1.0f);
  EXPECT_EQ(beyondB.weights[1], 0.0f);

  mesh.hasBones = 0;
  QVSG_VERTEX untouched = At(1.0f, 0.0f, 0.0f);
  s.point.interpolateBoneWeights(&untouched);
  EXPECT_EQ(untouched.weights[0], 0.0f);
}

TEST(QuadricStrategiesTest, BoneWeightsKeepTheFourHeaviest) {
  QVSG_TRIANGLEMESH mesh;
  MakeMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  mesh.hasBones = 1;
  QVSG_VERTEX a = mesh.vertices.getData()[0];
  QVSG_VERTEX b = mesh.vertices.getData()[1];
  const float weightsA[4] = {0.4f, 0.3f, 0.2f, 0.1f};
  const float weightsB[4] = {0.5f, 0.25f, 0.2f, 0.05f};
  for (int j = 0; j < 4; ++j) {
    a.setBone(j, 10 + j);  // bones 10..13
    a.weights[j] = weightsA[j];
    b.setBone(j, 20 + j);  // bones 20..23
    b.weights[j] = weightsB[j];
  }
  mesh.vertices.setVertex(0, a);
  mesh.vertices.setVertex(1, b);
  Strategies s(mesh);
  s.select(FindEdge(mesh, 0, 1));
  QVSG_VERTEX v = At(1.0f, 0.0f, 0.0f);
  s.point.interpolateBoneWeights(&v);
  // Halves: 20 0.25, 10 0.2, 11 0.15, 21 0.125; then 12 and 22 (0.1) drop.
  const int bones[4] = {20, 10, 11, 21};
  const float total = 0.25f + 0.2f + 0.15f + 0.125f;
  const float kept[4] = {0.25f, 0.2f, 0.15f, 0.125f};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(v.getBone(j), bones[j]) << j;
    EXPECT_NEAR(v.weights[j], kept[j] / total, 1e-6f) << j;
  }
}

}  // namespace
