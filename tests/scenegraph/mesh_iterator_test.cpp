// The mesh iterator on hand-made split lists: the exact faces, neighbours
// and wedge order each split produces, and splits that do not fit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "scenegraph/mesh_iterator.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "support/pmesh_builders.h"
#include "support/pmesh_checks.h"

namespace {

using qvzep_test::FillBaseMesh;
using qvzep_test::MakeSplit;
using qvzep_test::NewProgressiveMesh;
using Triple = std::array<int32_t, 3>;

Triple Vertices(const QVSG_TRIANGLEMESH& mesh, int32_t t) {
  const QVSG_TRIANGLE& tri = mesh.triangles.getData()[t];
  return {tri.vertices[0], tri.vertices[1], tri.vertices[2]};
}
Triple Wedges(const QVSG_TRIANGLEMESH& mesh, int32_t t) {
  const QVSG_TRIANGLE& tri = mesh.triangles.getData()[t];
  return {tri.wedges[0], tri.wedges[1], tri.wedges[2]};
}
Triple Neighbours(const QVSG_TRIANGLEMESH& mesh, int32_t t) {
  const QVSG_TRIANGLE& tri = mesh.triangles.getData()[t];
  return {tri.neighbours[0], tri.neighbours[1], tri.neighbours[2]};
}

// Vertex 0 on a border with the two triangles (0, 1, 2) and (0, 2, 3) of a
// unit square; one wedge per vertex (normal z = the vertex index).
void FillBorderFan(QVSG_TRIANGLEMESH& base) {
  FillBaseMesh(base, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
               {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}}, {{0, 1, 2}, {0, 2, 3}});
}

TEST(MeshIteratorTest, BorderSplitWithOffsetZeroMakesNKL) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillBorderFan(*base);
  // K = vertex 0 at corner 0 of face 0; L = vertex 1; no face beyond K-L.
  QVSG_VSPLIT* split = MakeSplit(0, 0, 0, 0x001 | 0x004);
  split->getVertexDelta(1).dx = 0.1f;
  split->getVertexDelta(1).dy = 0.1f;
  split->getVertexDelta(1).weights[0] = 0.2f;
  split->getVertexDelta(1).weights[1] = 0.2f;
  split->getWedgeDelta(0).nx = 0.5f;   // slot 1: F1 at K
  split->getWedgeDelta(1).ny = 0.25f;  // slot 2: F1 at N
  mesh->getSplits().append(split, 0);

  QVSG_PMESHITER iterator(mesh);
  ASSERT_EQ(iterator.getLevel(), 1);
  ASSERT_EQ(iterator.getTriangleCount(), 3);
  ASSERT_EQ(iterator.getVertexCount(), 5);
  ASSERT_EQ(iterator.getWedgeCount(), 5);
  EXPECT_EQ(iterator.triangles.getNumTriangles(), 3);
  EXPECT_EQ(Vertices(iterator, 2), (Triple{4, 0, 1}));
  EXPECT_EQ(Wedges(iterator, 2), (Triple{4, 0, 1}));  // O2 new, O1 = FL's at K, O0 = FL's at L
  EXPECT_EQ(Neighbours(iterator, 2), (Triple{-1, 0, -1}));
  // The fan's faces moved to N with the new wedge.
  EXPECT_EQ(Vertices(iterator, 0), (Triple{4, 1, 2}));
  EXPECT_EQ(Wedges(iterator, 0), (Triple{4, 1, 2}));
  EXPECT_EQ(Neighbours(iterator, 0), (Triple{-1, 1, 2}));
  EXPECT_EQ(Vertices(iterator, 1), (Triple{4, 2, 3}));
  EXPECT_EQ(Wedges(iterator, 1), (Triple{4, 2, 3}));
  // Slot wedges: reference (wedge 0 as it was) plus the deltas.
  EXPECT_EQ(iterator.wedges.at(0)->nx, 0.5f);
  EXPECT_EQ(iterator.wedges.at(0)->nz, 0.0f);
  EXPECT_EQ(iterator.wedges.at(0)->vertex, 0);
  EXPECT_EQ(iterator.wedges.at(4)->ny, 0.25f);
  EXPECT_EQ(iterator.wedges.at(4)->vertex, 4);
  EXPECT_EQ(iterator.wedges.at(1)->nz, 1.0f);
  const QVSG_VERTEX& n = iterator.vertices.getData()[4];
  EXPECT_FLOAT_EQ(n.x, 0.1f);
  EXPECT_FLOAT_EQ(n.y, 0.1f);
  // Weights normalised to sum 1.
  EXPECT_EQ(n.weights[0], 0.5f);
  EXPECT_EQ(n.weights[1], 0.5f);
  const QVSG_SPLITINFO* info = iterator.getSplitInfo(0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->keptVertex, 0);
  EXPECT_EQ(info->newVertex, 4);
  EXPECT_EQ(info->leftWing, 1);
  EXPECT_EQ(info->rightWing, -1);
  EXPECT_EQ(info->referenceWedge, 0);
  ASSERT_EQ(info->numSlotWedges, 2);
  EXPECT_EQ(info->slotWedges[0], 0);
  EXPECT_EQ(info->slotWedges[1], 4);

  EXPECT_EQ(iterator.refine(), -1);  // full detail
  iterator.reset();
  EXPECT_EQ(iterator.getLevel(), 0);
  EXPECT_EQ(iterator.getTriangleCount(), 2);
  EXPECT_EQ(iterator.triangles.getNumTriangles(), 2);
  EXPECT_EQ(iterator.wedges.at(0)->nx, 0.0f);
  EXPECT_EQ(Neighbours(iterator, 0), (Triple{-1, 1, -1}));
}

