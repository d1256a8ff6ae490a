/*
 * Checks the conversions between local transforms and world space on a three-level tree, for
 * groups and for the feature points in a leaf set. Expected matrices come from multiplying the
 * local ones along the parent links, apart from the functions under test. Reading points takes
 * three steps in order: a locating walk that hangs records on the nodes' userData, the read, and a
 * clean-up walk that removes them. Setting a point needs no walk beforehand and must leave no
 * records behind, whether it succeeds or fails. The last test drives the search by name and class
 * tag directly.
 */
#include "finishing/world_space.h"

#include <gtest/gtest.h>

#include "finishing/fp_location_callbacks.h"
#include "finishing/group_world_matrix.h"
#include "finishing/world_space_callbacks.h"
#include "finishing/world_space_user_data.h"
#include "scene_building.h"
#include "scenegraph/fp_coords.h"

namespace {

using namespace finishing_test;
using qvzep_test::AddNode;
using qvzep_test::Name;

// Wider than the 1e-5 used for plain matrix products, because these checks write a local transform
// or point and then read the world result back, which adds rounding.
constexpr float kTolerance = 2e-4f;

// ROOT (rotated 30 degrees about z, scale 2) > PARA (turned about (1, 1, 0),
// scale 0.5) > KIDB (turned about x, scale 1.5) holding the set "fps " of
// the glasses collection: "SP01" at w 1, "SP02" at w 2, "SP03" unset. The
// group "LOST" and its set "lost" are in the pool but not in the tree.
class WorldSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = AddGroup(graph, "ROOT", nullptr);
    Place(root, {1.0f, 2.0f, 3.0f}, 30.0f, {0.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f});
    parent = AddGroup(graph, "PARA", root);
    Place(parent, {0.0f, 1.0f, 0.0f}, 45.0f, {1.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    child = AddGroup(graph, "KIDB", parent);
    Place(child, {3.0f, 0.0f, -1.0f}, 20.0f, {1.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 1.5f});
    points = AddNode<QVSG_FPCOORDS>(graph, "fps");
    points->setCollection(Name("SPC0"));
    points->setPoint(Name("SP01"), 0.5f, -1.0f, 2.0f, 1.0f);
    // The w of 2 lets a test tell a kept w from one overwritten with 1.
    points->setPoint(Name("SP02"), 1.0f, 1.0f, 1.0f, 2.0f);
    child->addLeaf(points);
    // AddNode puts the group in the pool without a parent, so a walk from the root does not reach
    // it.
    lost = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "LOST");
    auto* lostPoints = AddNode<QVSG_FPCOORDS>(graph, "lost");
    lostPoints->setCollection(Name("SPC0"));
    lostPoints->setPoint(Name("SP01"), 1.0f, 2.0f, 3.0f, 1.0f);
    lost->addLeaf(lostPoints);
  }

  // The product of the local matrices from the root down to group.
  QVSG_MATRIX4X4 ExpectedWorld(const QVSG_GROUPINGTRANSFORM* group) const {
    // Starts as the identity; each parent then multiplies from the left. For KIDB the passes give
    // KIDB, PARA * KIDB and ROOT * PARA * KIDB.
    QVSG_MATRIX4X4 world;
    for (const QVSG_GROUPINGTRANSFORM* g = group; g != nullptr; g = g->getParent()) {
      QVSG_MATRIX4X4 local;
      g->getTransformation()->toMatrix(local);
      world.multiply(local, world);
    }
    return world;
  }

  // Scans the pool instead of walking the tree, so records on nodes outside the tree would be
  // found too. Empty slots are skipped.
  bool AnyUserDataLeft() const {
    const QVSG_NODEPOOL& pool = graph.getNodePool();
    for (int32_t i = 0; i < pool.getCount(); ++i) {
      if (pool.getNode(i) != nullptr && pool.getNode(i)->userData != nullptr) return true;
    }
    return false;
  }

  QVSG_VECTOR3 WorldOfPoint(const char* id) {
    QVFindFPsLocationCallback locate;
    WalkFromRoot(graph, locate);
    const uint32_t ids[1] = {Name(id)};
    // The -99 values are a marker: if the read fails, the caller's distance check fails as well.
    // The check below is an EXPECT because ASSERT cannot be used in a function that returns a
    // value, and so the clean-up walk still runs.
    QVSG_VECTOR3 location(-99.0f, -99.0f, -99.0f);
    EXPECT_TRUE(GetFPsWorldLocation(graph, Name("fps"), 1, ids, &location)) << id;
    QVFindFPsLocationCleanUpCallback cleanUp;
    WalkFromRoot(graph, cleanUp);
    return location;
  }

  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = nullptr;
  QVSG_GROUPINGTRANSFORM* parent = nullptr;
  QVSG_GROUPINGTRANSFORM* child = nullptr;
  QVSG_GROUPINGTRANSFORM* lost = nullptr;
  QVSG_FPCOORDS* points = nullptr;
};

