// The modeller on a small template: reconstructed points that are an affine
// image of the template's (1.1 x + t) carry every vertex, split, reserved
// mesh, feature point and bone origin by that map; the glasses stay; the
// rig ends in pose 0; the hair follows the skull.
#include "finishing/modeller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "finishing/morph_callbacks.h"
#include "finishing/world_space.h"
#include "foundation/radial_basis_morph.h"
#include "mesh_grids.h"
#include "scene_building.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/triangle_mesh.h"
#include "support/job_reset.h"

namespace {

using finishing_test::AddGroup;
using finishing_test::GridPoint;
using finishing_test::Place;
using qvzep_test::Name;

// A uniform scale and a shift without rotation, so the expected place of any world point can be
// computed directly and compared with what the modeller produced.
constexpr float kScale = 1.1f;
const QVSG_VECTOR3 kShift{2.0f, -3.0f, 1.5f};

GridPoint Affine(const GridPoint& p) {
  return {kScale * p.x + kShift.x, kScale * p.y + kShift.y, kScale * p.z + kShift.z};
}

// A curved patch about 20 units across, like a face.
GridPoint Patch(float u, float v) {
  // The centre (u = v = 0.5) is (0, 0, 8) and the corner u = v = 0 is (-10, -12, 4.56). The bulge
  // keeps the points off a single plane, so errors in depth show as well.
  const float x = 20.0f * (u - 0.5f), y = 24.0f * (v - 0.5f);
  return {x, y, 8.0f - 0.02f * x * x - 0.01f * y * y};
}

// The template: "grt " with "MOFP" (40 points around a head), the head
// "henw" (a progressive mesh with one reserved mesh, under a turned and
// moved group), the teeth "thtw" (a triangle mesh), the skull bone "SKBA"
// carrying the glasses "SGEO", the hair "hgrp" under "grt ", a point set
// with w = 0.5 and a group of scale 0; a rig of two poses over "SKBA".
class ModellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs first, so job state left by an earlier test does not reach this one.
    qvzep_test::ResetJobState();
    root = AddGroup(graph, "grt ", nullptr);
    mofp = qvzep_test::AddNode<QVSG_FPCOORDS>(graph, "MOFP");
    mofp->setCollection(MakeTag("FUND"));
    root->addLeaf(mofp);
    reconstructed.setCollection(MakeTag("FUND"));
    for (int i = 0; i < 40; ++i) {
      const double a = 0.7 * i, b = 0.37 * i;
      // The points lie on an ellipsoid with half axes 11, 14 and 11, spread over all three
      // directions.
      const GridPoint p{static_cast<float>(11 * std::cos(a) * std::cos(b)),
                        static_cast<float>(14 * std::sin(b)),
                        static_cast<float>(11 * std::sin(a) * std::cos(b))};
      const uint32_t index = static_cast<uint32_t>(3 * i + 1);
      // Leaves index 3 * 5 + 1 = 16 unset in the template while the reconstruction sets it below.
      // The first test checks that the modeller does not fill it in.
      if (i != 5) mofp->setPointAt(index, p.x, p.y, p.z, 1.0f);
      const GridPoint q = Affine(p);
      // A point far off, set only in the reconstruction, takes no part.
      if (i == 7) {
        // This is index 23, which "MOFP" never sets. If it were paired with anything, its distance
        // from the affine image would distort the whole map.
        reconstructed.setPointAt(index + 1, 500.0f, 500.0f, 500.0f, 1.0f);
      }
      reconstructed.setPointAt(index, q.x, q.y, q.z, 1.0f);
    }

    head = AddGroup(graph, "henw", root);
    Place(head, {0.5f, 1.0f, 0.0f}, 20.0f, {0.0f, 1.0f, 0.0f});
    // A 9 x 9 grid has 81 vertices, and up to 40 collapses move some of them out of the base mesh
    // into splits. Checking at full detail therefore covers both the base vertices and the splits.
    headMesh = finishing_test::BuildGridProgMesh(graph, "henw", 9, 9, Patch, true, 40, true);
    headMesh->createReservedData();
    headMesh->getReservedData()->setNumMeshes(1);
    // Built without collapses and not put in the node pool: it is reached through the reserved
    // data of the head mesh, not through a shape of its own.
    headMesh->getReservedData()->setMesh(
        0, finishing_test::BuildGridProgMesh(graph, "henw", 5, 5, Patch, true, 0, false));
    finishing_test::AddProgShape(graph, head, headMesh);

