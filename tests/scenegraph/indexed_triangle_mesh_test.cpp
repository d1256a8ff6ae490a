/*
 * Checks the conversion between the indexed form, where points and attributes sit in separate
 * nodes with their own index lists, and the triangle mesh, where corners refer to wedges and
 * wedges to vertices. The fixture builds small indexed meshes in a scene graph; the tests convert
 * them and look at how points merge into vertices, how corners share wedges and which indices are
 * refused. A larger head mesh makes the round trip, and the last test covers the stream record of
 * the node by itself.
 */
#include "scenegraph/indexed_triangle_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::AddNode;

// Holds the scene graph in which the tests create their nodes, so meshes and attribute arrays of
// one test belong to the same graph.
class IndexedMeshTest : public ::testing::Test {
 protected:
  // Builds an indexed mesh with positions and point indices but no attribute nodes; a test
  // attaches those afterwards. Indices are passed on unchecked, which lets a test ask for a point
  // that does not exist.
  QVSG_ITRIMESH* MakeIndexed(const std::vector<std::array<float, 3>>& positions,
                             const std::vector<std::array<int32_t, 3>>& triangles) {
    auto* indexed = AddNode<QVSG_ITRIMESH>(graph);
    auto* points = AddNode<QVSG_POINTARRAY>(graph);
    points->setNumPoints(static_cast<int32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
      points->setPoint(static_cast<int32_t>(i), positions[i][0], positions[i][1], positions[i][2]);
    }
    indexed->setPoints(points);
    // The triangle count is set before the loop so that the indices have slots to go into.
    indexed->setNumTriangles(static_cast<int32_t>(triangles.size()));
    for (size_t t = 0; t < triangles.size(); ++t) {
      indexed->setPointIndices(static_cast<int32_t>(t), triangles[t][0], triangles[t][1],
                               triangles[t][2]);
    }
    return indexed;
  }
  QVSG_SCENEGRAPH graph;
};

TEST_F(IndexedMeshTest, PointsOfEqualPositionBecomeOneVertex) {
  // Points 0 and 2 coincide. Vertices are numbered in the order of the points, not of their use:
  // points 0, 1, 2, 3 become vertices 0, 1, 0, 2, so the triangle 1, 2, 3 turns into 1, 0, 2.
  QVSG_ITRIMESH* indexed = MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
  QVSG_TRIANGLEMESH mesh;
  ASSERT_TRUE(indexed->toTriangleMesh(mesh));
  EXPECT_EQ(mesh.vertices.getNumVertices(), 3);
  mesh.updateTriangleVertices();
  const QVSG_TRIANGLE& t = mesh.triangles.getData()[0];
  EXPECT_EQ(t.vertices[0], 1);
  EXPECT_EQ(t.vertices[1], 0);
  EXPECT_EQ(t.vertices[2], 2);
  EXPECT_EQ(mesh.vertices.getData()[2].y, 1.0f);
  // Without attribute nodes: one wedge per vertex used, no attributes.
  EXPECT_EQ(mesh.wedges.getNumWedges(), 3);
  EXPECT_EQ(mesh.hasNormals + mesh.uvLayers + mesh.hasRefTexCoords + mesh.hasBones, 0);
  EXPECT_TRUE(mesh.isConsistent());
}

TEST_F(IndexedMeshTest, OnlyExactlyEqualCoordinatesMerge) {
  // The next float above 1 differs by 2^-23, about 1.2e-7, so even a very small tolerance would
  // merge the first two points and lower the count.
  const float nextToOne = std::nextafter(1.0f, 2.0f);
  QVSG_ITRIMESH* indexed = MakeIndexed(
      {{1, 0, 0}, {nextToOne, 0, 0}, {0, 0, 0}, {-0.0f, 0, 0}, {NAN, 0, 0}, {NAN, 0, 0}},
      {{0, 1, 2}, {3, 4, 5}});
  QVSG_TRIANGLEMESH mesh;
  ASSERT_TRUE(indexed->toTriangleMesh(mesh));
  EXPECT_EQ(mesh.vertices.getNumVertices(), 5);  // 0 and -0 merge; NaN equals nothing
}