TEST_F(WorldSpaceTest, WorldMatrixIsTheProductFromTheRoot) {
  for (QVSG_GROUPINGTRANSFORM* group : {root, parent, child}) {
    QVSG_MATRIX4X4 world;
    // Zeroed so that neither a default matrix nor a product with the old contents could pass.
    world.setZero();
    GetWorldSpaceMatrix(graph, group, world);
    EXPECT_LT(MaxDifference(world, ExpectedWorld(group)), 1e-5f) << NameText(group->name);
  }
  // For a group outside the tree the output must stay as the caller left it; the scale of 7 makes
  // a write visible.
  QVSG_MATRIX4X4 untouched;
  untouched.setScale(7.0f, 7.0f, 7.0f);
  GetWorldSpaceMatrix(graph, lost, untouched);
  EXPECT_EQ(untouched.e[0], 7.0f);

  // The offset is the group's world origin minus the given point. Elements 3, 7 and 11 hold the
  // translation.
  QVSG_VECTOR3 offset;
  GetWorldSpaceOffset(graph, QVSG_VECTOR3(1.0f, 1.0f, 1.0f), child, offset);
  const QVSG_MATRIX4X4 expected = ExpectedWorld(child);
  EXPECT_NEAR(offset.x, expected.e[3] - 1.0f, 1e-5f);
  EXPECT_NEAR(offset.y, expected.e[7] - 1.0f, 1e-5f);
  EXPECT_NEAR(offset.z, expected.e[11] - 1.0f, 1e-5f);
}

TEST_F(WorldSpaceTest, SetWorldMatrixRoundTripsUnderRotatedScaledParents) {
  // This group stays outside the graph and serves only to build the wanted matrix. Going down from
  // the root, PARA and KIDB are each set under a parent that has itself just been replaced.
  QVSG_GROUPINGTRANSFORM target;
  Place(&target, {-2.0f, 4.0f, 0.5f}, 70.0f, {0.3f, -1.0f, 0.6f}, {0.8f, 0.8f, 0.8f});
  QVSG_MATRIX4X4 wanted;
  target.getTransformation()->toMatrix(wanted);
  for (QVSG_GROUPINGTRANSFORM* group : {root, parent, child}) {
    SetWorldSpaceMatrix(graph, group, wanted);
    QVSG_MATRIX4X4 world;
    GetWorldSpaceMatrix(graph, group, world);
    EXPECT_LT(MaxDifference(world, wanted), kTolerance) << NameText(group->name);
  }
}

TEST_F(WorldSpaceTest, SetWorldLocationMovesTheOriginAndKeepsRotationAndScale) {
  parent->getTransformation()->setScale(0.5f, 2.0f, 1.25f);  // a skewing parent too
  const QVSG_VECTOR3 location(5.0f, -3.0f, 2.5f);
  // KIDB comes first because moving PARA also moves KIDB. The matrix before the call is taken anew
  // in each pass, so the earlier move does not disturb the comparison.
  for (QVSG_GROUPINGTRANSFORM* group : {child, parent}) {
    const QVSG_MATRIX4X4 before = ExpectedWorld(group);
    SetWorldSpaceLocation(graph, group, location);
    const QVSG_MATRIX4X4 after = ExpectedWorld(group);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(after.at(r, c), before.at(r, c), kTolerance) << NameText(group->name);
      }
    }
    EXPECT_LT(Distance({after.e[3], after.e[7], after.e[11]}, location), kTolerance);
  }
  // At the root only the translation changes.
  const QVSG_QUATERNION rotation = *root->getTransformation()->getRotation();
  // The root has no parent, so location plus offset is its translation: (5 + 1, -3 + 1, 2.5 + 1).
  // These sums are exact in float, which permits EXPECT_EQ.
  SetWorldSpaceLocationOffset(graph, root, location, QVSG_VECTOR3(1.0f, 1.0f, 1.0f));
  const QVSG_VECTOR3* t = root->getTransformation()->getTranslation();
  EXPECT_EQ(t->x, 6.0f);
  EXPECT_EQ(t->y, -2.0f);
  EXPECT_EQ(t->z, 3.5f);
  EXPECT_EQ(root->getTransformation()->getRotation()->w, rotation.w);
  EXPECT_EQ(root->getTransformation()->getScale()->x, 2.0f);
}

TEST_F(WorldSpaceTest, FeaturePointsRoundTripThroughWorldSpace) {
  parent->getTransformation()->setScale(0.5f, 2.0f, 1.25f);
  const QVSG_VECTOR3 original = WorldOfPoint("SP01");
  EXPECT_LT(Distance(original, Apply(ExpectedWorld(child), {0.5f, -1.0f, 2.0f})), 1e-5f);

  struct Case {
    const char* id;
    float w;  // the w the point has afterwards
  };
  // SP03 is unset at this point; setting its location creates it with w 1, while SP02 must keep
  // its w of 2.
  const Case cases[] = {{"SP01", 1.0f}, {"SP02", 2.0f}, {"SP03", 1.0f}};
  const QVSG_VECTOR3 location(-4.0f, 0.25f, 9.0f);
  for (const Case& c : cases) {
    EXPECT_TRUE(SetFPWorldLocation(graph, Name("fps"), Name(c.id), location)) << c.id;
    EXPECT_FALSE(AnyUserDataLeft()) << c.id;
    EXPECT_LT(Distance(WorldOfPoint(c.id), location), kTolerance) << c.id;
    float x, y, z, w = 0.0f;
    ASSERT_TRUE(points->getPoint(Name(c.id), &x, &y, &z, &w)) << c.id;
    EXPECT_FLOAT_EQ(w, c.w) << c.id;
  }
}

