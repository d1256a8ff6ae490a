// The head-like test mesh (about 20,000 triangles, in model units) built
// into a progressive mesh: the iterator rebuilds it exactly, every level is
// an oriented surface without fold-overs, the build is deterministic, and
// the result travels through a head file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_file_bytes.h"
#include "support/head_mesh_fixture.h"
#include "support/head_scene_fixture.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::BuildProgressiveMesh;
using qvzep_test::CheckNeighbours;
using qvzep_test::CheckSurface;
using qvzep_test::CompareMeshes;
using qvzep_test::CountFoldOvers;

// The fixture's head is about 0.2 units tall; the head models of the
// pipeline are in units a hundred times smaller (ears about 20 apart), the
// scale the build's cost buckets are made for.
constexpr float kModelScale = 100.0f;
// The head is star-shaped about this point (in model units).
const float kCenter[3] = {0.0f, 0.02f * kModelScale, 0.0f};

void ScaleToModelUnits(QVSG_TRIANGLEMESH& mesh) {
  for (int32_t i = 0; i < mesh.vertices.getNumVertices(); ++i) {
    QVSG_VERTEX& v = mesh.vertices.getData()[i];
    v.x *= kModelScale;
    v.y *= kModelScale;
    v.z *= kModelScale;
  }
}

class ProgressiveHeadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    graph = new QVSG_SCENEGRAPH;
    source = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(*graph, "HEAD");
    qvzep_test::MakeHeadMesh(*source, 20000);
    ScaleToModelUnits(*source);
    mesh = BuildProgressiveMesh(*graph, *source, 1 << 30, &collapses);
  }
  static void TearDownTestSuite() {
    delete graph;
    graph = nullptr;
  }

  static QVSG_SCENEGRAPH* graph;
  static QVSG_TRIANGLEMESH* source;
  static QVSG_PROGMESH* mesh;
  static int collapses;
};

QVSG_SCENEGRAPH* ProgressiveHeadTest::graph = nullptr;
QVSG_TRIANGLEMESH* ProgressiveHeadTest::source = nullptr;
QVSG_PROGMESH* ProgressiveHeadTest::mesh = nullptr;
int ProgressiveHeadTest::collapses = 0;

TEST_F(ProgressiveHeadTest, FullDetailIsTheSource) {
  ASSERT_EQ(mesh->errorCode, 0);
  ASSERT_NE(mesh->getBaseMesh(), nullptr);
  EXPECT_GT(source->triangles.getNumTriangles(), 19000);
  EXPECT_GT(collapses, 9000);
  EXPECT_LT(mesh->getBaseMesh()->triangles.getNumTriangles(), 100);
  EXPECT_EQ(mesh->getBaseMesh()->boneIds.count, source->boneIds.count);
  EXPECT_EQ(mesh->getBaseMesh()->hasBones, 1);
  EXPECT_EQ(mesh->getBaseMesh()->uvLayers, 1);
  QVSG_PMESHITER iterator(mesh);
  EXPECT_EQ(iterator.getLevel(), collapses);
  EXPECT_EQ(iterator.getVertexCount(), source->vertices.getNumVertices());
  EXPECT_EQ(iterator.getWedgeCount(), source->wedges.getNumWedges());
  EXPECT_EQ(iterator.getTriangleCount(), source->triangles.getNumTriangles());
  EXPECT_EQ(mesh->numVertices, iterator.getVertexCount());
  EXPECT_EQ(mesh->numWedges, iterator.getWedgeCount());
  EXPECT_EQ(mesh->numTriangles, iterator.getTriangleCount());
  EXPECT_EQ(CompareMeshes(*source, iterator, 1e-4f, 1e-5f), "");
}

