/*
 * Builds a small scene graph, runs PlaceHairOnSkull on it, and compares the tree and the world
 * positions of the mesh vertices before and after. HairScene supplies the graph and the shared
 * check ExpectPlacedKeepingVertices, which walks the graph with a VertexWorldCallback on both
 * sides of the call. The refusal cases take a fresh scene, break one condition, and expect false
 * with the hair's holder and height unchanged. The last test swaps the process-wide allocator
 * hooks, so it has to put them back before it judges the result.
 */
#include "finishing/hair_placement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "finishing/zep_traverse_callback.h"
#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "scene_building.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/job_reset.h"

namespace {

using namespace finishing_test;
using qvzep_test::AddNode;

// The world positions of every mesh vertex, in walk order.
class VertexWorldCallback : public ZEP_TRAVERSECALLBACK {
 public:
  void OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh, QVSG_SHAPE*) override {
    for (int32_t i = 0; i < mesh->vertices.getNumVertices(); ++i) {
      QVSG_VERTEX v;
      mesh->vertices.getVertex(&v, i);
      // Positions are only ever appended, so a callback object that is walked twice would hold
      // both walks; HairVertices therefore makes a new one for each measurement.
      positions.push_back(Apply(world, {v.x, v.y, v.z}));
    }
  }
  std::vector<QVSG_VECTOR3> positions;
};

// ROOT > "grt " (turned, scale 1.25) > "hgrp" (turned, scale 0.75) with a
// mesh and the child "hgr1" with another mesh; ROOT > "HEAD" (turned,
// scale 1.1) > "SKBA" (turned about another axis). The group "OTHR" under
// ROOT is empty.
struct HairScene {
  HairScene() {
    root = AddGroup(graph, "ROOT", nullptr);
    Place(root, {0.0f, 1.0f, 0.0f}, 10.0f, {0.0f, 1.0f, 0.0f});
    graft = AddGroup(graph, "grt", root);
    Place(graft, {2.0f, 0.0f, -1.0f}, 35.0f, {1.0f, 0.0f, 1.0f}, {1.25f, 1.25f, 1.25f});
    hair = AddGroup(graph, "hgrp", graft);
    // The hair's world scale is 1.25 * 0.75 = 0.9375. Under the head's 1.1 it needs a local scale
    // of about 0.852 to keep its size, so merely changing the parent would visibly move the
    // vertices.
    Place(hair, {0.0f, 3.0f, 0.5f}, -50.0f, {0.0f, 1.0f, 0.2f}, {0.75f, 0.75f, 0.75f});
    auto* strands = AddGroup(graph, "hgr1", hair);
    Place(strands, {0.25f, 0.0f, 0.0f}, 15.0f, {1.0f, 0.0f, 0.0f});
    hair->addLeaf(MeshShape(2.0f));
    strands->addLeaf(MeshShape(-1.0f));
    head = AddGroup(graph, "HEAD", root);
    Place(head, {0.0f, 5.0f, 0.0f}, 25.0f, {0.0f, 0.0f, 1.0f}, {1.1f, 1.1f, 1.1f});
    skull = AddGroup(graph, "SKBA", head);
    Place(skull, {0.0f, 1.5f, 0.3f}, 60.0f, {1.0f, 1.0f, 1.0f});
    other = AddGroup(graph, "OTHR", root);
  }

  // The offset makes the two meshes differ: 2 gives a first corner of (2, 0, 1), -1 gives (-1, 0,
  // 1). Vertices that are swapped between the meshes therefore fail the distance check.
  QVSG_SHAPE* MeshShape(float offset) {
    auto* mesh = AddNode<QVSG_TRIANGLEMESH>(graph, "mesh");
    mesh->vertices.resize(3);
    const float corners[3][3] = {{offset, 0.0f, 1.0f}, {1.0f, offset, -2.0f}, {0.5f, 3.0f, offset}};
    for (int i = 0; i < 3; ++i) {
      QVSG_VERTEX v;
      v.x = corners[i][0], v.y = corners[i][1], v.z = corners[i][2];
      mesh->vertices.setVertex(i, v);
    }
    auto* shape = AddNode<QVSG_SHAPE>(graph, "shp");
    shape->setGeometry(mesh);
    return shape;
  }

  std::vector<QVSG_VECTOR3> HairVertices() {
    VertexWorldCallback callback;
    callback.Traverse(graph);
    return callback.positions;
  }

  // How many groups of the pool list the group as a child.
  int CountParents(const QVSG_GROUPINGTRANSFORM* group) const {
    // Scans the node pool instead of walking down from the root, so a group that is cut off from
    // the root still counts as a holder. A group that lists the child twice counts twice.
    int parents = 0;
    const QVSG_NODEPOOL& pool = graph.getNodePool();
    for (int32_t i = 0; i < pool.getCount(); ++i) {
      const QVSG_NODE* node = pool.getNode(i);
      if (node == nullptr || node->getType() != QVSG_GROUPINGTRANSFORM::kTag) continue;
      const auto* g = static_cast<const QVSG_GROUPINGTRANSFORM*>(node);
      for (int32_t c = 0; c < g->getNumChildren(); ++c) parents += g->getChild(c) == group;
    }
    return parents;
  }