TEST_F(WorldSpaceTest, SettingAMissingPointStillCleansUp) {
  // Three ways to miss: a set name that does not exist, an id the set does not accept, and an
  // existing point in a set the walk cannot reach.
  const struct {
    const char* set;
    const char* id;
  } cases[] = {{"none", "SP01"}, {"fps", "FT"}, {"lost", "SP01"}};
  for (const auto& c : cases) {
    QVFindFPsLocationCallback locate;
    WalkFromRoot(graph, locate);
    // Without records present here, the clean-up check after the failed call would prove nothing.
    ASSERT_TRUE(AnyUserDataLeft());
    EXPECT_FALSE(SetFPWorldLocation(graph, Name(c.set), Name(c.id), QVSG_VECTOR3(1, 2, 3)))
        << c.set;
    EXPECT_FALSE(AnyUserDataLeft()) << c.set;
  }
  float x, y, z, w;
  ASSERT_TRUE(points->getPoint(Name("SP01"), &x, &y, &z, &w));
  EXPECT_EQ(x, 0.5f);
}

TEST_F(WorldSpaceTest, ReadingPointsNeedsALocationWalkAndSetPoints) {
  const uint32_t ids[3] = {Name("SP01"), Name("SP03"), Name("SP02")};
  QVSG_VECTOR3 out[3];
  out[0] = out[1] = out[2] = QVSG_VECTOR3(-7.0f, -7.0f, -7.0f);
  EXPECT_FALSE(GetFPsWorldLocation(graph, Name("fps"), 1, ids, out));  // no walk yet
  EXPECT_EQ(out[0].x, -7.0f);

  QVFindFPsLocationCallback locate;
  WalkFromRoot(graph, locate);
  EXPECT_FALSE(GetFPsWorldLocation(graph, Name("lost"), 1, ids, out));  // not reached
  EXPECT_EQ(out[0].x, -7.0f);
  // Ids are handled in order, so SP01 is already written when SP03 fails. After a false result the
  // output may be partly filled.
  EXPECT_FALSE(GetFPsWorldLocation(graph, Name("fps"), 3, ids, out));  // SP03 unset
  EXPECT_NE(out[0].x, -7.0f);
  EXPECT_EQ(out[1].x, -7.0f);

  // A second walk reuses the records and refreshes their matrices; user
  // data of another kind is replaced.
  QVSG_NODEUSERDATA* record = points->userData;
  // The old record is deleted by hand because the raw pointer is overwritten. The plain base
  // object stands for foreign user data, which the second walk must replace with a GTUserData.
  delete child->userData;
  child->userData = new QVSG_NODEUSERDATA;
  // Moving the group changes its world matrix, so a record that was reused but not refreshed would
  // be caught below.
  Place(child, {0.0f, 0.0f, 0.0f});
  QVFindFPsLocationCallback again;
  WalkFromRoot(graph, again);
  EXPECT_EQ(points->userData, record);
  ASSERT_NE(dynamic_cast<GTUserData*>(child->userData), nullptr);
  EXPECT_LT(MaxDifference(static_cast<FPUserData*>(record)->worldMatrix, ExpectedWorld(child)),
            1e-6f);
  QVFindFPsLocationCleanUpCallback cleanUp;
  WalkFromRoot(graph, cleanUp);
  EXPECT_FALSE(AnyUserDataLeft());
}

TEST_F(WorldSpaceTest, NamedSearchKeepsItsResultWhenATargetIsMissing) {
  WSPACECALLBACK callback;
  QVSG_MATRIX4X4 result;
  callback.GetResult(result);
  EXPECT_LT(MaxDifference(result, QVSG_MATRIX4X4()), 0.0f + 1e-9f);
  callback.SetTarget(Name("KIDB"), QVSG_GROUPINGTRANSFORM::kTag);
  WalkFromRoot(graph, callback);
  EXPECT_TRUE(callback.HasMatch());
  // A search without a hit clears HasMatch but leaves the matrix of KIDB in place, so callers must
  // ask HasMatch before they trust GetResult.
  callback.SetTarget(Name("NONE"), QVSG_GROUPINGTRANSFORM::kTag);
  WalkFromRoot(graph, callback);
  EXPECT_FALSE(callback.HasMatch());
  callback.GetResult(result);
  EXPECT_LT(MaxDifference(result, ExpectedWorld(child)), 1e-5f);
  // The class tag must match too.
  callback.SetTarget(Name("KIDB"), Name("SHPE"));
  WalkFromRoot(graph, callback);
  EXPECT_FALSE(callback.HasMatch());
}

}  // namespace
