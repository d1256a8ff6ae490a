/*
 * Checks sets of named poses, in which each pose holds one transformation per target bone and a
 * delta against pose 0. A set is sized, allocated, named and filled in that order, and its deltas
 * are then brought up to date. Writing stores pose 0 in full and the later pose only where it
 * differs; reading fills the gaps from pose 0. Applying a pose copies its transformations to the
 * scene graph's groups with matching names, and storing a pose goes the other way.
 */
#include "scenegraph/bone_pose_set.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scenegraph/grouping_transform.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;
using qvzep_test::RecordBytes;
using qvzep_test::StreamBuffer;

// Targets HEAD, NECK, JAW; pose 0 "REST" (HEAD raised by 10, the rest at
// identity), pose 1 "SMIL" equal to REST but with JAW moved down by 2.
void BuildRig(QVSG_BONEPOSE_SET& set) {
  // The counts come before allocate, which needs them to size the pose and target tables; the
  // names and transformations can be set only after that.
  set.setNumTargets(3);
  set.setNumPoses(2);
  ASSERT_TRUE(set.allocate());
  set.setTargetName(0, Name("HEAD"));
  set.setTargetName(1, Name("NECK"));
  set.setTargetName(2, Name("JAW"));
  set.getPose(0)->name = Name("REST");
  set.getPose(1)->name = Name("SMIL");
  for (int i = 0; i < 2; ++i) {
    // Each slot gets a transformation of its own, so moving a bone in one pose does not move it in
    // the other.
    for (int j = 0; j < 3; ++j) set.getPose(i)->transforms[j] = new QVSG_TRANSFORMATION;
    set.getPose(i)->transforms[0]->setTranslation(0, 10, 0);
  }
  set.getPose(1)->transforms[2]->setTranslation(0, -2, 0);
  // Has to come after the last change to a transformation, as the deltas are separate stored
  // values.
  set.updateDeltas();
}

TEST(BonePoseSetTest, TwoPoseRigStoresOnlyTheDeltasOfPoseOne) {
  QVSG_BONEPOSE_SET set;
  BuildRig(set);
  StreamBuffer buffer;
  EXPECT_EQ(set.write(buffer.writer()), 0);
  // A transformation is stored as a CODE tag with one byte: 0 stands alone for identity, and 4 is
  // followed by the three floats of a translation.
  const auto identity = RecordBytes().tag("CODE").u8(0).take();
  const auto raised = RecordBytes().tag("CODE").u8(4).f32(0).f32(10).f32(0).take();
  const auto lowered = RecordBytes().tag("CODE").u8(4).f32(0).f32(-2).f32(0).take();
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .tag("CORE").tag("UNIQ").i32(0)
                                .tag("NUMP").i32(2).tag("NUMT").i32(3)
                                .tag("POSE").tag("REST")
                                .tag("HEAD").append(raised)
                                .tag("NECK").append(identity)
                                .tag("JAW ").append(identity)
                                .tag("PEND")
                                .tag("POSE").tag("SMIL")
                                .tag("JAW ").append(lowered)
                                .tag("PEND")
                                .take());

  QVSG_BONEPOSE_SET back;
  ASSERT_EQ(back.read(buffer.reader()), 0);
  ASSERT_EQ(back.getNumPoses(), 2);
  ASSERT_EQ(back.getNumTargets(), 3);
  EXPECT_EQ(back.getPoseName(1), Name("SMIL"));
  EXPECT_EQ(back.findTarget(Name("JAW")), 2);
  EXPECT_EQ(back.findTarget(Name("TAIL")), -1);
  // The targets pose 1 left out are filled from pose 0.
  const QVSG_POSE* smile = back.getPose(1);
  EXPECT_EQ(smile->transforms[0]->getTranslation()->y, 10.0f);
  // The filled-in target is a copy, not a shared pointer, so the two poses can be changed and
  // freed separately.
  EXPECT_NE(smile->transforms[0], back.getPose(0)->transforms[0]);
  EXPECT_TRUE(smile->transforms[1]->isTranslationZero());
  EXPECT_EQ(smile->transforms[2]->getTranslation()->y, -2.0f);
  EXPECT_FALSE(QVSG_TRANSFORMATION::isZeroDelta(smile->deltas[2]));
  EXPECT_TRUE(QVSG_TRANSFORMATION::isZeroDelta(smile->deltas[0]));

  // Reading a head file ends by applying pose 0 to the target groups.
  QVSG_SCENEGRAPH graph;
  auto* head = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "HEAD");
  auto* jaw = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "JAW");
  // Starts off its rest position, so the test can tell whether a pose that holds identity for the
  // target really overwrites the group.
  jaw->getTransformation()->setTranslation(5, 5, 5);
  back.applyPose(&graph, back.getPoseName(0));
  EXPECT_EQ(head->getTransformation()->getTranslation()->y, 10.0f);
  EXPECT_TRUE(jaw->getTransformation()->isTranslationZero());
  back.applyPose(&graph, Name("SMIL"));
  EXPECT_EQ(jaw->getTransformation()->getTranslation()->y, -2.0f);
}