    teeth = AddGroup(graph, "thtw", root);
    Place(teeth, {0.0f, -2.0f, 3.0f});
    teethMesh = AddPatchShape(teeth, "thtw");

    skull = AddGroup(graph, "SKBA", root);
    Place(skull, {0.0f, 4.0f, -1.0f});
    glasses = AddGroup(graph, "SGEO", skull);
    glassesMesh = AddPatchShape(glasses, "SGEO");

    // Starts under the root, so the parent check at the end of the first test proves that Run
    // moved it.
    hair = AddGroup(graph, "hgrp", root);
    Place(hair, {0.0f, 6.0f, 0.0f});
    hairMesh = AddPatchShape(hair, "hgr1");

    piercing = AddGroup(graph, "PIRC", root);
    Place(piercing, {1.0f, 2.0f, 3.0f});
    weighted = qvzep_test::AddNode<QVSG_FPCOORDS>(graph, "PIFP");
    weighted->setCollection(MakeTag("FUND"));
    weighted->setPoint(Name("FT"), 4.0f, 5.0f, 6.0f, 0.5f);
    piercing->addLeaf(weighted);

    flat = AddGroup(graph, "FLAT", root);
    // The zero scale in x makes the world matrix singular, so world positions cannot be carried
    // back into this group by an inverse.
    Place(flat, {1.0f, 0.0f, 0.0f}, 0.0f, {0, 0, 1}, {0.0f, 1.0f, 1.0f});
    flatPoints = qvzep_test::AddNode<QVSG_FPCOORDS>(graph, "FLAT");
    flatPoints->setCollection(MakeTag("FUND"));
    flatPoints->setPoint(Name("FB"), 3.0f, 4.0f, 5.0f, 1.0f);
    flat->addLeaf(flatPoints);

