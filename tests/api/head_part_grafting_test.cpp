// Cloning group trees into another scene graph and grafting named groups,
// on small graphs built here.
#include "api/head_part_grafting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "foundation/error_model.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "support/image_fixtures.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::CaughtCode;
using qvzep_test::Name;

// Without a parent the group becomes the root, so a graph is built from the top down. Children
// keep the order of the calls.
QVSG_GROUPINGTRANSFORM* Group(QVSG_SCENEGRAPH& graph, QVSG_GROUPINGTRANSFORM* parent,
                              const char* name) {
  auto* group = AddNode<QVSG_GROUPINGTRANSFORM>(graph, name);
  if (parent != nullptr) {
    parent->addChild(group);
  } else {
    graph.setRoot(group);
  }
  return group;
}

// Searches the pool from the front. The tests use the index as an order, where a lower one means
// an earlier place; -1 means that the node is not in this graph's pool.
int PoolIndex(const QVSG_SCENEGRAPH& graph, const QVSG_NODE* node) {
  for (int32_t i = 0; i < graph.getNodePool().getCount(); ++i) {
    if (graph.getNodePool().getNode(i) == node) return i;
  }
  return -1;
}

TEST(CloneGroupTree, CopiesNamesTransformsLeavesAndChildOrder) {
  QVSG_SCENEGRAPH source;
  source.init();
  QVSG_GROUPINGTRANSFORM* top = Group(source, nullptr, "TOP");
  QVSG_GROUPINGTRANSFORM* a = Group(source, top, "A");
  Group(source, top, "B");
  Group(source, a, "A1");
  // Three different numbers, so that a swapped axis would show in the check of y.
  a->getTransformation()->setTranslation(1, 2, 3);
  auto* points = AddNode<QVSG_FPCOORDS>(source, "PTS");
  points->setCollection(MakeTag("FUND"));
  points->setPoint(MakeTag("FT  "), 4, 5, 6, 7);
  a->addLeaf(points);

  QVSG_SCENEGRAPH target;
  target.init();
  // CloneGroupTree puts the new nodes into the target's pool and returns the top one; the caller
  // then makes it the root.
  QVSG_GROUPINGTRANSFORM* clone = CloneGroupTree(*top, target);
  target.setRoot(clone);
  EXPECT_EQ(clone->getName(), Name("TOP"));
  ASSERT_EQ(clone->getNumChildren(), 2);
  QVSG_GROUPINGTRANSFORM* cloneA = clone->getChild(0);
  EXPECT_EQ(cloneA->getName(), Name("A"));
  EXPECT_EQ(clone->getChild(1)->getName(), Name("B"));
  ASSERT_EQ(cloneA->getNumChildren(), 1);
  EXPECT_EQ(cloneA->getChild(0)->getName(), Name("A1"));
  EXPECT_FALSE(cloneA->getTransformation()->isTranslationZero());
  EXPECT_EQ(cloneA->getTransformation()->getTranslation()->y, 2.0f);
  ASSERT_EQ(cloneA->getNumLeaves(), 1);
  const auto* clonedPoints = static_cast<const QVSG_FPCOORDS*>(cloneA->getLeaf(0));
  // The leaf is copied as well: it is another object, bound to the target, with the same point
  // data.
  EXPECT_NE(clonedPoints, points);
  EXPECT_EQ(clonedPoints->getSceneGraph(), &target);
  float x, y, z, w;
  ASSERT_TRUE(clonedPoints->getPoint(MakeTag("FT  "), &x, &y, &z, &w));
  EXPECT_EQ(w, 7.0f);
  // Every clone is in the target's pool, bound to it, children first.
  for (QVSG_GROUPINGTRANSFORM* g : {clone, cloneA, cloneA->getChild(0), clone->getChild(1)}) {
    EXPECT_EQ(g->getSceneGraph(), &target);
    EXPECT_GE(PoolIndex(target, g), 0);
  }
  EXPECT_LT(PoolIndex(target, cloneA->getChild(0)), PoolIndex(target, cloneA));
  EXPECT_LT(PoolIndex(target, cloneA), PoolIndex(target, clone));
  // The source is untouched.
  EXPECT_EQ(top->getNumChildren(), 2);
  EXPECT_EQ(a->getSceneGraph(), &source);
}

// Carries the arguments in and the result out through the single pointer that a thread function
// takes. It lives on the test's stack, which holds because the thread is joined before the test
// reads the result or returns.
struct CloneJob {
  const QVSG_GROUPINGTRANSFORM* source;
  QVSG_SCENEGRAPH* target;
  QVSG_GROUPINGTRANSFORM* clone;
};

void* RunClone(void* argument) {
  auto* job = static_cast<CloneJob*>(argument);
  job->clone = CloneGroupTree(*job->source, *job->target);
  return nullptr;
}

