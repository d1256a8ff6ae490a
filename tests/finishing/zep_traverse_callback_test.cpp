/*
 * Pins down which hooks the traversal calls, in what order, and with which group flags and world
 * matrix. A recording callback writes each hook as one token into a string, so a single comparison
 * covers order, names and flags. The walk handles child groups before a group's own leaves, and
 * for a shape it reports texture, material, appearance, mesh and then the shape itself. The group
 * mask leaves out named classes of groups, while groups without a class are walked under every
 * tested mask. Job state is shared by the whole process, so the tests reset it before and after
 * use.
 */
#include "finishing/zep_traverse_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene_building.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/job_reset.h"

namespace {

using namespace finishing_test;
using qvzep_test::AddNode;

// Records every hook as "hook:leaf/flags" and the world translation seen by
// the feature-point hook.
class TraceCallback : public ZEP_TRAVERSECALLBACK {
 public:
  void OnShape(const QVSG_MATRIX4X4&, QVSG_SHAPE* shape) override { Note("shape", shape->name); }
  void OnAppearance(const QVSG_MATRIX4X4&, QVSG_APPEARANCE* appearance) override {
    Note("app", appearance->name);
  }
  // The mesh hooks note the shape's name, not the mesh's, so the trace shows that the owner was
  // passed along. The material and texture hooks do the same with the appearance.
  void OnTriangleMesh(const QVSG_MATRIX4X4&, QVSG_TRIANGLEMESH*, QVSG_SHAPE* shape) override {
    Note("tri", shape->name);
  }
  void OnProgressiveMesh(const QVSG_MATRIX4X4&, QVSG_PROGMESH*, QVSG_SHAPE* shape) override {
    Note("prog", shape->name);
  }
  void OnFeaturePoints(const QVSG_MATRIX4X4& world, QVSG_FPCOORDS* points,
                       QVSG_GROUPINGTRANSFORM* group) override {
    Note("fp", points->name);
    // std::to_string prints six decimals; the translations in this scene are small whole numbers,
    // so comparing text is exact.
    worlds.push_back(NameText(group->name) + " " + std::to_string(world.e[3]) + " " +
                     std::to_string(world.e[7]) + " " + std::to_string(world.e[11]));
  }
  void OnMaterial(const QVSG_MATRIX4X4&, QVSG_MATERIAL*, QVSG_APPEARANCE* appearance) override {
    Note("mat", appearance->name);
  }
  void OnPixelTexture(const QVSG_MATRIX4X4&, QVSG_PIXELTEXTURE*,
                      QVSG_APPEARANCE* appearance) override {
    Note("tex", appearance->name);
  }
  // Gives the tests a view of the inherited stack, to check that pushes and pops balance.
  int StackDepth() const { return matrixStack.getDepth(); }

  std::string trace;
  std::vector<std::string> worlds;

 private:
  // Reads groupFlags at the moment of the hook, so the token shows the flags in force for that
  // leaf and not those left after the walk.
  void Note(const char* hook, uint32_t name) {
    if (!trace.empty()) trace += ' ';
    trace += std::string(hook) + ":" + NameText(name) + "/" + std::to_string(groupFlags);
  }
};

// ROOT (at x 1) holds the shape "rs" (triangle mesh; appearance "rs" with a
// pixel texture and a material) and the child groups:
//   "hgr1" (at y 2, scale 2) with the set "h1" and the child "GRPA" (at z 3)
//   with the set "h1a"; "hgrh" with the set "hh"; "eblw" with the set "eb"
//   and the child "etlw" with the set "et"; "SGEO" with the shape "sg"
//   (progressive mesh, no appearance); a group without name with the shape
//   "ng" (geometry of no mesh type; appearance "ng" with a texture that is
//   not a pixel texture, and a material).
class TraverseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvzep_test::ResetJobState();
    auto* root = AddGroup(graph, "ROOT", nullptr);
    Place(root, {1.0f, 0.0f, 0.0f});
    auto* hair = AddGroup(graph, "hgr1", root);
    Place(hair, {0.0f, 2.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f});
    auto* inner = AddGroup(graph, "GRPA", hair);
    Place(inner, {0.0f, 0.0f, 3.0f});
    auto* helper = AddGroup(graph, "hgrh", root);
    auto* lashes = AddGroup(graph, "eblw", root);
    auto* innerLashes = AddGroup(graph, "etlw", lashes);
    auto* glasses = AddGroup(graph, "SGEO", root);
    auto* unnamed = AddGroup(graph, "x", root);
    // AddGroup needs a name, so it is cleared afterwards. Name 0 belongs to no class, which keeps
    // this group in the walk even with mask 0.
    unnamed->name = 0;
    inner->addLeaf(Points("h1a"));
    hair->addLeaf(Points("h1"));
    helper->addLeaf(Points("hh"));
    lashes->addLeaf(Points("eb"));
    innerLashes->addLeaf(Points("et"));