    QVSG_BONEPOSE_SET& poses = graph.getPoseSet();
    // Both counts are set before allocate. "SKBA" is the only target, so no other group is a bone
    // of this rig.
    poses.setNumPoses(2);
    poses.setNumTargets(1);
    ASSERT_TRUE(poses.allocate());
    poses.setTargetName(0, MakeTag("SKBA"));
    poses.getPose(0)->name = MakeTag("DEFT");
    poses.getPose(1)->name = MakeTag("OPEN");
    poses.storePose(&graph, MakeTag("DEFT"));
    // storePose records the transformation the skull has at that moment, so it has to be placed
    // before each store. "OPEN" differs from "DEFT" by (0, -1, -1), and the final applyPose
    // returns the graph to the rest pose.
    Place(skull, {0.0f, 3.0f, -2.0f});
    poses.storePose(&graph, MakeTag("OPEN"));
    poses.applyPose(&graph, MakeTag("DEFT"));
  }

  // A shape holding a 3 x 3 patch as a triangle mesh, in the group.
  QVSG_TRIANGLEMESH* AddPatchShape(QVSG_GROUPINGTRANSFORM* group, const char* name) {
    auto* mesh = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph, name);
    finishing_test::FillGrid(*mesh, 3, 3, Patch, false);
    auto* shape = qvzep_test::AddNode<QVSG_SHAPE>(graph, name);
    shape->setGeometry(mesh);
    group->addLeaf(shape);
    return mesh;
  }

  QVSG_VECTOR3 WorldOrigin(QVSG_GROUPINGTRANSFORM* group) {
    QVSG_VECTOR3 out;
    GetWorldSpaceLocation(graph, group, out);
    return out;
  }
  QVSG_MATRIX4X4 World(QVSG_GROUPINGTRANSFORM* group) {
    QVSG_MATRIX4X4 m;
    GetWorldSpaceMatrix(graph, group, m);
    return m;
  }
  // World positions of a triangle mesh's vertices in a group.
  std::vector<QVSG_VECTOR3> WorldVertices(QVSG_GROUPINGTRANSFORM* group, QVSG_TRIANGLEMESH* m) {
    // Uses the group's current matrix, so comparing two calls shows the combined effect of edited
    // vertices and moved groups.
    const QVSG_MATRIX4X4 w = World(group);
    std::vector<QVSG_VECTOR3> out;
    for (int32_t i = 0; i < m->vertices.getNumVertices(); ++i) {
      QVSG_VERTEX v;
      m->vertices.getVertex(&v, i);
      out.push_back(finishing_test::Apply(w, {v.x, v.y, v.z}));
    }
    return out;
  }
  static ::testing::AssertionResult MovedByAffine(const std::vector<QVSG_VECTOR3>& before,
                                                  const std::vector<QVSG_VECTOR3>& after,
                                                  float tolerance = 2e-3f) {
    // Also guards the loop, which indexes after by the size of before.
    if (before.size() != after.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < before.size(); ++i) {
      const GridPoint e = Affine({before[i].x, before[i].y, before[i].z});
      const float d = finishing_test::Distance(after[i], {e.x, e.y, e.z});
      // Written as a negated <= so that a NaN distance fails too; d > tolerance would let it pass.
      if (!(d <= tolerance)) {
        return ::testing::AssertionFailure() << "vertex " << i << " off by " << d;
      }
    }
    return ::testing::AssertionSuccess();
  }
  std::vector<QVSG_VECTOR3> HeadWorldPositions(QVSG_PROGMESH* prog) {
    // The reserved mesh is measured with the head's matrix too, since it shares the head mesh's
    // local space.
    const QVSG_MATRIX4X4 w = World(head);
    std::vector<QVSG_VECTOR3> out;
    for (const GridPoint& p : finishing_test::FullDetailPositions(prog)) {
      out.push_back(finishing_test::Apply(w, {p.x, p.y, p.z}));
    }
    return out;
  }

  QVSG_SCENEGRAPH graph;
  QVSG_FPCOORDS reconstructed;
  // Set in SetUp and left uninitialised until then. They only point at nodes; the fixture does not
  // delete them.
  QVSG_GROUPINGTRANSFORM *root, *head, *teeth, *skull, *glasses, *hair, *piercing, *flat;
  QVSG_FPCOORDS *mofp, *weighted, *flatPoints;
  QVSG_PROGMESH* headMesh;
  QVSG_TRIANGLEMESH *teethMesh, *glassesMesh, *hairMesh;
};

