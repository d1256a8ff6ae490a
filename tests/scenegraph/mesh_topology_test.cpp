/*
 * Builds small triangle meshes by hand and checks the topology derived from them: edges with their
 * triangles, triangle neighbours, orientation, ordered edge fans at vertices, and vertex
 * neighbourhoods. The data flows one way: FillMesh sets vertices and triangles, buildEdges derives
 * the edges, and checkOrientation and buildVertexEdgeLists work from those. The table of broken
 * meshes stops at the first step that sets errorCode, so each row shows which step finds the
 * fault. The neighbourhood tests start from a strip that has already been through edge and fan
 * building.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenegraph/triangle_mesh.h"
#include "support/mesh_helpers.h"

namespace {

using qvzep_test::FillMesh;
using qvzep_test::Ints;
using qvzep_test::Triple;

// The edge {a, b}, or null.
const QVSG_EDGE* FindEdge(const QVSG_TRIANGLEMESH& mesh, int32_t a, int32_t b) {
  // The stored ends are compared in the order given, so the caller must pass them as the edge
  // holds them. The edges looked up here have the smaller vertex first: {1, 2} is found, while
  // asking for (2, 1) would give null.
  for (int32_t k = 0; k < mesh.edges.getNumEdges(); ++k) {
    const QVSG_EDGE* e = mesh.edges.at(k);
    if (e->a == a && e->b == b) return e;
  }
  return nullptr;
}

TEST(MeshTopologyTest, TwoTrianglesShareOneEdgeAndSeeEachOther) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, {{0, 1, 2}, {2, 1, 3}});
  mesh.buildEdges();
  ASSERT_EQ(mesh.edgesBuilt, 1);
  EXPECT_EQ(mesh.triangleVerticesValid, 1);
  // Two triangles have six sides; 1-2 is used by both and stored once, which leaves five edges.
  EXPECT_EQ(mesh.edges.getNumEdges(), 5);
  const QVSG_EDGE* shared = FindEdge(mesh, 1, 2);
  ASSERT_NE(shared, nullptr);
  // t1 is the triangle that came first in the array, t2 the second one. A border edge has -1 in
  // t2.
  EXPECT_EQ(shared->t1, 0);
  EXPECT_EQ(shared->t2, 1);
  const QVSG_TRIANGLE& t0 = mesh.triangles.getData()[0];
  // The side opposite vertex 0 is 1-2, shared with triangle 1. The side opposite vertex 1 is 2-0,
  // which no other triangle uses, hence -1.
  EXPECT_EQ(t0.getNeighbourOppositeVertex(0), 1);
  EXPECT_EQ(t0.getNeighbourOppositeVertex(1), -1);
  EXPECT_EQ(mesh.edges.at(t0.getEdgeOppositeVertex(0)), shared);
  EXPECT_EQ(mesh.triangles.getData()[1].getNeighbourAcross(1, 2), 0);
  EXPECT_EQ(mesh.checkOrientation(), 1);
  EXPECT_EQ(mesh.errorCode, 0);
}

TEST(MeshTopologyTest, RebuildingEdgesStartsFromAnEmptyArray) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, {{0, 1, 2}, {2, 1, 3}});
  mesh.buildEdges();
  // If the second build kept the old edges, the count would grow or side 1-2 would seem to have
  // more than two triangles.
  mesh.buildEdges();
  EXPECT_EQ(mesh.edges.getNumEdges(), 5);
}

// Broken meshes and the error each check records.
struct BrokenMesh {
  const char* name;
  int32_t numVertices;
  std::vector<Triple> triangles;
  int expectedCode;
  int32_t element1;
  int32_t element2;
};

class BrokenMeshTest : public ::testing::TestWithParam<BrokenMesh> {};

TEST_P(BrokenMeshTest, TheChecksRecordTheError) {
  const BrokenMesh& c = GetParam();
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, c.numVertices, c.triangles);
  mesh.errorElement1 = mesh.errorElement2 = -7;  // unchanged unless recorded
  mesh.buildEdges();
  // Each later check runs only while no error is recorded, because it relies on the result of the
  // one before. The first error therefore stays in errorCode.
  if (mesh.errorCode == 0) mesh.checkOrientation();
  if (mesh.errorCode == 0) mesh.buildVertexEdgeLists();
  EXPECT_EQ(mesh.errorCode, c.expectedCode);
  EXPECT_EQ(mesh.errorElement1, c.element1);
  EXPECT_EQ(mesh.errorElement2, c.element2);
  // What a failed step leaves behind differs. Too many triangles on an edge discards the edges,
  // bad orientation keeps them, and a broken fan drops the vertex lists.
  switch (c.expectedCode) {
    case QVSG_GEOMETRY::kEdgeOfManyTriangles:
      EXPECT_EQ(mesh.edgesBuilt, 0);
      EXPECT_EQ(mesh.edges.getNumEdges(), 0);
      break;
    case QVSG_GEOMETRY::kInconsistentOrientation:
      EXPECT_EQ(mesh.edgesBuilt, 1);
      break;
    case QVSG_GEOMETRY::kBrokenVertexFan:
      EXPECT_EQ(mesh.fansChecked, 0);
      EXPECT_EQ(mesh.vertexEdges.getNumVertices(), 0);
      break;
  }
}

// Each row ends with the code and the two recorded elements, where -7 means untouched. Code 2
// names the edge's ends: in the strip, 2-3 belongs to {2, 1, 3}, {2, 3, 4} and {4, 3, 2}. Code 3
// records no element: {0, 1, 2} and {1, 2, 3} both run from 1 to 2. Code 4 names the vertex, such
// as 3 when no triangle uses it. The last row has two closed fans at vertex 0, so no border edge
// gives the fault away; only walking the fan shows that three of its six edges are not reached.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenMeshTest,
    ::testing::Values(
        BrokenMesh{"ThreeTrianglesOnOneEdge", 12, {{4, 9, 0}, {9, 4, 1}, {4, 9, 2}}, 2, 4, 9},
        BrokenMesh{"FourTrianglesOnOneEdge", 10, {{1, 2, 3}, {2, 1, 4}, {1, 2, 5}, {2, 1, 6}}, 2, 1,
                   2},
        BrokenMesh{"SameDirectionAlongAnEdge", 4, {{0, 1, 2}, {1, 2, 3}}, 3, -7, -7},
        BrokenMesh{"DuplicatedFaceOnAStrip", 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 2}}, 2,
                   2, 3},
        BrokenMesh{"FlippedTriangleInAFan", 5, {{0, 1, 2}, {0, 2, 3}, {0, 4, 3}}, 3, -7, -7},
        BrokenMesh{"VertexThatNoTriangleUses", 5, {{0, 1, 2}, {2, 1, 4}}, 4, 3, -7},
        BrokenMesh{"BowTieAtVertexZero", 5, {{0, 1, 2}, {0, 3, 4}}, 4, 0, -7},
        BrokenMesh{"TwoFansMeetingAtAnInnerVertex", 7,
                   {{2, 0, 1}, {3, 0, 2}, {1, 0, 3}, {5, 0, 4}, {6, 0, 5}, {4, 0, 6}}, 4, 0, -7}),
    [](const ::testing::TestParamInfo<BrokenMesh>& info) { return info.param.name; });

TEST(MeshTopologyTest, ABoundaryFanRunsFromOneBorderEdgeToTheOther) {
  // Vertex 0 with the two triangles (0, 1, 2) and (0, 2, 3): edges {0,1},
  // {0,2}, {0,3}; {0,1} and {0,3} lie on the border.
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, {{0, 1, 2}, {0, 2, 3}});
  mesh.buildEdges();
  mesh.buildVertexEdgeLists();
  ASSERT_EQ(mesh.fansChecked, 1);
  ASSERT_EQ(mesh.vertexEdges.getCount(0), 3);
  std::vector<int32_t> fan;
  // The position in the list matters: an open fan must begin and end with a border edge, with the
  // inner edges between them.
  for (int i = 0; i < 3; ++i) fan.push_back(mesh.vertexEdges.getEdge(0, i));
  EXPECT_EQ(mesh.edges.at(fan[0])->t2, -1);
  EXPECT_NE(mesh.edges.at(fan[1])->t2, -1);
  EXPECT_EQ(mesh.edges.at(fan[2])->t2, -1);
  const QVSG_EDGE* middle = mesh.edges.at(fan[1]);
  EXPECT_EQ(middle->a, 0);
  EXPECT_EQ(middle->b, 2);
  EXPECT_EQ(mesh.isInteriorVertex(0), 0);
}

// A closed tetrahedron, outward orientation.
const std::vector<Triple> kTetrahedron = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};

TEST(MeshTopologyTest, AClosedSurfacePassesEveryCheck) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, kTetrahedron);
  mesh.buildEdges();
  EXPECT_EQ(mesh.checkOrientation(), 1);
  mesh.buildVertexEdgeLists();
  EXPECT_EQ(mesh.errorCode, 0);
  EXPECT_EQ(mesh.fansChecked, 1);
  // Four triangles have twelve sides, and on a closed surface each edge takes two of them, which
  // gives six.
  EXPECT_EQ(mesh.edges.getNumEdges(), 6);
  for (int32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(mesh.isInteriorVertex(v), 1);
    EXPECT_EQ(mesh.vertexEdges.getCount(v), 3);
  }
  // Every triangle knows its three neighbours.
  for (int32_t t = 0; t < 4; ++t) {
    for (int c = 0; c < 3; ++c) EXPECT_NE(mesh.triangles.getData()[t].neighbours[c], -1);
  }
}

TEST(MeshTopologyTest, OrderFanNeedsTwoEdges) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 3, {{0, 1, 2}});
  mesh.buildEdges();
  // Filling the lists by hand after build leaves vertex 0 with one edge and vertex 1 with none, a
  // state buildVertexEdgeLists would not leave here. Both counts are below the two edges a fan
  // needs.
  mesh.vertexEdges.build(&mesh);
  mesh.vertexEdges.addEdge(0, 0);
  EXPECT_EQ(mesh.vertexEdges.orderFan(0), QVSG_VELIST::kTooFewEdges);
  EXPECT_EQ(mesh.vertexEdges.orderFan(1), QVSG_VELIST::kTooFewEdges);
}

TEST(MeshTopologyTest, VertexEdgeListsRemoveEveryOccurrenceInOrder) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 3, {{0, 1, 2}});
  mesh.vertexEdges.build(&mesh);
  // The list takes duplicates and does not look the numbers up: no edges were built, yet 5, 7 and
  // 9 are accepted. Removing 5 takes out both entries, returns 2 and leaves 7, 9 in their old
  // order.
  for (int32_t e : {5, 7, 5, 9}) mesh.vertexEdges.addEdge(1, e);
  EXPECT_EQ(mesh.vertexEdges.removeEdge(1, 5), 2);
  ASSERT_EQ(mesh.vertexEdges.getCount(1), 2);
  EXPECT_EQ(mesh.vertexEdges.getEdges(1)[0], 7);
  EXPECT_EQ(mesh.vertexEdges.getEdge(1, 1), 9);
  mesh.vertexEdges.clearVertex(1);
  EXPECT_EQ(mesh.vertexEdges.getCount(1), 0);
  EXPECT_EQ(mesh.vertexEdges.getEdges(1), nullptr);
}

class NeighbourhoodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A strip of four triangles: 0-1-2, 2-1-3, 2-3-4, 4-3-5.
    FillMesh(mesh, 6, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}});
    mesh.buildEdges();
    mesh.buildVertexEdgeLists();
    ASSERT_EQ(mesh.errorCode, 0);
    // The vector must know its element size before a collect call writes 32-bit indices into it.
    out.init(0, sizeof(int32_t), nullptr);
  }
  // Sorting hides the order of collection but keeps duplicates, so an index listed twice still
  // fails the comparison.
  std::vector<int32_t> Sorted() {
    std::vector<int32_t> values = Ints(out);
    std::sort(values.begin(), values.end());
    return values;
  }
  QVSG_TRIANGLEMESH mesh;
  QVSG_VECTOR out;
};

TEST_F(NeighbourhoodTest, NoRingGivesTheVerticesThemselvesAndNoTriangles) {
  const int32_t given[] = {4, 0};
  mesh.collectNeighbourhood(given, 2, 0, QVSG_TRIANGLEMESH::kCollectVertices, out);
  EXPECT_EQ(Sorted(), (std::vector<int32_t>{0, 4}));
  // Emptying the vector between calls lets each expectation see the result of one call alone.
  out.resize(0);
  mesh.collectNeighbourhood(given, 2, 0, QVSG_TRIANGLEMESH::kCollectTriangles, out);
  EXPECT_EQ(out.getCount(), 0);
}

TEST_F(NeighbourhoodTest, OneRingAroundAVertex) {
  const int32_t given[] = {0};
  mesh.collectNeighbourhood(given, 1, 1, QVSG_TRIANGLEMESH::kCollectTriangles, out);
  EXPECT_EQ(Sorted(), (std::vector<int32_t>{0}));
  out.resize(0);
  mesh.collectNeighbourhood(given, 1, 1, QVSG_TRIANGLEMESH::kCollectVertices, out);
  EXPECT_EQ(Sorted(), (std::vector<int32_t>{0, 1, 2}));
  out.resize(0);
  // The second ring grows from vertices 0, 1 and 2. Triangles 1 and 2 touch vertex 2 and join,
  // while triangle 3 (4-3-5) touches none of the three and stays out.
  mesh.collectNeighbourhood(given, 1, 2, QVSG_TRIANGLEMESH::kCollectTriangles, out);
  EXPECT_EQ(Sorted(), (std::vector<int32_t>{0, 1, 2}));
  out.resize(0);
  // kCollectEdges gives the two edges that meet at vertex 0; kCollectTriangleEdges below also
  // counts 1-2, the far side of triangle 0.
  mesh.collectNeighbourhood(given, 1, 1, QVSG_TRIANGLEMESH::kCollectEdges, out);
  EXPECT_EQ(out.getCount(), 2);
  out.resize(0);
  mesh.collectNeighbourhood(given, 1, 1, QVSG_TRIANGLEMESH::kCollectTriangleEdges, out);
  EXPECT_EQ(out.getCount(), 3);
}

TEST_F(NeighbourhoodTest, CollectTrianglesListsEachTriangleOnceInBucketOrder) {
  const int32_t given[] = {2, 3};
  // Vertex 2 reaches triangles 0, 1, 2 and vertex 3 reaches 1, 2, 3, so triangles 1 and 2 are met
  // twice and must be listed once.
  mesh.collectTriangles(given, 2, out);
  // Buckets are the triangle index modulo 15: ascending here.
  EXPECT_EQ(Ints(out), (std::vector<int32_t>{0, 1, 2, 3}));
}

}  // namespace