    auto* glassesShape = AddNode<QVSG_SHAPE>(graph, "sg");
    glassesShape->setGeometry(AddNode<QVSG_PROGMESH>(graph, "sgm"));
    glasses->addLeaf(glassesShape);

    auto* oddShape = AddNode<QVSG_SHAPE>(graph, "ng");
    // A material node stands in for the geometry, and below for the texture, to reach the branches
    // where the node's type matches no mesh or pixel texture hook.
    oddShape->setGeometry(AddNode<QVSG_MATERIAL>(graph, "ngg"));
    auto* oddLook = AddNode<QVSG_APPEARANCE>(graph, "ng");
    oddLook->setTexture(AddNode<QVSG_MATERIAL>(graph, "ngt"));
    oddLook->setMaterial(AddNode<QVSG_MATERIAL>(graph, "ngm"));
    oddShape->setAppearance(oddLook);
    unnamed->addLeaf(oddShape);

    auto* rootShape = AddNode<QVSG_SHAPE>(graph, "rs");
    rootShape->setGeometry(AddNode<QVSG_TRIANGLEMESH>(graph, "rsm"));
    auto* rootLook = AddNode<QVSG_APPEARANCE>(graph, "rs");
    rootLook->setTexture(AddNode<QVSG_PIXELTEXTURE>(graph, "rst"));
    rootLook->setMaterial(AddNode<QVSG_MATERIAL>(graph, "rsm"));
    rootShape->setAppearance(rootLook);
    root->addLeaf(rootShape);
  }
  // Clears a pending interrupt, which would otherwise stop the traversal in the next test.
  void TearDown() override { qvzep_test::ResetJobState(); }

  QVSG_FPCOORDS* Points(const char* name) { return AddNode<QVSG_FPCOORDS>(graph, name); }

  QVSG_SCENEGRAPH graph;
};

struct MaskCase {
  int mask;
  const char* trace;
};

TEST_F(TraverseTest, HookOrderAndFlagsFollowTheGroupMask) {
  // The shapes "ng" and "rs" hang on groups without a class, so these tokens end the trace under
  // every mask. "ng" has no texture or mesh token, but its material is still reported.
  const std::string others =
      "mat:ng/0 app:ng/0 shape:ng/0 tex:rs/0 mat:rs/0 app:rs/0 tri:rs/0 shape:rs/0";
  // Flags are inherited: GRPA has no class and shows the 2 of hgr1. eblw and etlw share bit 8, and
  // leaving etlw clears it, so "eb", visited after the child, shows 0. Mask 0x100 admits hgr1 as
  // well as hgrh, whereas mask 0x2 admits only hgr1.
  const MaskCase cases[] = {
      {ZEP_TRAVERSECALLBACK::kAllGroups,
       "fp:h1a/2 fp:h1/2 fp:hh/256 fp:et/8 fp:eb/0 prog:sg/128 shape:sg/128"},
      {0, ""},
      {0x100, "fp:h1a/2 fp:h1/2 fp:hh/256"},
      {0x2, "fp:h1a/2 fp:h1/2"},
      {0x8 | 0x80, "fp:et/8 fp:eb/0 prog:sg/128 shape:sg/128"},
  };
  for (const MaskCase& c : cases) {
    TraceCallback callback;
    callback.SetGroupMask(c.mask);
    callback.Traverse(graph);
    // The separating space is added only when the case has tokens of its own; with mask 0 the
    // trace starts directly with the common part.
    const std::string expected = std::string(c.trace) + (*c.trace != '\0' ? " " : "") + others;
    EXPECT_EQ(callback.trace, expected) << "mask " << c.mask;
    EXPECT_EQ(callback.GetGroupFlags(), 0) << "mask " << c.mask;
    EXPECT_EQ(callback.StackDepth(), 0) << "mask " << c.mask;
  }
}