  void ExpectPlacedKeepingVertices() {
    const std::vector<QVSG_VECTOR3> before = HairVertices();
    // Two meshes of three vertices each. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(before.size(), 6u);
    EXPECT_TRUE(PlaceHairOnSkull(graph));
    const std::vector<QVSG_VECTOR3> after = HairVertices();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_LT(Distance(after[i], before[i]), 2e-4f) << "vertex " << i;
    }
    EXPECT_EQ(hair->getParent(), skull);
    EXPECT_EQ(CountParents(hair), 1);
    // A reference left over from the old holder would show here as a higher count.
    EXPECT_EQ(hair->getRefCount(), 1);
  }

  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = nullptr;
  QVSG_GROUPINGTRANSFORM* graft = nullptr;
  QVSG_GROUPINGTRANSFORM* hair = nullptr;
  QVSG_GROUPINGTRANSFORM* head = nullptr;
  QVSG_GROUPINGTRANSFORM* skull = nullptr;
  QVSG_GROUPINGTRANSFORM* other = nullptr;
};

TEST(HairPlacementTest, HairMovesToTheSkullKeepingItsWorldPlacement) {
  HairScene scene;
  scene.ExpectPlacedKeepingVertices();
  EXPECT_EQ(scene.graft->getNumChildren(), 0);
  // Already under the skull: nothing more happens.
  EXPECT_FALSE(PlaceHairOnSkull(scene.graph));
  EXPECT_EQ(scene.CountParents(scene.hair), 1);
}

TEST(HairPlacementTest, HairLeavesTheGroupThatActuallyHoldsIt) {
  HairScene scene;
  // The graft keeps its name but no longer holds the hair, so the hair has to be detached through
  // its real parent. The reference positions are taken after this change.
  scene.graft->removeChild(scene.hair);
  scene.other->addChild(scene.hair);
  scene.ExpectPlacedKeepingVertices();
  EXPECT_EQ(scene.other->getNumChildren(), 0);
}

TEST(HairPlacementTest, NothingChangesWithoutAUsablePlacement) {
  const struct {
    const char* what;
    void (*breakScene)(HairScene&);
  } cases[] = {
      {"no hair", [](HairScene& s) { s.hair->name = qvzep_test::Name("hgrx"); }},
      {"no graft", [](HairScene& s) { s.graft->name = qvzep_test::Name("grtx"); }},
      {"no skull", [](HairScene& s) { s.skull->name = qvzep_test::Name("SKBX"); }},
      {"skull unreachable", [](HairScene& s) { s.root->removeChild(s.head); }},
      {"skull inside the hair",
       [](HairScene& s) {
         // The skull now hangs below the hair, so placing the hair under it would close a cycle.
         s.head->removeChild(s.skull);
         s.hair->addChild(s.skull);
       }},
  };
  for (const auto& c : cases) {
    HairScene scene;
    c.breakScene(scene);
    // Read after the scene is broken, so the comparison covers only what the call itself does.
    QVSG_GROUPINGTRANSFORM* holder = scene.hair->getParent();
    const float y = scene.hair->getTransformation()->getTranslation()->y;
    EXPECT_FALSE(PlaceHairOnSkull(scene.graph)) << c.what;
    EXPECT_EQ(scene.hair->getParent(), holder) << c.what;
    EXPECT_EQ(scene.hair->getTransformation()->getTranslation()->y, y) << c.what;
  }
}


// Refuses the pool's arena (so every request reaches the hook) and every
// request for a table of 128 pointers: a skull holding 64 children cannot
// grow its child table for one more.
void* RefuseGrownChildTables(size_t size) {
  // With 8-byte pointers this refuses requests of exactly 1024 bytes, whatever they are for. The
  // test relies on the child table doubling from 64 to 128 entries.
  if (size == 128 * sizeof(void*) || size >= 1000000) return nullptr;
  return std::malloc(size);
}
// Both hook pairs end in malloc and free, so a block obtained under one pair can be released under
// the other.
void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* pointer) { std::free(pointer); }

TEST(HairPlacementTest, ASkullThatCannotTakeTheHairIsNotReportedAsPlaced) {
  HairScene scene;
  for (int i = 0; i < 64; ++i) AddGroup(scene.graph, "KID", scene.skull);
  ASSERT_EQ(scene.skull->getNumChildren(), 64);
  // Stays -1 if nothing is thrown, which tells a quiet return of false apart from the expected
  // memory error.
  int code = -1;
  bool placed = false;
  SetAllocatorHooks(&RefuseGrownChildTables, &RuntimeFree);
  try {
    placed = PlaceHairOnSkull(scene.graph);
  } catch (CoreException e) {
    code = e;
  }
  // Restored before the expectations and before the scene is destroyed, so neither they nor later
  // tests run with the refusing hook.
  SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree);
  ClearAllocationFailure();
  qvzep_test::ResetJobState();
  EXPECT_EQ(scene.skull->getNumChildren(), 64);
  EXPECT_FALSE(placed);
  EXPECT_EQ(code, ZEP_ERR_NO_MEMORY);
}

}  // namespace