TEST(CloneGroupTree, ADeepTreeDoesNotNeedADeepStack) {
  const int kDepth = 20000;
  QVSG_SCENEGRAPH source;
  source.init();
  QVSG_GROUPINGTRANSFORM* top = Group(source, nullptr, "deep");
  QVSG_GROUPINGTRANSFORM* parent = top;
  // The parent moves down with each call, so the groups form one chain: "deep" and 20,000 links
  // below it.
  for (int i = 0; i < kDepth; ++i) parent = Group(source, parent, "link");
  QVSG_SCENEGRAPH target;
  target.init();
  // On a thread with a small stack: one call frame per level would not fit.
  CloneJob job{top, &target, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 256 KiB over 20,000 levels is about 13 bytes a level, less than a call frame takes, so a clone
  // that calls itself for each level would overflow here.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &RunClone, &job), 0);
  // job.clone may be read only after the join. It starts as null, so the check below also catches
  // a clone that was not stored.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_NE(job.clone, nullptr);
  target.setRoot(job.clone);
  int depth = 0;
  // Counts the steps down from the top group, which is not counted itself, so a chain of 20,001
  // groups gives 20,000.
  for (QVSG_GROUPINGTRANSFORM* g = job.clone; g->getNumChildren() > 0; g = g->getChild(0)) ++depth;
  EXPECT_EQ(depth, kDepth);
}

TEST(GraftNamedGroup, MissingGroupsFailWith13) {
  QVSG_SCENEGRAPH source;
  source.init();
  Group(source, Group(source, nullptr, "root"), "hgrp");
  QVSG_SCENEGRAPH target;
  target.init();
  Group(target, nullptr, "grt");
  const struct {
    const char* from;
    const char* to;
    // The code expected from CaughtCode; -1 stands for a call that raised nothing.
    int32_t code;
  } cases[] = {{"hgrp", "grt", -1}, {"hgrp", "none", ZEP_ERR_GRAFT_GROUP},
               {"none", "grt", ZEP_ERR_GRAFT_GROUP}};
  for (const auto& c : cases) {
    // Cleared before each case, so that a code left by the one before cannot be mistaken for this
    // one's.
    InternalErrorCode = 0;
    EXPECT_EQ(CaughtCode([&] { GraftNamedGroup(source, target, Name(c.from), Name(c.to)); }),
              c.code)
        << c.from << " " << c.to;
  }
  // The three calls had the same target, yet it has one child: the two refused grafts added
  // nothing.
  ASSERT_EQ(target.getRoot()->getNumChildren(), 1);
  EXPECT_EQ(target.getRoot()->getChild(0)->getName(), Name("hgrp"));
}

// A graph with one pose named `pose` over the target group "tgt".
void AddPose(QVSG_SCENEGRAPH& graph, const char* pose) {
  // The counts are set before allocate(), which makes room for that many, and the names are stored
  // after it. A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
  QVSG_BONEPOSE_SET& poses = graph.getPoseSet();
  poses.setNumPoses(1);
  poses.setNumTargets(1);
  ASSERT_TRUE(poses.allocate());
  poses.setTargetName(0, Name("tgt"));
  poses.getPose(0)->name = Name(pose);
}

TEST(GraftGroup, AGraphWithoutPosesTakesTheSourcePoses) {
  QVSG_SCENEGRAPH source;
  source.init();
  QVSG_GROUPINGTRANSFORM* part = Group(source, Group(source, nullptr, "root"), "part");
  AddPose(source, "SRC");
  for (const bool targetHasPoses : {false, true}) {
    QVSG_SCENEGRAPH target;
    target.init();
    QVSG_GROUPINGTRANSFORM* root = Group(target, nullptr, "grt");
    if (targetHasPoses) AddPose(target, "OWN");
    GraftGroup(source, target, *part, *root);
    // One pose in both passes: the source's poses are taken over when the target has none, and
    // they are not merged with poses it already has.
    ASSERT_EQ(target.getPoseSet().getNumPoses(), 1);
    EXPECT_EQ(target.getPoseSet().getPoseName(0), Name(targetHasPoses ? "OWN" : "SRC"));
  }
}

// The bytes of a head file of the graph.
std::vector<uint8_t> HeadFile(QVSG_SCENEGRAPH& graph) {
  // The buffer is made larger than the file needs. After the write it is cut to the length the
  // stream reports, so the readers see no unused tail.
  std::vector<uint8_t> bytes(1 << 20);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  graph.getNodePool().sortForWriting(graph.getRoot());
  EXPECT_EQ(graph.writeFile(stream), 0);
  bytes.resize(static_cast<size_t>(stream.getSize()));
  return bytes;
}

TEST(GraftHeadTemplate, IntoAGraphThatHasAHeadAlready) {
  QVSG_SCENEGRAPH head;
  head.init();
  QVSG_GROUPINGTRANSFORM* root = Group(head, nullptr, "grt");
  Group(head, root, "henw");
  auto* points = AddNode<QVSG_FPCOORDS>(head, "MOFP");
  points->setCollection(MakeTag("FUND"));
  root->addLeaf(points);
  const std::vector<uint8_t> file = HeadFile(head);

  // A target with a root: the template's "henw" goes under its "BYRT".
  QVSG_SCENEGRAPH target;
  target.init();
  // The template's own root is "grt". Its "henw" has to arrive below this group, while the
  // target's root stays "body".
  QVSG_GROUPINGTRANSFORM* body = Group(target, Group(target, nullptr, "body"), "BYRT");
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  GraftHeadTemplate(stream, target);
  ASSERT_EQ(body->getNumChildren(), 1);
  EXPECT_EQ(body->getChild(0)->getName(), Name("henw"));
  EXPECT_EQ(target.getRoot()->getName(), Name("body"));

  // Without "BYRT": 13.
  QVSG_SCENEGRAPH other;
  other.init();
  // This graph has a root too, like the target above, so the failure comes from the absent "BYRT"
  // and not from an empty graph.
  Group(other, nullptr, "grt");
  QVSG_MEMORYSTREAM again;
  // A second stream over the same bytes, because the first one has already been read.
  again.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(CaughtCode([&] { GraftHeadTemplate(again, other); }), ZEP_ERR_GRAFT_GROUP);

  // A stream that is no head file: 12.
  const uint8_t junk[64] = {'Q', 'U', 'C', 'B'};
  QVSG_MEMORYSTREAM bad;
  bad.setReadBuffer(junk, sizeof junk);
  QVSG_SCENEGRAPH empty;
  empty.init();
  EXPECT_EQ(CaughtCode([&] { GraftHair(bad, empty); }), ZEP_ERR_TEMPLATE_FILE);
}

}  // namespace