TEST_F(TraverseTest, HooksReceiveTheWorldMatrixOfTheHoldingGroup) {
  TraceCallback callback;
  // 511 is 0x1FF, the nine class bits 1 to 0x100 together, so the default mask leaves out no
  // class.
  EXPECT_EQ(callback.GetGroupMask(), 511);
  callback.Traverse(graph);
  // GRPA: T(1,0,0) * [T(0,2,0) S(2)] * T(0,0,3) moves the origin to (1, 2, 6).
  const std::vector<std::string> expected = {
      "GRPA 1.000000 2.000000 6.000000", "hgr1 1.000000 2.000000 0.000000",
      "hgrh 1.000000 0.000000 0.000000", "etlw 1.000000 0.000000 0.000000",
      "eblw 1.000000 0.000000 0.000000"};
  EXPECT_EQ(callback.worlds, expected);
}

TEST_F(TraverseTest, NamedGroupClasses) {
  // The four names with bit 8 form one class, as do thtw and thbw. Matching is case-sensitive:
  // HGR1 and sgeo yield 0.
  const std::pair<const char*, int> names[] = {
      {"henw", 1},  {"hgr1", 2},    {"hgr2", 4},    {"eblw", 8},  {"etlw", 8},
      {"ebrw", 8},  {"etrw", 8},    {"thtw", 0x10}, {"thbw", 0x10}, {"eylw", 0x20},
      {"eyrw", 0x40}, {"SGEO", 0x80}, {"hgrh", 0x100}, {"HGR1", 0},  {"sgeo", 0}};
  for (const auto& [name, flag] : names) {
    EXPECT_EQ(ZEP_TRAVERSECALLBACK::GroupClassOf(qvzep_test::Name(name)), flag) << name;
  }
  EXPECT_EQ(ZEP_TRAVERSECALLBACK::GroupClassOf(0), 0);
}

// A global, because the progress callback is a plain function pointer and cannot carry state. The
// test sets it to zero before use.
int ticks = 0;
int CountTick(int) { return ++ticks; }

TEST(TraverseProgressTest, GraphWithoutRootTicksOnceAndVisitsNothing) {
  qvzep_test::ResetJobState();
  ticks = 0;
  ProgressCallback.store(&CountTick);
  QVSG_SCENEGRAPH graph;
  TraceCallback callback;
  callback.Traverse(graph);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(callback.trace, "");
  // Takes CountTick out again, since this test has no fixture to do so.
  qvzep_test::ResetJobState();
}

TEST_F(TraverseTest, InterruptStopsTheWalkBeforeItStarts) {
  // The request is made before the walk, so the first check must throw before a hook has run. The
  // code arrives both as the exception and in InternalErrorCode.
  RequestInterrupt();
  TraceCallback callback;
  try {
    callback.Traverse(graph);
    FAIL() << "no exception";
  } catch (CoreException code) {
    EXPECT_EQ(code, ZEP_ERR_INTERRUPTED);
  }
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(callback.trace, "");
}

}  // namespace