TEST_F(ProgressiveHeadTest, EveryLevelIsAnOrientedSurfaceWithoutFoldOvers) {
  // The base level and every 500th level in full; at the others the
  // triangles the last split made or changed, all of which hold its kept
  // or its new vertex.
  QVSG_PMESHITER iterator(mesh);
  iterator.reset();
  do {
    const int32_t level = iterator.getLevel();
    const int32_t n = iterator.getTriangleCount();
    if (level % 500 == 0 || level == collapses) {
      ASSERT_EQ(CheckSurface(iterator, n), "") << "level " << level;
      ASSERT_EQ(CheckNeighbours(iterator, n), "") << "level " << level;
      ASSERT_EQ(CountFoldOvers(iterator, n, kCenter), 0) << "level " << level;
    } else {
      const QVSG_SPLITINFO* last = iterator.getSplitInfo(level - 1);
      const std::vector<int32_t> changed =
          qvzep_test::TrianglesAround(iterator, n, {last->keptVertex, last->newVertex});
      ASSERT_EQ(CheckNeighbours(iterator, n, &changed), "") << "level " << level;
      ASSERT_EQ(CountFoldOvers(iterator, n, kCenter, &changed), 0) << "level " << level;
    }
  } while (iterator.refine() == 1);
  EXPECT_EQ(iterator.getLevel(), collapses);
}

TEST_F(ProgressiveHeadTest, ResetAndRefineGiveTheConstructedMesh) {
  QVSG_PMESHITER constructed(mesh);
  QVSG_PMESHITER walked(mesh);
  walked.reset();
  int32_t steps = 0;
  while (walked.refine() == 1) ++steps;
  EXPECT_EQ(steps, collapses);
  ASSERT_EQ(walked.getTriangleCount(), constructed.getTriangleCount());
  for (int32_t t = 0; t < walked.getTriangleCount(); ++t) {
    const QVSG_TRIANGLE& a = constructed.triangles.getData()[t];
    const QVSG_TRIANGLE& b = walked.triangles.getData()[t];
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(a.wedges[c], b.wedges[c]) << t;
      ASSERT_EQ(a.vertices[c], b.vertices[c]) << t;
      ASSERT_EQ(a.neighbours[c], b.neighbours[c]) << t;
    }
  }
  for (int32_t v = 0; v < walked.getVertexCount(); ++v) {
    ASSERT_EQ(std::memcmp(&walked.vertices.getData()[v], &constructed.vertices.getData()[v],
                          sizeof(QVSG_VERTEX)),
              0)
        << v;
  }
  for (int32_t w = 0; w < walked.getWedgeCount(); ++w) {
    ASSERT_EQ(std::memcmp(walked.wedges.at(w), constructed.wedges.at(w), sizeof(QVSG_WEDGE)), 0) << w;
  }
}

TEST_F(ProgressiveHeadTest, EachLevelIsTheMeshOfAShorterBuild) {
  // After k splits the iterator shows what the build had before its last k
  // collapses: the base mesh of a build stopped there.
  QVSG_PMESHITER iterator(mesh);
  for (int limit : {1, 700}) {
    QVSG_PROGMESH* shorter = BuildProgressiveMesh(*graph, *source, limit);
    ASSERT_EQ(shorter->getSplits().getCount(), limit);
    iterator.reset();
    for (int i = 0; i < collapses - limit; ++i) ASSERT_EQ(iterator.refine(), 1);
    EXPECT_EQ(CompareMeshes(*shorter->getBaseMesh(), iterator, 1e-4f, 1e-5f), "") << limit;
  }
}

TEST_F(ProgressiveHeadTest, BuildingTwiceGivesIdenticalSplitLists) {
  int again = 0;
  QVSG_PROGMESH* second = BuildProgressiveMesh(*graph, *source, 1 << 30, &again);
  EXPECT_EQ(again, collapses);
  EXPECT_TRUE(qvzep_test::SplitListNumbers(*second) == qvzep_test::SplitListNumbers(*mesh));
}