TEST(MeshIteratorTest, BorderSplitWithOffsetMinusOneMakesKNL) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillBorderFan(*base);
  // K = vertex 0 at corner 0 of face 1 = (0, 2, 3); L is the vertex before
  // K: vertex 3; the fan runs through face 1 and face 0 to the border.
  QVSG_VSPLIT* split = MakeSplit(1, 0, -1, 0x001 | 0x004);
  split->getVertexDelta(1).dx = 0.1f;
  split->getVertexDelta(1).dy = 0.1f;
  mesh->getSplits().append(split, 0);
  QVSG_PMESHITER iterator(mesh);
  ASSERT_EQ(iterator.getLevel(), 1);
  EXPECT_EQ(Vertices(iterator, 2), (Triple{0, 4, 3}));
  EXPECT_EQ(Wedges(iterator, 2), (Triple{0, 4, 3}));
  EXPECT_EQ(Neighbours(iterator, 2), (Triple{1, -1, -1}));
  EXPECT_EQ(Vertices(iterator, 1), (Triple{4, 2, 3}));
  EXPECT_EQ(Neighbours(iterator, 1), (Triple{-1, 2, 0}));
  EXPECT_EQ(Vertices(iterator, 0), (Triple{4, 1, 2}));
  // F1 keeps the orientation of its neighbour: their shared edge runs
  // 4 -> 3 in F1 and 3 -> 4 in face 1.
  EXPECT_EQ(qvzep_test::CheckSurface(iterator, 3), "");
}

