// The sower and the texture callback on a progressive head mesh: which
// wedges get cylinder coordinates, and which mesh is rasterised.
#include <gtest/gtest.h>

#include "finishing/texture_callback.h"
#include "finishing/texture_gbuffer.h"
#include "finishing/uv_sower.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

// Counts the samples it receives.
class CountingBuffer : public QV_GBUFFER2 {
 public:
  void Resize(uint32_t width, uint32_t height) override {
    width_ = width;
    height_ = height;
  }
  // Counts each call, so a texel written by two triangles adds two: `samples` measures rasterising
  // work, not covered texels.
  void WriteSample(int, int, const ZEPTRIANGLE&) override { ++samples; }
  void Finish() override {}
  int samples = 0;
};

// Builds ROOT > transform "henw" > shape "henw" > progressive mesh. GoogleTest makes a new fixture
// for each test, so wedges changed by the sower in one test don't reach another.
class ProgressiveHead : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* root = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
    graph.setRoot(root);
    auto* head = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph, "henw");
    root->addChild(head);
    QVSG_TRIANGLEMESH source;
    qvzep_test::MakeHeadMesh(source, 800);
    mesh = qvzep_test::BuildProgressiveMesh(graph, source, 50);
    // A fatal failure leaves SetUp before `mesh` is dereferenced, and GoogleTest then skips the
    // test body.
    ASSERT_NE(mesh, nullptr);
    mesh->name = qvzep_test::Name("henw");
    auto* shape = qvzep_test::AddNode<QVSG_SHAPE>(graph, "henw");
    shape->setGeometry(mesh);
    head->addLeaf(shape);
  }
  QVSG_SCENEGRAPH graph;
  QVSG_PROGMESH* mesh = nullptr;
};

TEST_F(ProgressiveHead, TheSowerProjectsTheCylinderMapAndKeepsTheWedgesAboveIt) {
  // Built before Traverse because the loop below needs the old coordinates; `after` reads the mesh
  // again once the sower has run.
  QVSG_PMESHITER before(mesh);
  QVUVSOW sower;
  sower.SetGroupMask(ZEP_TRAVERSECALLBACK::kHeadNew);
  sower.Traverse(graph);
  QVSG_PMESHITER after(mesh);
  // Fatal because the loop indexes both iterators with one counter bounded by `after`.
  ASSERT_EQ(before.wedges.getNumWedges(), after.wedges.getNumWedges());
  int projected = 0;
  for (int32_t i = 0; i < after.wedges.getNumWedges(); ++i) {
    const QVSG_WEDGE& a = *before.wedges.at(i);
    const QVSG_WEDGE& b = *after.wedges.at(i);
    // The old v selects the rule: below kCylinderTop both coordinates must stay exactly equal,
    // otherwise the new v must lie in 0.25 to 1.
    if (a.uv[0].v < QVUVSOW::kCylinderTop) {
      EXPECT_EQ(b.uv[0].u, a.uv[0].u);
      EXPECT_EQ(b.uv[0].v, a.uv[0].v);
    } else {
      ++projected;
      EXPECT_GE(b.uv[0].v, 0.25f);
      EXPECT_LE(b.uv[0].v, 1.0f);
    }
  }
  // Without this, a mesh with no wedge at or past kCylinderTop would pass with the projection
  // unchecked.
  EXPECT_GT(projected, 100);
}

TEST_F(ProgressiveHead, AMeshWithoutReservedMeshesIsRasterisedItself) {
  CountingBuffer buffer;
  buffer.Resize(64, 64);
  QVTEXTURECALLBACK callback;
  ASSERT_TRUE(callback.AddGBuffer(&buffer));
  callback.SetReservedMeshIndex(1);
  callback.SetGroupMask(ZEP_TRAVERSECALLBACK::kHeadNew);
  callback.Traverse(graph);
  // The buffer has 64 x 64 = 4096 texels, so the bound is about a quarter of that, overlaps
  // included.
  EXPECT_GT(buffer.samples, 1000);
  // Masked out, nothing is rasterised.
  CountingBuffer other;
  other.Resize(64, 64);
  QVTEXTURECALLBACK masked;
  masked.AddGBuffer(&other);
  masked.SetGroupMask(ZEP_TRAVERSECALLBACK::kLeftEye);
  masked.Traverse(graph);
  EXPECT_EQ(other.samples, 0);
}

TEST(TextureCallback, TheGBufferListHoldsThirtyBuffers) {
  QVTEXTURECALLBACK callback;
  CountingBuffer buffers[31];
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(callback.AddGBuffer(&buffers[i]));
  // Index 30 is the 31st buffer; neither refused call may change the count checked below.
  EXPECT_FALSE(callback.AddGBuffer(&buffers[30]));
  EXPECT_FALSE(callback.AddGBuffer(nullptr));
  EXPECT_EQ(callback.GBufferCount(), 30);
}

}  // namespace