TEST_F(IndexedMeshTest, CornersWithNearlyEqualTextureCoordinatesShareAWedge) {
  QVSG_ITRIMESH* indexed = MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                       {{0, 1, 2}, {2, 1, 3}, {0, 2, 3}});
  auto* uv = AddNode<QVSG_TEXTURECOORDARRAY>(graph);
  uv->setNumTexCoords(9);
  // With the same coordinates everywhere, a vertex needs one wedge however many triangles use it;
  // the two changes below are the exceptions.
  for (int32_t i = 0; i < 9; ++i) uv->setTexCoord(i, 0.25f, 0.5f);
  uv->setTexCoord(5, 0.25f + 0.000005f, 0.5f);  // vertex 1 in triangle 1: same wedge
  uv->setTexCoord(8, 0.251f, 0.5f);             // vertex 3 in triangle 2: a new wedge
  indexed->setTexCoords(uv);
  // Coordinate 3t + c belongs to corner c of triangle t. Coordinates 5 and 8 are therefore both
  // corners at vertex 3, in triangles 1 and 2, and lie about 0.001 apart.
  for (int32_t t = 0; t < 3; ++t) indexed->setTexCoordIndices(t, 3 * t, 3 * t + 1, 3 * t + 2);
  QVSG_TRIANGLEMESH mesh;
  ASSERT_TRUE(indexed->toTriangleMesh(mesh));
  EXPECT_EQ(mesh.uvLayers, 1);
  // One wedge each for vertices 0, 1 and 2, and two for vertex 3.
  EXPECT_EQ(mesh.wedges.getNumWedges(), 5);
  EXPECT_EQ(mesh.triangles.getData()[1].wedges[1], mesh.triangles.getData()[0].wedges[1]);
  EXPECT_NE(mesh.triangles.getData()[2].wedges[2], mesh.triangles.getData()[1].wedges[2]);
}

TEST_F(IndexedMeshTest, IndicesOutsideTheirNodesAreRefused) {
  // Three points allow indices 0 to 2, so 3 is the first one out of range.
  QVSG_ITRIMESH* indexed = MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}});
  QVSG_TRIANGLEMESH mesh;
  EXPECT_FALSE(indexed->toTriangleMesh(mesh));
  QVSG_ITRIMESH* normals = MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  auto* n = AddNode<QVSG_NORMALARRAY>(graph);
  // The point indices are good this time; the normal index 2 is what exceeds an array of two
  // normals.
  n->setNumNormals(2);
  normals->setNormals(n);
  normals->setNormalIndices(0, 0, 1, 2);
  EXPECT_FALSE(normals->toTriangleMesh(mesh));
  // A mesh without a points node has nothing to convert and is refused as well.
  QVSG_ITRIMESH empty;
  EXPECT_FALSE(empty.toTriangleMesh(mesh));
}

TEST_F(IndexedMeshTest, AHeadGoesToTheIndexedFormAndBack) {
  QVSG_TRIANGLEMESH source;
  qvzep_test::MakeHeadMesh(source, 800);
  source.hasRefTexCoords = 1;
  for (int32_t i = 0; i < source.wedges.getNumWedges(); ++i) {
    // Half of u differs from u wherever u is not zero, so a conversion that swapped the two
    // coordinate sets would show in the comparison below. As it depends on u alone, it gives no
    // reason to split a wedge.
    source.wedges.at(i)->refU = 0.5f * source.wedges.at(i)->uv[0].u;
  }
  auto* indexed = AddNode<QVSG_ITRIMESH>(graph);
  ASSERT_TRUE(source.toIndexedMesh(*indexed));
  ASSERT_NE(indexed->getPoints(), nullptr);
  ASSERT_NE(indexed->getNormals(), nullptr);
  ASSERT_NE(indexed->getTexCoords(), nullptr);
  ASSERT_NE(indexed->getRefTexCoords(), nullptr);
  ASSERT_NE(indexed->getBoneWeights(), nullptr);
  ASSERT_NE(indexed->getMembershipWeights(), nullptr);
  // The indexed mesh holds the one reference to the new node, which was also entered in the graph
  // of the mesh.
  EXPECT_EQ(indexed->getPoints()->getRefCount(), 1);
  EXPECT_EQ(indexed->getPoints()->getSceneGraph(), &graph);
  EXPECT_EQ(indexed->getNumTriangles(), source.triangles.getNumTriangles());

  QVSG_TRIANGLEMESH back;
  ASSERT_TRUE(indexed->toTriangleMesh(back));
  // Equal counts are asserted first because the loops below index both meshes with the limits of
  // the source.
  ASSERT_EQ(back.vertices.getNumVertices(), source.vertices.getNumVertices());
  ASSERT_EQ(back.wedges.getNumWedges(), source.wedges.getNumWedges());
  ASSERT_EQ(back.triangles.getNumTriangles(), source.triangles.getNumTriangles());
  EXPECT_TRUE(back.isConsistent());
  EXPECT_EQ(back.hasRefTexCoords, 1);
  for (int32_t t = 0; t < source.triangles.getNumTriangles(); ++t) {
    for (int c = 0; c < 3; ++c) {
      // Wedges are compared through the triangle corners, so their numbering may change on the
      // way; the vertex numbers may not.
      const QVSG_WEDGE& a = *source.wedges.at(source.triangles.getData()[t].wedges[c]);
      const QVSG_WEDGE& b = *back.wedges.at(back.triangles.getData()[t].wedges[c]);
      ASSERT_EQ(a.vertex, b.vertex);
      ASSERT_NEAR(a.uv[0].u, b.uv[0].u, 1e-5);
      ASSERT_NEAR(a.nz, b.nz, 1e-5);
      ASSERT_NEAR(a.refU, b.refU, 1e-5);
    }
  }
  for (int32_t i = 0; i < source.vertices.getNumVertices(); ++i) {
    const QVSG_VERTEX& a = source.vertices.getData()[i];
    const QVSG_VERTEX& b = back.vertices.getData()[i];
    ASSERT_EQ(a.bones, b.bones) << i;
    for (int s = 0; s < 4; ++s) ASSERT_NEAR(a.weights[s], b.weights[s], 1e-6);
    // The same group names for the same vertices.
    const QVSG_CLUSTERWEIGHTENTRY& ga = source.clusterWeights.getEntry(i);
    const QVSG_CLUSTERWEIGHTENTRY& gb = back.clusterWeights.getEntry(i);
    for (int32_t k = 0; k < source.clusterWeights.slots; ++k) {
      // A slot of weight zero names no group that matters, so its group number is not compared.
      if (ga.weights[k] == 0.0f) continue;
      // Group numbers are local to a mesh and may differ after the round trip; the names they
      // stand for must agree.
      ASSERT_EQ(source.clusterIds.getId(ga.groups[k]), back.clusterIds.getId(gb.groups[k])) << i;
      ASSERT_EQ(ga.weights[k], gb.weights[k]);
    }
  }
}