// Vertex 0 inside a hexagon of vertices 1 to 6, faces (0, i, i + 1); face 2
// has a wedge of its own at vertex 0 (wedge 7).
void FillHexagon(QVSG_TRIANGLEMESH& base) {
  std::vector<std::array<float, 3>> points = {{0, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    const double angle = 3.14159265358979 / 3 * i;
    points.push_back({static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0});
  }
  std::vector<qvzep_test::WedgeSpec> wedges;
  for (int32_t i = 0; i < 7; ++i) wedges.push_back({i, static_cast<float>(i)});
  wedges.push_back({0, 70.0f});
  std::vector<Triple> faces;
  for (int32_t i = 1; i <= 6; ++i) faces.push_back({0, i, i % 6 + 1});
  faces[2][0] = 7;
  FillBaseMesh(base, points, wedges, faces);
}

TEST(MeshIteratorTest, InnerSplitWithCodeZeroAddsOneWedge) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillHexagon(*base);
  // K = 0, L = 1, three fan faces (0, 1, 2), (0, 2, 3), (0, 3, 4): R = 4.
  QVSG_VSPLIT* split = MakeSplit(0, 0, 3, 0x000);
  split->getVertexDelta(1).dx = 0.5f;
  mesh->getSplits().append(split, 0);
  QVSG_PMESHITER iterator(mesh);
  ASSERT_EQ(iterator.getLevel(), 1);
  ASSERT_EQ(iterator.getTriangleCount(), 8);
  ASSERT_EQ(iterator.getWedgeCount(), 9);  // one new wedge, 8
  EXPECT_EQ(Vertices(iterator, 6), (Triple{7, 0, 1}));
  EXPECT_EQ(Wedges(iterator, 6), (Triple{8, 0, 1}));  // reuses W1 and W0
  EXPECT_EQ(Neighbours(iterator, 6), (Triple{5, 0, 7}));
  EXPECT_EQ(Vertices(iterator, 7), (Triple{7, 4, 0}));
  EXPECT_EQ(Wedges(iterator, 7), (Triple{8, 4, 0}));  // O5 = O2, reuses W3
  EXPECT_EQ(Neighbours(iterator, 7), (Triple{3, 6, 2}));
  // The fan: at K the faces had wedge 0 (W5, W1) and wedge 7 (W6).
  EXPECT_EQ(Wedges(iterator, 0), (Triple{8, 1, 2}));
  EXPECT_EQ(Wedges(iterator, 1), (Triple{8, 2, 3}));
  EXPECT_EQ(Wedges(iterator, 2), (Triple{8, 3, 4}));
  EXPECT_EQ(Vertices(iterator, 2), (Triple{7, 3, 4}));
  EXPECT_EQ(Neighbours(iterator, 0)[2], 6);  // across 7-1 now F1
  EXPECT_EQ(Neighbours(iterator, 2)[1], 7);  // across 7-4 now F2
  EXPECT_EQ(Neighbours(iterator, 5)[1], 6);  // face (0, 6, 1): across 0-1
  EXPECT_EQ(Neighbours(iterator, 3)[2], 7);  // face (0, 4, 5): across 0-4
  EXPECT_EQ(iterator.wedges.at(8)->vertex, 7);
  EXPECT_EQ(iterator.vertices.getData()[7].x, 0.5f);
  EXPECT_EQ(qvzep_test::CheckSurface(iterator, 8), "");
}

TEST(MeshIteratorTest, InnerSplitWithEveryBitAddsSixWedgesInOrder) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillHexagon(*base);
  QVSG_VSPLIT* split = MakeSplit(0, 0, 3, 0x3FF);
  for (int k = 0; k < 6; ++k) split->getWedgeDelta(k).refU = 0.1f * static_cast<float>(k + 1);
  mesh->getSplits().append(split, 0);
  QVSG_PMESHITER iterator(mesh);
  ASSERT_EQ(iterator.getLevel(), 1);
  ASSERT_EQ(iterator.getWedgeCount(), 14);
  // Allocation order O0, O3, O1, O4, O2, O5: wedges 8 to 13.
  EXPECT_EQ(Wedges(iterator, 6), (Triple{12, 10, 8}));   // F1 (O2, O1, O0)
  EXPECT_EQ(Wedges(iterator, 7), (Triple{13, 9, 11}));   // F2 (O5, O3, O4)
  // Slot k's wedge is the reference (wedge 0) plus delta k, at the slot's
  // vertex: slots 0 L, 1 K, 2 N, 3 R, 4 K, 5 N.
  const int32_t slotWedge[6] = {8, 10, 12, 9, 11, 13};
  const int32_t slotVertex[6] = {1, 0, 7, 4, 0, 7};
  for (int k = 0; k < 6; ++k) {
    const QVSG_WEDGE& w = *iterator.wedges.at(slotWedge[k]);
    EXPECT_FLOAT_EQ(w.refU, 0.1f * static_cast<float>(k + 1)) << k;
    EXPECT_EQ(w.nz, 0.0f) << k;
    EXPECT_EQ(w.vertex, slotVertex[k]) << k;
  }
  // Fan faces whose wedge at K is W1 take O2; face 2's own wedge 7 is used
  // by no surrounding face: it stays and moves to N.
  EXPECT_EQ(Wedges(iterator, 0)[0], 12);
  EXPECT_EQ(Wedges(iterator, 1)[0], 12);
  EXPECT_EQ(Wedges(iterator, 2)[0], 7);
  EXPECT_EQ(iterator.wedges.at(7)->vertex, 7);
  EXPECT_EQ(iterator.wedges.at(7)->nz, 70.0f);
}

