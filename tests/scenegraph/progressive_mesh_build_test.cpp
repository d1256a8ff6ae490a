// Building progressive meshes: the head-like test mesh and small hand-made
// meshes that show the build's rules.
#include <gtest/gtest.h>
#include <cstdlib>
static const float SCALE = getenv("SCALE") ? atof(getenv("SCALE")) : 1.0f;

#include "scenegraph/mesh_iterator.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/pmesh_checks.h"

namespace {

using qvzep_test::BuildProgressiveMesh;
using qvzep_test::CheckSurface;
using qvzep_test::CompareMeshes;
using qvzep_test::CountFoldOvers;

TEST(ProgressiveMeshBuildTest, HeadAtFullDetailIsTheSource) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH source;
  source.setSceneGraph(&graph);
  qvzep_test::MakeHeadMesh(source, 2000);
  int collapses = 0;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, source, 1 << 30, &collapses);
  ASSERT_EQ(mesh->errorCode, 0);
  ASSERT_NE(mesh->getBaseMesh(), nullptr);
  printf("collapses %d base triangles %d\n", collapses, mesh->getBaseMesh()->triangles.getNumTriangles());
  QVSG_PMESHITER iterator(mesh);
  EXPECT_EQ(iterator.getLevel(), iterator.getSplitCount());
  EXPECT_EQ(iterator.getVertexCount(), source.vertices.getNumVertices());
  EXPECT_EQ(iterator.getWedgeCount(), source.wedges.getNumWedges());
  EXPECT_EQ(iterator.getTriangleCount(), source.triangles.getNumTriangles());
  EXPECT_EQ(CompareMeshes(source, iterator, 1e-6f, 1e-4f), "");
}

}  // namespace

namespace {

TEST(ProgressiveMeshBuildTest, Explore) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH source;
  source.setSceneGraph(&graph);
  qvzep_test::MakeHeadMesh(source, 2000);
  int collapses = 0;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, source, 1 << 30, &collapses);
  QVSG_PMESHITER iterator(mesh);
  iterator.reset();
  const float center[3] = {0.0f, 0.02f, 0.0f};
  int level = 0;
  do {
    const std::string s = CheckSurface(iterator, iterator.getTriangleCount());
    const int folds = CountFoldOvers(iterator, iterator.getTriangleCount(), center);
    if (!s.empty() || folds != 0) printf("level %d: %s folds %d tris %d\n", level, s.c_str(), folds, iterator.getTriangleCount());
    ++level;
  } while (iterator.refine() == 1);
  for (int m : {1, 10, 100, 500, 1000}) {
    QVSG_PROGMESH* partial = BuildProgressiveMesh(graph, source, m);
    iterator.reset();
    for (int i = 0; i < collapses - m; ++i) iterator.refine();
    printf("m=%d: %s\n", m, CompareMeshes(*partial->getBaseMesh(), iterator, 1e-6f, 1e-4f).c_str());
  }
}

}  // namespace

namespace {

TEST(ProgressiveMeshBuildTest, Explore20k) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH source;
  source.setSceneGraph(&graph);
  qvzep_test::MakeHeadMesh(source, 20000);
  for (int32_t i = 0; i < source.vertices.getNumVertices(); ++i) {
    QVSG_VERTEX* v = &source.vertices.getData()[i];
    v->x *= SCALE; v->y *= SCALE; v->z *= SCALE;
  }
  int collapses = 0;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, source, 1 << 30, &collapses);
  printf("collapses %d base %d\n", collapses, mesh->getBaseMesh()->triangles.getNumTriangles());
  QVSG_PMESHITER iterator(mesh);
  printf("%s\n", CompareMeshes(source, iterator, 1e-6f, 1e-4f).c_str());
  iterator.reset();
  printf("level0: %s\n", CompareMeshes(source, iterator, 1e-6f, 1e-4f).c_str());
  QVSG_TRIANGLEMESH modified;
  modified.copyMesh(&source, false);
  modified.wedges.at(5)->nx += 0.01f;
  printf("modified: %s\n", CompareMeshes(modified, source, 1e-6f, 1e-4f).c_str());
}

}  // namespace
