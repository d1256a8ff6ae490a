/*
 * Exercises who owns nodes and how they are found, bound and stored. A node gets its scene graph
 * first and then enters that graph's pool, which owns it from then on. References are counted
 * separately: parents and the graph's root hold them, and purge removes nodes that nobody
 * references. The tests watch deletion through one global counter that the helper classes raise in
 * their destructors. The remaining tests cover the byte record of a node and copying between
 * graphs.
 */
#include "scenegraph/node_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/node.h"
#include "scenegraph/scene_graph.h"
#include "support/stream_buffer.h"

namespace {

// Counts destroyed TestNode and CountingUserData objects. Groups are not counted, so the expected
// numbers leave them out.
int g_destroyed = 0;

// A node that references up to two other nodes, as groups and shapes do.
class TestNode : public QVSG_NODE {
 public:
  explicit TestNode(uint32_t nodeName = MakeTag("TEST")) {
    type = MakeTag("TSTN");
    name = nodeName;
  }
  ~TestNode() override {
    // Giving the references back is what lets purge remove the children after their parent is
    // gone.
    for (QVSG_NODE* child : children) {
      if (child != nullptr) child->release();
    }
    ++g_destroyed;
  }
  uint32_t getType() const override { return MakeTag("TSTN"); }
  void link(int slot, QVSG_NODE* child) {
    // The new reference belongs to this node until its destructor. A child already in the slot
    // would not be released, so each slot is linked once at most.
    child->addRef();
    children[slot] = child;
  }
  QVSG_NODE* children[2] = {nullptr, nullptr};
};

class CountingUserData : public QVSG_NODEUSERDATA {
 public:
  ~CountingUserData() override { ++g_destroyed; }
};

class NodePoolTest : public ::testing::Test {
 protected:
  // The counter is global and would otherwise carry over the deletions of an earlier test.
  void SetUp() override { g_destroyed = 0; }
  // A bound node in the graph's pool.
  TestNode* Add(uint32_t nodeName = MakeTag("TEST")) {
    TestNode* node = new TestNode(nodeName);
    node->setSceneGraph(&graph);
    graph.getNodePool().addNode(node);
    return node;
  }
  QVSG_GROUPINGTRANSFORM* AddGroup() {
    QVSG_GROUPINGTRANSFORM* group = new QVSG_GROUPINGTRANSFORM;
    group->setSceneGraph(&graph);
    graph.getNodePool().addNode(group);
    return group;
  }
  QVSG_SCENEGRAPH graph;
};

TEST_F(NodePoolTest, PurgeDeletesUnreferencedGroupsAndThenTheirChildren) {
  TestNode* child = Add();
  TestNode* group = Add();
  QVSG_GROUPINGTRANSFORM* kept = AddGroup();
  group->link(0, child);
  graph.setRoot(kept);
  QVSG_NODEPOOL& pool = graph.getNodePool();
  // The child sits at entry 0, before its group, and still has one reference when purge first
  // meets it. Deleting the group drops that to zero, so one forward pass would leave the child
  // behind. Deleted nodes leave null entries, so the indices of the others do not shift.
  pool.purge();
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(pool.getCount(), 3);
  EXPECT_EQ(pool.getNode(0), nullptr);
  EXPECT_EQ(pool.getNode(1), nullptr);
  EXPECT_EQ(pool.getNode(2), kept);
  EXPECT_EQ(kept->getRefCount(), 1);
}

TEST_F(NodePoolTest, DestroyingTheGraphDeletesEveryNodeItOwns) {
  {
    QVSG_SCENEGRAPH local;
    QVSG_GROUPINGTRANSFORM* root = new QVSG_GROUPINGTRANSFORM;
    root->setSceneGraph(&local);
    local.getNodePool().addNode(root);
    TestNode* leaf = new TestNode;
    leaf->setSceneGraph(&local);
    local.getNodePool().addNode(leaf);
    root->addLeaf(leaf);
    // The root owns its user data and deletes it along with itself, which accounts for one of the
    // two counted deletions.
    root->userData = new CountingUserData;
    local.setRoot(root);
  }
  EXPECT_EQ(g_destroyed, 2);  // the leaf and the root's user data
}

TEST_F(NodePoolTest, FindByIdAndByTypeAndName) {
  TestNode* a = Add(MakeTag("HEAD"));
  TestNode* b = Add(MakeTag("HAIR"));
  TestNode* zero = new TestNode;  // never bound: id 0
  QVSG_NODEPOOL& pool = graph.getNodePool();
  pool.addNode(zero);
  EXPECT_EQ(pool.findById(a->getId()), a);
  EXPECT_EQ(pool.findById(b->getId()), b);
  // An id of 0 means that none was given, so the lookup returns null even though the pool does
  // hold a node with id 0.
  EXPECT_EQ(pool.findById(0), nullptr);
  EXPECT_EQ(pool.findById(12345), nullptr);
  EXPECT_EQ(pool.findNode(MakeTag("TSTN"), MakeTag("HAIR")), b);
  EXPECT_EQ(pool.findNode(MakeTag("GRPT"), MakeTag("HAIR")), nullptr);
  EXPECT_EQ(pool.findNode(MakeTag("TSTN"), MakeTag("EYES")), nullptr);
}

TEST_F(NodePoolTest, SetSceneGraphForgetsTheEntriesWithoutDeleting) {
  std::vector<TestNode*> nodes = {Add(), Add(), Add()};
  QVSG_NODEPOOL& pool = graph.getNodePool();
  // Entries turn null but their number stays at 3. The pool no longer knows the nodes, so the test
  // has to delete them itself at the end.
  pool.setSceneGraph(&graph);
  EXPECT_EQ(pool.getCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.getNode(i), nullptr);
  EXPECT_EQ(pool.getSceneGraph(), &graph);
  EXPECT_EQ(g_destroyed, 0);
  for (TestNode* node : nodes) delete node;
}

TEST_F(NodePoolTest, BindingDrawsAnIdOnlyForANodeWithoutOne) {
  TestNode* fresh = Add();
  EXPECT_EQ(fresh->getId(), 0x00261E27u);  // the graph's manager is new
  TestNode* named = new TestNode;
  // The id is set before binding, as it is for a node read from a file; binding then keeps 42 and
  // draws no new one.
  named->setId(42);
  named->setSceneGraph(&graph);
  graph.getNodePool().addNode(named);
  EXPECT_EQ(named->getId(), 42u);
  EXPECT_EQ(named->getSceneGraph(), &graph);
}

TEST_F(NodePoolTest, SetRootMovesTheReference) {
  QVSG_GROUPINGTRANSFORM* a = AddGroup();
  QVSG_GROUPINGTRANSFORM* b = AddGroup();
  graph.setRoot(a);
  EXPECT_EQ(a->getRefCount(), 1);
  // The old root loses its reference but is not deleted. With a count of zero it stays in the pool
  // until a purge or the end of the graph, so reading it afterwards is valid.
  graph.setRoot(b);
  EXPECT_EQ(a->getRefCount(), 0);
  EXPECT_EQ(b->getRefCount(), 1);
  EXPECT_EQ(graph.getRoot(), b);
  graph.setRoot(nullptr);
  EXPECT_EQ(b->getRefCount(), 0);
  EXPECT_EQ(graph.getRoot(), nullptr);
}

TEST_F(NodePoolTest, NewGraphHasTheDefaultVersionWords) {
  const uint32_t expected[8] = {0, 0, 0, 0, 1, 2, 0, 4};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(graph.getVersion()[i], expected[i]);
  EXPECT_EQ(graph.getTextureStorageMode(), 0);
}

TEST_F(NodePoolTest, NodeRecordRoundTrip) {
  TestNode* node = Add(MakeTag("FT  "));
  qvzep_test::StreamBuffer buffer;
  EXPECT_EQ(node->write(buffer.writer()), 0);
  std::vector<uint8_t> expected;
  qvzep_test::Append(expected, "CORE");
  qvzep_test::Append(expected, "UNIQ");
  qvzep_test::AppendU32(expected, node->getId());
  qvzep_test::Append(expected, "TYPE");
  qvzep_test::Append(expected, "TSTN");
  qvzep_test::Append(expected, "NAME");
  qvzep_test::Append(expected, "FT  ");
  EXPECT_EQ(buffer.bytes(), expected);

  TestNode back;
  // A different type beforehand proves that read really restores the field and does not just leave
  // what the constructor set.
  back.type = MakeTag("????");
  EXPECT_EQ(back.read(buffer.reader()), 0);
  EXPECT_EQ(back.getId(), node->getId());
  EXPECT_EQ(back.type, MakeTag("TSTN"));
  EXPECT_EQ(back.name, MakeTag("FT  "));

  // Every truncation of the record fails with 3 instead of reading garbage.
  for (size_t cut = 0; cut < expected.size(); ++cut) {
    // The full record is seven words of four bytes, so cut runs from 0 to 27. The complete length
    // is left out because that read would succeed.
    QVSG_MEMORYSTREAM s;
    s.setReadBuffer(expected.data(), static_cast<uint32_t>(cut));
    TestNode partial;
    EXPECT_EQ(partial.read(s), 3) << "cut at " << cut;
  }
}

TEST_F(NodePoolTest, CopyForeignNodeTakesTypeAndNameOnly) {
  TestNode* source = Add(MakeTag("EYEL"));
  // The field now differs from what getType() returns, which shows that the copy takes the stored
  // type.
  source->type = MakeTag("XXXX");
  QVSG_SCENEGRAPH other;
  TestNode* copy = new TestNode;
  copy->setSceneGraph(&other);
  other.getNodePool().addNode(copy);
  // The id belongs to the other graph's numbering, so the copy must keep its own id and graph and
  // not take over those of the source.
  const uint32_t id = copy->getId();
  copy->copyForeignNode(source);
  EXPECT_EQ(copy->type, MakeTag("XXXX"));
  EXPECT_EQ(copy->name, MakeTag("EYEL"));
  EXPECT_EQ(copy->getId(), id);
  EXPECT_EQ(copy->getSceneGraph(), &other);
}

}  // namespace