TEST_F(IndexedMeshTest, MergedVerticesKeepTheirGroupNames) {
  // Groups listed "AAAA", "BBBB", "CCCC"; the vertices use C first, so the
  // mesh names them C, A, ... and merging renumbers again.
  QVSG_ITRIMESH* indexed =
      MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}, {3, 2, 1}});
  auto* groups = AddNode<QVSG_MEMBERSHIPWEIGHTARRAY>(graph);
  groups->setNumGroups(3);
  const char* names[3] = {"AAAA", "BBBB", "CCCC"};
  // For each group, pairs of point number and weight: "AAAA" holds point 2, "BBBB" point 3, and
  // "CCCC" points 0 and 1.
  const std::vector<std::vector<std::pair<int32_t, float>>> entries = {
      {{2, 0.5f}}, {{3, 0.25f}}, {{0, 1.0f}, {1, 0.75f}}};
  for (int g = 0; g < 3; ++g) {
    QVSG_GROUPWEIGHTS* group = groups->getGroup(g);
    group->name = qvzep_test::Name(names[g]);
    // Sizes the vertex and weight arrays that the inner loop fills, so it has to come first.
    group->allocate(static_cast<int32_t>(entries[g].size()));
    for (size_t k = 0; k < entries[g].size(); ++k) {
      group->vertices[k] = entries[g][k].first;
      group->weights[k] = entries[g][k].second;
    }
  }
  indexed->setMembershipWeights(groups);
  QVSG_TRIANGLEMESH mesh;
  ASSERT_TRUE(indexed->toTriangleMesh(mesh));
  // Points 0 and 3 share a position, which leaves three vertices for four points.
  ASSERT_EQ(mesh.vertices.getNumVertices(), 3);
  // Vertex 0 took point 3's slots (the last one): group "BBBB", 0.25.
  const QVSG_CLUSTERWEIGHTENTRY& v0 = mesh.clusterWeights.getEntry(0);
  // Looked up by name because renumbering makes the bare group number meaningless to the test.
  EXPECT_EQ(mesh.clusterIds.getId(v0.groups[0]), qvzep_test::Name("BBBB"));
  EXPECT_EQ(v0.weights[0], 0.25f);
  const QVSG_CLUSTERWEIGHTENTRY& v1 = mesh.clusterWeights.getEntry(1);
  EXPECT_EQ(mesh.clusterIds.getId(v1.groups[0]), qvzep_test::Name("CCCC"));
  const QVSG_CLUSTERWEIGHTENTRY& v2 = mesh.clusterWeights.getEntry(2);
  EXPECT_EQ(mesh.clusterIds.getId(v2.groups[0]), qvzep_test::Name("AAAA"));
  EXPECT_TRUE(mesh.isConsistent());
}

TEST_F(IndexedMeshTest, TheRecordHoldsTheNodeOnly) {
  QVSG_ITRIMESH* indexed = MakeIndexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  indexed->name = qvzep_test::Name("HAIR");
  qvzep_test::StreamBuffer buffer;
  ASSERT_EQ(indexed->write(buffer.writer()), 0);
  EXPECT_EQ(buffer.bytes().size(), 32u);
  QVSG_NODE* back = nullptr;
  // The tag passed here is that of the indexed mesh, which is what makes the static_cast below
  // valid.
  ASSERT_EQ(qvzep_test::ReadNode(graph, QVSG_ITRIMESH::kTag, buffer.reader(), &back), 0);
  auto* read = static_cast<QVSG_ITRIMESH*>(back);
  EXPECT_EQ(read->getId(), indexed->getId());
  EXPECT_EQ(read->name, qvzep_test::Name("HAIR"));
  // The source had one triangle and a points node; neither comes back from the record, unlike the
  // id and the name.
  EXPECT_EQ(read->getNumTriangles(), 0);
  EXPECT_EQ(read->getPoints(), nullptr);
}

}  // namespace
