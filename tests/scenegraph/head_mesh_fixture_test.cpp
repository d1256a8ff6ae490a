// The procedural head that other tests, the benchmarks and the sample data
// build on: its topology must be what the progressive-mesh build expects.
#include "support/head_mesh_fixture.h"

#include <gtest/gtest.h>

#include "scenegraph/triangle_mesh.h"

namespace {

using qvzep_test::HeadMeshLayout;
using qvzep_test::HeadMeshLayoutFor;
using qvzep_test::MakeHeadMesh;

TEST(HeadMeshFixtureTest, LayoutFollowsTheRequestedSize) {
  for (int32_t request : {10, 2000, 20000, 50000}) {
    const HeadMeshLayout layout = HeadMeshLayoutFor(request);
    EXPECT_GE(layout.segments, 4);
    EXPECT_GE(layout.rings, 2);
    if (request >= 2000) {
      EXPECT_NEAR(layout.numTriangles(), request, request * 0.02) << request;
    }
  }
}

TEST(HeadMeshFixtureTest, IsAClosedOrientedSurfaceWithOneNeckBorder) {
  QVSG_TRIANGLEMESH mesh;
  MakeHeadMesh(mesh, 2000);
  const HeadMeshLayout layout = HeadMeshLayoutFor(2000);
  ASSERT_EQ(mesh.vertices.getNumVertices(), layout.numVertices());
  ASSERT_EQ(mesh.wedges.getNumWedges(), layout.numWedges());
  ASSERT_EQ(mesh.triangles.getNumTriangles(), layout.numTriangles());
  EXPECT_TRUE(mesh.isConsistent());

  mesh.buildEdges();
  ASSERT_EQ(mesh.edgesBuilt, 1);
  EXPECT_EQ(mesh.checkOrientation(), 1);
  mesh.buildVertexEdgeLists();
  ASSERT_EQ(mesh.errorCode, 0);
  ASSERT_EQ(mesh.fansChecked, 1);
  // Euler: a disc has V - E + F = 1.
  EXPECT_EQ(mesh.vertices.getNumVertices() - mesh.edges.getNumEdges() +
                mesh.triangles.getNumTriangles(),
            1);
  int32_t borderEdges = 0;
  for (int32_t k = 0; k < mesh.edges.getNumEdges(); ++k) {
    const QVSG_EDGE* e = mesh.edges.at(k);
    if (e->t2 != -1) continue;
    ++borderEdges;
    EXPECT_GE(e->a, layout.vertex(layout.rings, 0));  // on the neck ring
  }
  EXPECT_EQ(borderEdges, layout.segments);
  EXPECT_EQ(mesh.isInteriorVertex(0), 1);
  EXPECT_EQ(mesh.isInteriorVertex(layout.vertex(layout.rings, 3)), 0);

  // Outward: the signed volume of the surface closed at the neck is positive.
  double volume = 0.0;
  const QVSG_VERTEX* v = mesh.vertices.getData();
  for (int32_t t = 0; t < mesh.triangles.getNumTriangles(); ++t) {
    const QVSG_TRIANGLE& tri = mesh.triangles.getData()[t];
    const QVSG_VERTEX& a = v[tri.vertices[0]];
    const QVSG_VERTEX& b = v[tri.vertices[1]];
    const QVSG_VERTEX& c = v[tri.vertices[2]];
    volume += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
              a.z * (b.x * c.y - b.y * c.x);
  }
  EXPECT_GT(volume, 0.0);
  EXPECT_GT(mesh.wedges.at(0)->ny, 0.99f);  // the top's normal points up
}

TEST(HeadMeshFixtureTest, TheSeamSplitsTheWedgesOfColumnZero) {
  QVSG_TRIANGLEMESH mesh;
  MakeHeadMesh(mesh, 500);
  const HeadMeshLayout layout = HeadMeshLayoutFor(500);
  std::vector<int> wedgesPerVertex(static_cast<size_t>(layout.numVertices()), 0);
  for (int32_t i = 0; i < mesh.wedges.getNumWedges(); ++i) ++wedgesPerVertex[mesh.wedges.at(i)->vertex];
  for (int32_t k = 1; k <= layout.rings; ++k) {
    EXPECT_EQ(wedgesPerVertex[layout.vertex(k, 0)], 2);
    EXPECT_EQ(wedgesPerVertex[layout.vertex(k, 1)], 1);
  }
  // Both wedges of a seam vertex share the normal and differ in u only.
  const QVSG_WEDGE& front = *mesh.wedges.at(layout.vertex(2, 0));
  const QVSG_WEDGE& back = *mesh.wedges.at(layout.numVertices() + 1);
  EXPECT_EQ(back.vertex, front.vertex);
  EXPECT_EQ(front.nx, back.nx);
  EXPECT_EQ(front.uv[0].u, 0.0f);
  EXPECT_EQ(back.uv[0].u, 1.0f);
  EXPECT_EQ(front.uv[0].v, back.uv[0].v);
}

}  // namespace