TEST_F(ModellerTest, AffineReconstructionMovesEveryPartByTheAffineMap) {
  // The modeller edits the meshes in place, so every reference value has to be copied out before
  // Run.
  const auto headBefore = HeadWorldPositions(headMesh);
  const auto reservedBefore = HeadWorldPositions(headMesh->getReservedData()->getMesh(0));
  ASSERT_EQ(headBefore.size(), 81u);
  ASSERT_EQ(reservedBefore.size(), 25u);
  const auto teethBefore = WorldVertices(teeth, teethMesh);
  const auto hairBefore = WorldVertices(hair, hairMesh);
  const QVSG_VECTOR3 skullBefore = WorldOrigin(skull);
  float wx, wy, wz, ww;
  weighted->getPoint(Name("FT"), &wx, &wy, &wz, &ww);

  ZEPModeller modeller;
  modeller.Run(graph, reconstructed);

  EXPECT_TRUE(MovedByAffine(headBefore, HeadWorldPositions(headMesh)));
  EXPECT_TRUE(MovedByAffine(reservedBefore,
                            HeadWorldPositions(headMesh->getReservedData()->getMesh(0))));
  EXPECT_TRUE(MovedByAffine(teethBefore, WorldVertices(teeth, teethMesh)));
  // The hair has a new parent by now, so this checks its morphed vertices and its recomputed
  // transformation together.
  EXPECT_TRUE(MovedByAffine(hairBefore, WorldVertices(hair, hairMesh)));
  EXPECT_TRUE(MovedByAffine({skullBefore}, {WorldOrigin(skull)}));

  // "MOFP" lands on the reconstruction; a point unset in "MOFP" stays unset.
  for (int32_t i = 0; i < mofp->getNumPoints(); ++i) {
    float x, y, z, w, rx, ry, rz, rw;
    const auto index = static_cast<uint32_t>(i);
    // Points that are unset in "MOFP" are skipped here; index 16 is checked separately below.
    if (!mofp->getPointAt(index, &x, &y, &z, &w)) continue;
    ASSERT_TRUE(reconstructed.getPointAt(index, &rx, &ry, &rz, &rw));
    EXPECT_NEAR(x, rx, 2e-3) << i;
    EXPECT_NEAR(y, ry, 2e-3) << i;
    EXPECT_NEAR(z, rz, 2e-3) << i;
  }
  EXPECT_FALSE(mofp->isPointSet(16));

  // A point with w = 0.5 moves as the position (x, y, z, 1) and keeps w.
  float x, y, z, w;
  ASSERT_TRUE(weighted->getPoint(Name("FT"), &x, &y, &z, &w));
  EXPECT_EQ(w, 0.5f);
  // The group's shift (1, 2, 3) is added to reach world space and taken off again after the map.
  // Local (4, 5, 6) is world (5, 7, 9), which maps to (7.5, 4.7, 11.4) and so back to local (6.5,
  // 2.7, 8.4).
  const GridPoint e = Affine({wx + 1.0f, wy + 2.0f, wz + 3.0f});
  EXPECT_NEAR(x, e.x - 1.0f, 2e-3);
  EXPECT_NEAR(y, e.y - 2.0f, 2e-3);
  EXPECT_NEAR(z, e.z - 3.0f, 2e-3);

  // The hair hangs under the skull alone.
  EXPECT_EQ(hair->getParent(), skull);
  int holders = 0;
  // Counts entries in the child lists, because getParent alone would not reveal a former holder
  // that still lists the hair.
  for (QVSG_GROUPINGTRANSFORM* g : {root, head, teeth, skull, glasses, piercing, flat}) {
    for (int32_t i = 0; i < g->getNumChildren(); ++i) holders += g->getChild(i) == hair ? 1 : 0;
  }
  EXPECT_EQ(holders, 1);
}

TEST_F(ModellerTest, MorphHeadLeavesTheGlassesAndTheRig) {
  std::vector<QVSG_VERTEX> glassesBefore;
  for (int32_t i = 0; i < glassesMesh->vertices.getNumVertices(); ++i) {
    QVSG_VERTEX v;
    glassesMesh->vertices.getVertex(&v, i);
    glassesBefore.push_back(v);
  }
  const QVSG_VECTOR3 skullBefore = WorldOrigin(skull);
  ZEPModeller modeller;
  modeller.MorphHead(graph, reconstructed);
  for (int32_t i = 0; i < glassesMesh->vertices.getNumVertices(); ++i) {
    QVSG_VERTEX v;
    glassesMesh->vertices.getVertex(&v, i);
    // Exact comparison: these vertices must not be touched at all, and even a morph with a tiny
    // effect would count as a failure.
    EXPECT_EQ(v.x, glassesBefore[static_cast<size_t>(i)].x);
    EXPECT_EQ(v.y, glassesBefore[static_cast<size_t>(i)].y);
    EXPECT_EQ(v.z, glassesBefore[static_cast<size_t>(i)].z);
  }
  // MorphHead changes vertices and points but no group transformations, so the skull's origin must
  // not move even by rounding.
  EXPECT_EQ(finishing_test::Distance(skullBefore, WorldOrigin(skull)), 0.0f);
}