TEST(MeshIteratorTest, WithoutSplitsTheIteratorIsTheBaseMesh) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillHexagon(*base);
  mesh->name = MakeTag("HEAD");
  QVSG_PMESHITER iterator(mesh);
  EXPECT_EQ(iterator.getType(), MakeTag("MSHT"));
  EXPECT_EQ(iterator.name, MakeTag("HEAD"));
  EXPECT_EQ(iterator.getLevel(), 0);
  EXPECT_EQ(iterator.getSplitCount(), 0);
  EXPECT_EQ(iterator.refine(), -1);
  ASSERT_EQ(iterator.getTriangleCount(), base->triangles.getNumTriangles());
  for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(Wedges(iterator, t), Wedges(*base, t));
  EXPECT_EQ(mesh->getRefCount(), 1);  // the iterator's reference
}

TEST(MeshIteratorTest, SplitsThatDoNotFitAreNotApplied) {
  struct Case {
    const char* what;
    int32_t face;
    int corner;
    int offset;
    uint16_t code;
  };
  const Case cases[] = {
      {"face beyond the mesh", 6, 0, 3, 0},
      {"corner 3", 0, 3, 3, 0},
      {"offset -2", 0, 0, -2, 0x005},
      {"fan longer than the faces to the border", 0, 0, 7, 0},
      {"a wing wedge of a missing face", 0, 0, 0, 0x000},
  };
  for (const Case& c : cases) {
    QVSG_SCENEGRAPH graph;
    QVSG_TRIANGLEMESH* base = nullptr;
    QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
    // The border fan for the last case (UL missing, code without 0x001),
    // else the hexagon with its six faces.
    if (c.offset == 0) {
      FillBorderFan(*base);
    } else {
      FillHexagon(*base);
      // Open the hexagon between faces 5 and 0, so that a long fan runs out.
      QVSG_TRIANGLE t;
      base->triangles.getTriangle(&t, 5);
      base->triangles.resize(5);
    }
    mesh->getSplits().append(MakeSplit(c.face, c.corner, c.offset, c.code), 0);
    mesh->getSplits().append(MakeSplit(0, 0, 0, 0x005), 0);  // would fit a border
    QVSG_PMESHITER iterator(mesh);
    EXPECT_EQ(iterator.getLevel(), 0) << c.what;
    EXPECT_EQ(iterator.getTriangleCount(), base->triangles.getNumTriangles()) << c.what;
    EXPECT_EQ(iterator.triangles.getNumTriangles(), base->triangles.getNumTriangles()) << c.what;
    EXPECT_EQ(iterator.vertices.getNumVertices(), base->vertices.getNumVertices()) << c.what;
    EXPECT_EQ(iterator.wedges.getNumWedges(), base->wedges.getNumWedges()) << c.what;
    EXPECT_EQ(iterator.refine(), -1) << c.what;
  }
}

TEST(MeshIteratorTest, SplitWithTooFewWedgeDeltasIsNotApplied) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  FillBorderFan(*base);
  QVSG_VSPLIT* split = MakeSplit(0, 0, 0, 0x005);
  split->setNumWedgeDeltas(1);
  mesh->getSplits().append(split, 0);
  QVSG_PMESHITER iterator(mesh);
  EXPECT_EQ(iterator.getLevel(), 0);
}

}  // namespace