TEST(BonePoseSetTest, PoseEqualToPoseZeroIsWrittenEmpty) {
  QVSG_BONEPOSE_SET set;
  BuildRig(set);
  // The deltas are not refreshed after this change, yet the jaw must disappear from the record.
  // Writing therefore cannot rely on the deltas left from BuildRig.
  set.getPose(1)->transforms[2]->setTranslation(0, 0, 0);
  StreamBuffer buffer;
  set.write(buffer.writer());
  const auto& bytes = buffer.bytes();
  const auto tail = RecordBytes().tag("POSE").tag("SMIL").tag("PEND").take();
  ASSERT_GT(bytes.size(), tail.size());
  // The last 12 bytes are the three tags of a pose without targets. Reading must still give that
  // pose a transformation for each target.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size())));
  QVSG_BONEPOSE_SET back;
  ASSERT_EQ(back.read(buffer.reader()), 0);
  for (int j = 0; j < 3; ++j) ASSERT_NE(back.getPose(1)->transforms[j], nullptr);
  EXPECT_EQ(back.getPose(1)->transforms[0]->getTranslation()->y, 10.0f);
}

TEST(BonePoseSetTest, SmallestDifferenceThatIsWritten) {
  const struct {
    float offset;
    bool written;
  } cases[] = {{1e-6f, true}, {1e-8f, false}};
  // Each offset is compared with a rig whose jaw is at rest: the record grows for 1e-6 and keeps
  // its size for 1e-8, so the limit lies between them.
  for (const auto& test : cases) {
    QVSG_BONEPOSE_SET set;
    BuildRig(set);
    set.getPose(1)->transforms[2]->setTranslation(test.offset, 0, 0);
    StreamBuffer buffer;
    set.write(buffer.writer());
    QVSG_BONEPOSE_SET plain;
    BuildRig(plain);
    plain.getPose(1)->transforms[2]->setTranslation(0, 0, 0);
    StreamBuffer reference;
    plain.write(reference.writer());
    EXPECT_EQ(buffer.bytes().size() > reference.bytes().size(), test.written) << test.offset;
  }
}

TEST(BonePoseSetTest, ZeroDeltaTest) {
  // A delta that does not exist counts as no change.
  EXPECT_TRUE(QVSG_TRANSFORMATION::isZeroDelta(nullptr));
  QVSG_TRANSFORMATION identity;
  EXPECT_FALSE(QVSG_TRANSFORMATION::isZeroDelta(&identity));  // its scale is 1, not 0
  QVSG_TRANSFORMATION zero;
  zero.setScale(0, 0, 0);
  EXPECT_TRUE(QVSG_TRANSFORMATION::isZeroDelta(&zero));
  // Just above the float epsilon of about 1.19e-7, and already enough in a single component to
  // count as a change.
  zero.setScale(1.2e-7f, 0, 0);
  EXPECT_FALSE(QVSG_TRANSFORMATION::isZeroDelta(&zero));
}

TEST(BonePoseSetTest, DeltasOfPoseZeroAreZero) {
  QVSG_BONEPOSE_SET set;
  BuildRig(set);
  const float h = std::sqrt(0.5f);
  // A quarter turn, with unit length because 0.5 + 0.5 = 1. Together with the uneven scale it
  // shows that pose 0 compared with itself gives zero for rotation and scale as well as
  // translation.
  set.getPose(0)->transforms[1]->setRotation(QVSG_QUATERNION(h, 0, 0, h));
  set.getPose(0)->transforms[1]->setScale(2, 3, 4);
  set.updateDeltas();
  for (int j = 0; j < 3; ++j) {
    const QVSG_TRANSFORMATION* d = set.getPose(0)->deltas[j];
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(QVSG_TRANSFORMATION::isZeroDelta(d)) << j;
  }
}

TEST(BonePoseSetTest, StorePoseTakesTheGroupsAndUnknownNamesDoNothing) {
  QVSG_BONEPOSE_SET set;
  BuildRig(set);
  QVSG_SCENEGRAPH graph;
  auto* neck = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "NECK");
  neck->getTransformation()->setScale(1.5f, 1.5f, 1.5f);
  // An unknown pose name leaves the groups as they are, so the scale of 1.5 set above survives.
  set.applyPose(&graph, Name("NONE"));
  EXPECT_EQ(neck->getTransformation()->getScale()->x, 1.5f);
  set.storePose(&graph, Name("SMIL"));
  EXPECT_EQ(set.getPose(1)->transforms[1]->getScale()->x, 1.5f);
  // Storing a pose refreshes its deltas too: the new scale 1.5 less the 1 of pose 0 gives 0.5.
  EXPECT_EQ(set.getPose(1)->deltas[1]->getScale()->x, 0.5f);
  EXPECT_EQ(set.getPose(1)->transforms[0]->getTranslation()->y, 10.0f);  // no group: kept

  QVSG_BONEPOSE_SET copy;
  copy.copy(set);
  EXPECT_EQ(copy.getNumPoses(), 2);
  EXPECT_EQ(copy.getTargetName(2), Name("JAW"));
  EXPECT_EQ(copy.getPose(1)->transforms[1]->getScale()->x, 1.5f);
  EXPECT_NE(copy.getPose(1)->transforms[1], set.getPose(1)->transforms[1]);
}

TEST(BonePoseSetTest, SceneGraphOwnsOneEmptySet) {
  QVSG_SCENEGRAPH graph;
  EXPECT_EQ(graph.getPoseSet().getNumPoses(), 0);
  StreamBuffer buffer;
  graph.getPoseSet().write(buffer.writer());
  // Even without poses the record keeps its tags and both zero counts, 28 bytes in total, so a
  // reader finds the same start in either case.
  EXPECT_EQ(buffer.bytes(),
            RecordBytes().tag("CORE").tag("UNIQ").i32(0).tag("NUMP").i32(0).tag("NUMT").i32(0).take());
}

}  // namespace