TEST_F(ModellerTest, BonesMoveInEveryPoseAndTheGraphEndsInPoseZero) {
  graph.getPoseSet().applyPose(&graph, MakeTag("OPEN"));
  const QVSG_VECTOR3 openBefore = WorldOrigin(skull);
  // Goes back to the rest pose after measuring "OPEN", so the modeller starts from the pose the
  // fixture left.
  graph.getPoseSet().applyPose(&graph, MakeTag("DEFT"));
  const QVSG_VECTOR3 restBefore = WorldOrigin(skull);
  const QVSG_VECTOR3 glassesBefore = WorldOrigin(glasses);

  ZEPModeller modeller;
  modeller.MorphHead(graph, reconstructed);
  // Takes no reconstructed points, so the map it applies has to come from the MorphHead call
  // before it.
  modeller.MorphTransforms(graph);

  // Read without applying a pose first, which is what proves that the graph was left in pose 0.
  // The rest origin (0, 4, -1) should now be (2, 1.4, 0.4).
  const QVSG_VECTOR3 restAfter = WorldOrigin(skull);
  EXPECT_TRUE(MovedByAffine({restBefore}, {restAfter}));
  // "SGEO" is no bone: its own transformation stays, so it follows the
  // skull's move.
  const QVSG_VECTOR3 glassesAfter = WorldOrigin(glasses);
  // The skull is only shifted, never turned or scaled, so its child moves by the same difference,
  // here about (2, -2.6, 1.4).
  EXPECT_NEAR(glassesAfter.x - glassesBefore.x, restAfter.x - restBefore.x, 1e-4);
  EXPECT_NEAR(glassesAfter.y - glassesBefore.y, restAfter.y - restBefore.y, 1e-4);
  EXPECT_NEAR(glassesAfter.z - glassesBefore.z, restAfter.z - restBefore.z, 1e-4);
  graph.getPoseSet().applyPose(&graph, MakeTag("OPEN"));
  // The "OPEN" origin (0, 3, -2) should land on (2, 0.3, -0.7). Had only the current pose been
  // morphed, applying "OPEN" would bring back the old place.
  EXPECT_TRUE(MovedByAffine({openBefore}, {WorldOrigin(skull)}));
}

TEST_F(ModellerTest, AGraphWithoutPosesIsNotWalkedByTheTransformMorph) {
  graph.getPoseSet().clear();
  graph.getPoseSet().setNumPoses(0);
  const QVSG_VECTOR3 before = WorldOrigin(skull);
  ZEPModeller modeller;
  modeller.MorphHead(graph, reconstructed);
  modeller.MorphTransforms(graph);
  // The head morph has run and a map exists, so an unmoved skull shows that the missing poses
  // alone stop the transform morph.
  EXPECT_EQ(finishing_test::Distance(before, WorldOrigin(skull)), 0.0f);
}

TEST_F(ModellerTest, SingularGroupWritesMorphedPointsBackThroughTheIdentity) {
  ZEPModeller modeller;
  modeller.MorphHead(graph, reconstructed);
  float x, y, z, w;
  ASSERT_TRUE(flatPoints->getPoint(Name("FB"), &x, &y, &z, &w));
  // World of (3, 4, 5) under scale (0, 1, 1) and shift (1, 0, 0): (1, 4, 5).
  const GridPoint e = Affine({1.0f, 4.0f, 5.0f});
  // The expected point is (3.1, 1.4, 7). It is compared without taking off the group's shift,
  // unlike the "PIFP" point, because the world result is stored directly as the local one. The
  // original x of 3 is lost, since the zero scale maps every x to 1.
  EXPECT_NEAR(x, e.x, 2e-3);
  EXPECT_NEAR(y, e.y, 2e-3);
  EXPECT_NEAR(z, e.z, 2e-3);
}

TEST_F(ModellerTest, TemplateWithoutMOFPIsLeftAsItIs) {
  // Only the name changes; the node and its points stay in the graph, so this tests the lookup by
  // name. Run also has to return without throwing, or the test fails.
  mofp->name = Name("XXXX");
  const auto before = WorldVertices(teeth, teethMesh);
  ZEPModeller modeller;
  modeller.Run(graph, reconstructed);
  const auto after = WorldVertices(teeth, teethMesh);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_LT(finishing_test::Distance(before[i], after[i]), 1e-5f);
  }
}

TEST(MorphVertexFunctionTest, WithoutMorphTheVertexIsCopiedWhole) {
  // No morph is set on the function object, so apply has only the input vertex to work from.
  QVMORPH_VERTEXFN f;
  QVSG_VERTEX in;
  in.x = 1;
  in.y = 2;
  in.z = 3;
  // Slot 1 with a non-zero bone and weight shows that the skinning data is copied along with the
  // position.
  in.setBone(1, 7);
  in.weights[1] = 0.25f;
  QVSG_VERTEX out;
  f.apply(&out, in);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.z, 3.0f);
  EXPECT_EQ(out.getBone(1), 7);
  EXPECT_EQ(out.weights[1], 0.25f);
}

}  // namespace