TEST_F(ProgressiveHeadTest, TravelsThroughAHeadFile) {
  // The head scene of the head-file tests, its shape showing a copy of the
  // progressive head whose base mesh holds a second progressive mesh and a
  // curve.
  QVSG_SCENEGRAPH scene;
  qvzep_test::BuildHeadScene(scene, 200);
  auto* shape = static_cast<QVSG_SHAPE*>(scene.getNodePool().findNode(MakeTag("SHPE"), MakeTag("HEAD")));
  ASSERT_NE(shape, nullptr);
  QVSG_PROGMESH* copy = qvzep_test::AddNode<QVSG_PROGMESH>(scene);
  copy->copyForeignNode(mesh);
  copy->name = MakeTag("PHED");
  shape->setGeometry(copy);
  copy->createReservedData();
  QVSG_PMESH_RESERVED* reserved = copy->getReservedData();
  ASSERT_NE(reserved, nullptr);
  QVSG_TRIANGLEMESH* small = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(scene, "SMAL");
  qvzep_test::MakeHeadMesh(*small, 200);
  QVSG_PROGMESH* held = BuildProgressiveMesh(scene, *small, 1 << 30);
  QVSG_PROGMESH* heldCopy = new QVSG_PROGMESH;
  heldCopy->setSceneGraph(&scene);
  heldCopy->copyForeignNode(held);
  reserved->setNumMeshes(1);
  reserved->setMesh(0, heldCopy);
  reserved->setNumCurves(1);
  reserved->getCurve(0)->firstCount = 1234;
  // (Writing purges what nothing references: the small mesh and the mesh
  // built from it, whose copy the reserved data holds.)
  const int32_t heldSplits = held->getSplits().getCount();
  const int32_t heldTriangles = small->triangles.getNumTriangles();
  scene.getNodePool().sortForWriting(scene.getRoot());

  int code = -1;
  const std::vector<uint8_t> file = qvzep_test::WriteHeadFile(scene, true, &code);
  ASSERT_EQ(code, 0);
  QVSG_SCENEGRAPH read;
  ASSERT_EQ(qvzep_test::ReadHeadFile(read, file), 0);
  EXPECT_EQ(qvzep_test::DescribeScene(read), qvzep_test::DescribeScene(scene));
  auto* back = static_cast<QVSG_PROGMESH*>(read.getNodePool().findNode(MakeTag("PROG"), MakeTag("PHED")));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<QVSG_SHAPE*>(read.getNodePool().findNode(MakeTag("SHPE"), MakeTag("HEAD")))
                ->getGeometry(),
            back);
  EXPECT_EQ(back->numVertices, mesh->numVertices);
  EXPECT_EQ(back->numWedges, mesh->numWedges);
  EXPECT_EQ(back->numTriangles, mesh->numTriangles);

  // The same mesh at every level: the same numbering, positions within the
  // 16-bit quantisation of the compact records.
  QVSG_PMESHITER original(mesh);
  QVSG_PMESHITER travelled(back);
  ASSERT_EQ(travelled.getLevel(), collapses);
  original.reset();
  travelled.reset();
  float worst = 0.0f;
  do {
    ASSERT_EQ(travelled.getTriangleCount(), original.getTriangleCount());
    if (original.getLevel() % 1000 != 0 && original.getLevel() != collapses) continue;
    for (int32_t t = 0; t < original.getTriangleCount(); ++t) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(travelled.triangles.getData()[t].wedges[c], original.triangles.getData()[t].wedges[c]);
      }
    }
    for (int32_t v = 0; v < original.getVertexCount(); ++v) {
      const QVSG_VERTEX& a = original.vertices.getData()[v];
      const QVSG_VERTEX& b = travelled.vertices.getData()[v];
      worst = std::max({worst, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
    }
  } while (original.refine() == 1 && travelled.refine() == 1);
  EXPECT_EQ(travelled.getLevel(), collapses);
  EXPECT_LT(worst, 0.01f);  // the head is about 20 units tall
  EXPECT_EQ(CheckSurface(travelled, travelled.getTriangleCount()), "");

  QVSG_PMESH_RESERVED* reservedBack = back->getReservedData();
  ASSERT_NE(reservedBack, nullptr);
  ASSERT_EQ(reservedBack->getNumMeshes(), 1);
  ASSERT_NE(reservedBack->getMesh(0), nullptr);
  EXPECT_EQ(reservedBack->getMesh(0)->getBaseMesh()->heldByReservedData, 1);
  EXPECT_EQ(reservedBack->getMesh(0)->getSplits().getCount(), heldSplits);
  EXPECT_EQ(reservedBack->getCurve(0)->getFirstCount(), 1234);
  QVSG_PMESHITER heldIterator(reservedBack->getMesh(0));
  EXPECT_EQ(heldIterator.getTriangleCount(), heldTriangles);
}

}  // namespace
