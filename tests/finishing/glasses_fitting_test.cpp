/*
 * Fits a small model of glasses to a head and checks where its parts end up in world space.
 * SpecsScene builds both under a turned and scaled root, and the tests compare positions read
 * through the scene graph before and after FitSpecsToHead. Models that cannot be fitted must be
 * refused and left as they were. The last test checks AlignFrames by itself, the matrix that
 * carries one triple of points onto another.
 */
#include "finishing/glasses_fitting.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "finishing/align_frames.h"
#include "finishing/fp_location_callbacks.h"
#include "finishing/group_world_matrix.h"
#include "finishing/world_space.h"
#include "scene_building.h"
#include "scenegraph/fp_coords.h"

namespace {

using namespace finishing_test;
using qvzep_test::AddNode;
using qvzep_test::Name;

// An absolute distance in world units, wide enough for the float rounding gathered over several
// nested transforms.
constexpr float kTolerance = 2e-4f;

// ROOT (turned 20 degrees about x, scale 1.5) > "SKBA" holding the head set
// "SFPH" (ears 20 apart in x, nose pads 3 apart) and the glasses "SGEO"
// (hinges 10 apart in x) with their set "SFPS" and their parts, each part's
// origin at the point it hangs from: pads at the pad points, arms at the
// hinges, the bridge midway between its ends.
struct SpecsScene {
  // The order matters: Points and Part hang nodes under the skull or the model, so those groups
  // must exist first.
  SpecsScene() {
    root = AddGroup(graph, "ROOT", nullptr);
    // The turn is about x, so x distances in the world are simply 1.5 times those under the skull,
    // while y and z mix. A fit that confused local and world positions would miss its targets.
    Place(root, {0.5f, -1.0f, 2.0f}, 20.0f, {1.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 1.5f});
    skull = AddGroup(graph, "SKBA", root);
    Place(skull, {0.0f, 4.0f, 0.0f});
    // "SP01" to "SP04" in order: right ear, left ear, right nose pad, left nose pad. The right
    // side has negative x.
    headPoints = Points("SFPH", skull,
                        {{-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {-1.5f, 2.0f, 8.0f},
                         {1.5f, 2.0f, 8.0f}});
    model = AddGroup(graph, "SGEO", skull);
    Place(model, {0.0f, 1.0f, 8.5f});
    // "SP01" to "SP08" in pairs, right before left: arm points, bridge ends, pad points, hinges.
    // The tests use these places as indices from 0, so the hinges are 6 and 7.
    specsPoints = Points("SFPS", model,
                         {{-5.0f, 1.0f, -8.0f}, {5.0f, 1.0f, -8.0f}, {-1.0f, 1.0f, 0.0f},
                          {1.0f, 1.0f, 0.0f}, {-1.5f, 0.0f, -0.5f}, {1.5f, 0.0f, -0.5f},
                          {-5.0f, 1.0f, 0.0f}, {5.0f, 1.0f, 0.0f}});
    Part("NPL", {1.5f, 0.0f, -0.5f});
    Part("RIML", {3.0f, 1.0f, 0.0f});
    Part("LNFL", {3.0f, 1.0f, 0.1f});
    Part("LNBL", {3.0f, 1.0f, -0.1f});
    Part("ARML", {5.0f, 1.0f, 0.0f});
    Part("NPR", {-1.5f, 0.0f, -0.5f});
    Part("RIMR", {-3.0f, 1.0f, 0.0f});
    Part("LNFR", {-3.0f, 1.0f, 0.1f});
    Part("LNBR", {-3.0f, 1.0f, -0.1f});
    Part("ARMR", {-5.0f, 1.0f, 0.0f});
    bridge = Part("BRID", {0.0f, 1.0f, 0.0f});
    // Uneven y and z scales, so that the test can tell a bridge stretched in x alone from one
    // whose whole scale was overwritten.
    bridge->getTransformation()->setScale(1.0f, 0.5f, 2.0f);
  }

  QVSG_FPCOORDS* Points(const char* name, QVSG_GROUPINGTRANSFORM* holder,
                        std::initializer_list<QVSG_VECTOR3> positions) {
    auto* set = AddNode<QVSG_FPCOORDS>(graph, name);
    set->setCollection(Name("SPC0"));
    int i = 0;
    // Points are set by index, so the order of the list decides which "SP" name each position
    // gets.
    for (const QVSG_VECTOR3& p : positions) set->setPointAt(i++, p.x, p.y, p.z, 1.0f);
    holder->addLeaf(set);
    return set;
  }

  QVSG_GROUPINGTRANSFORM* Part(const char* name, QVSG_VECTOR3 origin) {
    auto* part = AddGroup(graph, name, model);
    Place(part, origin);
    return part;
  }

  // World positions of the set's points "SP01" onwards.
  void Read(const char* set, int count, QVSG_VECTOR3* out) {
    // At most eight points can be read, and out must have room for count of them.
    const uint32_t ids[8] = {Name("SP01"), Name("SP02"), Name("SP03"), Name("SP04"),
                             Name("SP05"), Name("SP06"), Name("SP07"), Name("SP08")};
    // The first walk must come before the query and the clean-up walk after it. Walking anew on
    // each call makes the result follow the transforms as they are now, so the same set can be
    // read before and after a fit.
    QVFindFPsLocationCallback locate;
    WalkFromRoot(graph, locate);
    EXPECT_TRUE(GetFPsWorldLocation(graph, Name(set), count, ids, out));
    QVFindFPsLocationCleanUpCallback cleanUp;
    WalkFromRoot(graph, cleanUp);
  }

  // The group's own origin carried into world space. The name must belong to a group in the pool.
  QVSG_VECTOR3 Origin(const char* group) {
    QVSG_VECTOR3 origin;
    GetWorldSpaceLocation(
        graph,
        static_cast<QVSG_GROUPINGTRANSFORM*>(graph.getNodePool().findNode(
            QVSG_GROUPINGTRANSFORM::kTag, Name(group))),
        origin);
    return origin;
  }

  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = nullptr;
  QVSG_GROUPINGTRANSFORM* skull = nullptr;
  QVSG_GROUPINGTRANSFORM* model = nullptr;
  QVSG_GROUPINGTRANSFORM* bridge = nullptr;
  QVSG_FPCOORDS* headPoints = nullptr;
  QVSG_FPCOORDS* specsPoints = nullptr;
};

TEST(SpecsFittingTest, GlassesScaleToTheHeadAndMeetItsPoints) {
  SpecsScene scene;
  QVSG_VECTOR3 h[4];
  // Read before the fit, as the fixed targets that the glasses have to meet.
  scene.Read("SFPH", 4, h);
  ASSERT_TRUE(FitSpecsToHead(scene.graph));

  // Ears 20 apart, hinges 10 apart: 0.95 * 20 / 10.
  const QVSG_VECTOR3* scale = scene.model->getTransformation()->getScale();
  EXPECT_FLOAT_EQ(scale->x, 1.9f);
  EXPECT_FLOAT_EQ(scale->y, 1.9f);
  EXPECT_FLOAT_EQ(scale->z, 1.9f);

  QVSG_VECTOR3 s[8];
  scene.Read("SFPS", 8, s);
  const struct {
    const char* what;
    QVSG_VECTOR3 actual;
    QVSG_VECTOR3 expected;
  } placements[] = {
      {"right arm point on the right ear", s[0], h[0]},
      {"left arm point on the left ear", s[1], h[1]},
      {"right pad point on the right nose pad", s[4], h[2]},
      {"left pad point on the left nose pad", s[5], h[3]},
      {"right nose pad group", scene.Origin("NPR"), h[2]},
      {"left nose pad group", scene.Origin("NPL"), h[3]},
      {"right arm turned onto its hinge", scene.Origin("ARMR"), s[6]},
      {"left arm turned onto its hinge", scene.Origin("ARML"), s[7]},
      {"bridge midway between its ends", scene.Origin("BRID"),
       QVSG_VECTOR3((s[2].x + s[3].x) / 2, (s[2].y + s[3].y) / 2, (s[2].z + s[3].z) / 2)},
  };
  for (const auto& p : placements) {
    EXPECT_LT(Distance(p.actual, p.expected), kTolerance) << p.what;
  }
  // The hinges keep their distance from the pads (scaled glasses, moved
  // rigidly); the bridge ends keep theirs from the pads.
  EXPECT_NEAR(s[7].x - s[5].x, 1.9f * 1.5f * 3.5f, kTolerance);
  // The left bridge end lies inside the pad: 1 - 1.5 = -0.5 in the model, times 1.9 for the fit
  // and 1.5 for the root, about -1.43.
  EXPECT_NEAR(s[3].x - s[5].x, 1.9f * 1.5f * -0.5f, kTolerance);
  // The bridge stretches in x only: new pad distance over old bridge width
  // in world x, (3 + 3.8 - 5.7) / 3.8 of the scaled glasses.
  const QVSG_VECTOR3* bridgeScale = scene.bridge->getTransformation()->getScale();
  // After scaling, the bridge is 2 * 1.9 = 3.8 wide and the pads are 3 * 1.9 = 5.7 apart, but the
  // head's pads are only 3 apart. The two halves close up by 2.7, leaving 1.1 for the bridge. The
  // root's scale cancels out of the ratio.
  EXPECT_NEAR(bridgeScale->x, 1.1f / 3.8f, 1e-5f);
  EXPECT_EQ(bridgeScale->y, 0.5f);
  EXPECT_EQ(bridgeScale->z, 2.0f);
}

TEST(SpecsFittingTest, AnUnusableModelIsLeftAlone) {
  const struct {
    const char* what;
    // Each entry damages one thing in an otherwise good scene. The last three put a pair of points
    // at the same x, which makes a width that the fit depends on zero.
    void (*breakScene)(SpecsScene&);
  } cases[] = {
      {"no head set", [](SpecsScene& s) { s.headPoints->name = Name("SFPX"); }},
      {"no glasses set", [](SpecsScene& s) { s.specsPoints->name = Name("SFPX"); }},
      {"a point unset",
       [](SpecsScene& s) {
         QVSG_FPCOORDS fresh;
         fresh.setCollection(Name("SPC0"));
         // Copies seven of the eight points, so the last one, the left hinge, stays unset when the
         // set is copied back.
         for (int i = 0; i < 7; ++i) {
           float x, y, z, w;
           s.specsPoints->getPointAt(i, &x, &y, &z, &w);
           fresh.setPointAt(i, x, y, z, w);
         }
         s.specsPoints->copy(fresh);
       }},
      {"a group missing",
       [](SpecsScene& s) {
         s.graph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, Name("RIMR"))->name =
             Name("RIMX");
       }},
      {"a group unreachable", [](SpecsScene& s) { s.model->removeChild(s.bridge); }},
      {"hinges at one x",
       [](SpecsScene& s) { s.specsPoints->setPointAt(6, 5.0f, 1.0f, 0.0f, 1.0f); }},
      {"ears at one x",
       [](SpecsScene& s) { s.headPoints->setPointAt(0, 10.0f, 0.0f, 0.0f, 1.0f); }},
      {"bridge ends at one x",
       [](SpecsScene& s) { s.specsPoints->setPointAt(2, 1.0f, 1.0f, 0.0f, 1.0f); }},
  };
  for (const auto& c : cases) {
    // A new scene for each case, so that one kind of damage never adds to another.
    SpecsScene scene;
    c.breakScene(scene);
    const QVSG_VECTOR3 pad = scene.Origin("NPL");
    EXPECT_FALSE(FitSpecsToHead(scene.graph)) << c.what;
    EXPECT_EQ(scene.model->getTransformation()->getScale()->x, 1.0f) << c.what;
    // Compared exactly, without a tolerance: transforms that were not touched must give the very
    // same floats.
    EXPECT_EQ(Distance(scene.Origin("NPL"), pad), 0.0f) << c.what;
    float x, y, z, w;
    // Index 5, the left pad point, is altered by none of the cases, so any change in it would come
    // from the fit.
    ASSERT_TRUE(scene.specsPoints->getPointAt(5, &x, &y, &z, &w)) << c.what;
    EXPECT_EQ(x, 1.5f) << c.what;
  }
}

TEST(AlignFramesTest, IdentityScaleAndTurn) {
  const QVSG_VECTOR3 a(1.0f, 2.0f, 3.0f), b(4.0f, 2.5f, 1.0f), c(1.0f, 1.0f, 3.0f);
  EXPECT_LT(MaxDifference(AlignFrames(a, b, c, a, b, c), QVSG_MATRIX4X4()), 1e-5f);

  // Twice as far from a as b is, in the same direction, so the matrix must double about a without
  // turning.
  const QVSG_VECTOR3 far(a.x + 2 * (b.x - a.x), a.y + 2 * (b.y - a.y), a.z + 2 * (b.z - a.z));
  const QVSG_MATRIX4X4 doubled = AlignFrames(a, b, c, a, far, c);
  QVSG_MATRIX4X4 expected;
  expected.setScale(2.0f, 2.0f, 2.0f);
  // 2 (p - a) + a is 2p - a, which leaves -a as the translation. The third point stays at c
  // although the scale is 2, so it gives a direction and not a distance.
  expected.e[3] = -a.x, expected.e[7] = -a.y, expected.e[11] = -a.z;  // 2 (p - a) + a
  EXPECT_LT(MaxDifference(doubled, expected), 1e-4f);

  // A general turn carries A to D and B to E and C's side of the plane to
  // F's side.
  const QVSG_VECTOR3 d(-2.0f, 0.0f, 1.0f), e(-2.0f, 3.0f, 4.0f), f(0.0f, 0.0f, 1.0f);
  // From a to b is about 3.64 and from d to e about 4.24, so b can land on e only if the matrix
  // scales by about 1.17 as well as turning.
  const QVSG_MATRIX4X4 turn = AlignFrames(a, b, c, d, e, f);
  EXPECT_LT(Distance(Apply(turn, a), d), 1e-4f);
  EXPECT_LT(Distance(Apply(turn, b), e), 1e-4f);
}

}  // namespace
