/*
 * Exercises a group node that holds child groups, leaves of any node type and a transformation.
 * Children have a parent pointer and are walked by traverse; leaves are merely referenced and are
 * not walked, even when they are groups. The node pool of the graph owns the nodes, while the
 * lists add references, so a removed node lives until a purge. Records name children and leaves by
 * id, and reading looks those ids up in the pool, so a node has to be written before the group
 * that lists it.
 */
#include "scenegraph/grouping_transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/small_block_pool.h"
#include "scenegraph/shape.h"
#include "support/head_file_bytes.h"
#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;

// The first character sits in the lowest byte, so shifting by 0, 8, 16 and 24 yields the text in
// order. Blanks are padding and are dropped: "A   " becomes "A".
std::string NameText(uint32_t name) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(name >> (8 * i));
    if (c != ' ') text += c;
  }
  return text;
}

// Records the walk as "pre X" / "post X"; skips the subtrees of the named
// groups.
class RecordingCallback : public QVSG_TRAVERSECALLBACK {
 public:
  explicit RecordingCallback(std::vector<std::string> skip = {}) : skip_(std::move(skip)) {}
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override {
    const std::string name = NameText(group->name);
    calls.push_back("pre " + name);
    for (const std::string& s : skip_) {
      // Returning true tells the walk to leave out both the subtree and the matching postTraverse.
      // The call is logged before this decision, so a skipped group still shows its "pre" entry.
      if (s == name) return true;
    }
    return false;
  }
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override {
    calls.push_back("post " + NameText(group->name));
  }
  std::vector<std::string> calls;

 private:
  std::vector<std::string> skip_;
};

class GroupTest : public ::testing::Test {
 protected:
  QVSG_GROUPINGTRANSFORM* Group(const char* name) {
    return AddNode<QVSG_GROUPINGTRANSFORM>(graph, name);
  }
  // root with children A and B; A with child C.
  void BuildTree() {
    // Nodes are made from the bottom up, so each child stands before its parent in the pool, which
    // is also the order a file needs.
    c = Group("C");
    a = Group("A");
    b = Group("B");
    root = Group("ROOT");
    a->addChild(c);
    root->addChild(a);
    root->addChild(b);
    graph.setRoot(root);
  }
  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = nullptr;
  QVSG_GROUPINGTRANSFORM* a = nullptr;
  QVSG_GROUPINGTRANSFORM* b = nullptr;
  QVSG_GROUPINGTRANSFORM* c = nullptr;
};

TEST_F(GroupTest, TraversalOrderAndSkippedSubtrees) {
  BuildTree();
  const struct {
    std::vector<std::string> skip;
    std::vector<std::string> calls;
  } cases[] = {
      {{},
       {"pre ROOT", "pre A", "pre C", "post C", "post A", "pre B", "post B", "post ROOT"}},
      {{"A"}, {"pre ROOT", "pre A", "pre B", "post B", "post ROOT"}},
      {{"ROOT"}, {"pre ROOT"}},
      {{"C", "B"}, {"pre ROOT", "pre A", "pre C", "post A", "pre B", "post ROOT"}},
  };
  // The last case shows that skipping is local: C and B get no "post", while A, whose child was
  // skipped, still gets its own.
  for (const auto& test : cases) {
    RecordingCallback callback(test.skip);
    root->traverse(&callback);
    EXPECT_EQ(callback.calls, test.calls) << testing::PrintToString(test.skip);
  }
}

TEST_F(GroupTest, ChildAppendedDuringTheWalkIsVisited) {
  BuildTree();
  QVSG_GROUPINGTRANSFORM* late = Group("LATE");
  struct Appender : RecordingCallback {
    QVSG_GROUPINGTRANSFORM* late = nullptr;
    bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override {
      // B is the last child of ROOT, so LATE joins the list while the walk is at its end. A walk
      // that had fixed the number of children beforehand would miss it. The name test keeps LATE
      // from being added more than once.
      if (group->name == Name("B")) group->getParent()->addChild(late);
      return RecordingCallback::preTraverse(group);
    }
  } callback;
  callback.late = late;
  root->traverse(&callback);
  EXPECT_EQ(callback.calls, (std::vector<std::string>{"pre ROOT", "pre A", "pre C", "post C",
                                                      "post A", "pre B", "post B", "pre LATE",
                                                      "post LATE", "post ROOT"}));
}

TEST_F(GroupTest, DeepChainIsWalkedWithoutDeepRecursion) {
  // Unbound groups (no ids to draw); children stand before their parents in
  // the pool, as in a file, so the graph's purge deletes the chain in one
  // pass.
  constexpr int kDepth = 50000;
  QVSG_GROUPINGTRANSFORM* below = nullptr;
  for (int i = 0; i < kDepth; ++i) {
    auto* group = new QVSG_GROUPINGTRANSFORM;
    graph.getNodePool().addNode(group);
    // The chain grows upwards: each new group takes the previous one as its child, and the last
    // one made is the root.
    if (below != nullptr) group->addChild(below);
    below = group;
  }
  graph.setRoot(below);
  struct Counter : QVSG_TRAVERSECALLBACK {
    int pre = 0, post = 0;
    // The comma expression counts the visit and then returns false, which lets the walk descend.
    bool preTraverse(QVSG_GROUPINGTRANSFORM*) override { return ++pre, false; }
    void postTraverse(QVSG_GROUPINGTRANSFORM*) override { ++post; }
  } counter;
  below->traverse(&counter);
  // Both counts must equal the depth, so each level is entered and left. One call frame per level
  // could exhaust the stack at 50,000 levels.
  EXPECT_EQ(counter.pre, kDepth);
  EXPECT_EQ(counter.post, kDepth);
}

// Host hooks that count what the walk takes and gives back.
int g_hookMallocs = 0;
int g_hookFrees = 0;
void* CountingMalloc(size_t size) { return ++g_hookMallocs, std::malloc(size); }
void CountingFree(void* pointer) {
  // Freeing null is legal and has no allocation to match, so counting it would upset the balance
  // checked below.
  if (pointer != nullptr) ++g_hookFrees;
  std::free(pointer);
}
void* PlainMalloc(size_t size) { return std::malloc(size); }
void PlainFree(void* pointer) { std::free(pointer); }

TEST_F(GroupTest, CallbackThatRaisesLeavesNoFrameArrayBehind) {
  BuildTree();
  struct Raising : RecordingCallback {
    bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override {
      // The throw comes before the base class logs, so C is missing from the calls. ROOT and A are
      // open at that moment and never get their "post".
      if (group->name == Name("C")) throw std::runtime_error("stop");
      return RecordingCallback::preTraverse(group);
    }
  } callback;
  // The hooks go in after the tree is built, so the nodes do not enter the counts, which start
  // from zero just before the walk.
  SetAllocatorHooks(&CountingMalloc, &CountingFree);
  g_hookMallocs = g_hookFrees = 0;
  EXPECT_THROW(root->traverse(&callback), std::runtime_error);
  const int mallocs = g_hookMallocs, frees = g_hookFrees;
  SetAllocatorHooks(&PlainMalloc, &PlainFree);
  // Without this check the balance below would also hold at 0 and 0, and the test would prove
  // nothing if the walk stopped using the hooks.
  EXPECT_GT(mallocs, 0);
  EXPECT_EQ(mallocs, frees);
  EXPECT_EQ(callback.calls, (std::vector<std::string>{"pre ROOT", "pre A"}));
}

TEST_F(GroupTest, ListsKeepOrderAndReferences) {
  BuildTree();
  QVSG_GROUPINGTRANSFORM* d = Group("D");
  root->addChild(d);
  EXPECT_EQ(a->getParent(), root);
  // The gap closes and the order is kept: B moves from index 1 to 0 and D from 2 to 1.
  root->removeChildAt(0);  // A
  EXPECT_EQ(root->getNumChildren(), 2);
  EXPECT_EQ(root->getChild(0), b);
  EXPECT_EQ(root->getChild(1), d);
  // A count of 0 does not delete the node at once. The pool still owns it, which is why it can be
  // read here.
  EXPECT_EQ(a->getRefCount(), 0);
  EXPECT_EQ(a->getParent(), nullptr);
  root->removeChild(a);  // no longer a child: nothing
  root->removeChild(d);
  root->removeChild(b);
  EXPECT_EQ(root->getNumChildren(), 0);

  std::vector<QVSG_SHAPE*> shapes;
  for (int i = 0; i < 5; ++i) {
    shapes.push_back(AddNode<QVSG_SHAPE>(graph));
    root->addLeaf(shapes.back());
  }
  root->removeLeafAt(2);
  ASSERT_EQ(root->getNumLeaves(), 4);
  // Removing index 2 shifts the fourth shape down into its place. The shift must not touch the
  // reference counts: the removed shape drops to 0 and the moved one stays at 1.
  EXPECT_EQ(root->getLeaf(2), shapes[3]);
  EXPECT_EQ(shapes[2]->getRefCount(), 0);
  EXPECT_EQ(shapes[3]->getRefCount(), 1);
}

TEST_F(GroupTest, ChildOutlivingItsParentForgetsIt) {
  BuildTree();
  c->addRef();  // kept alive from elsewhere
  // Giving up the root drops the last reference to it, and the purge then deletes the groups
  // nobody refers to. C survives through the extra reference, so its pointer to A has to be
  // cleared or it would dangle.
  graph.setRoot(nullptr);
  graph.getNodePool().purge();
  EXPECT_EQ(c->getParent(), nullptr);
  // This balances the addRef above.
  c->release();
}

TEST_F(GroupTest, EmptyGroupRecord) {
  QVSG_GROUPINGTRANSFORM* group = Group("HEAD");
  StreamBuffer buffer;
  EXPECT_EQ(group->write(buffer.writer()), 0);
  // The two list counts are written even when they are 0, so the layout stays the same. A
  // transformation left at its defaults adds nothing after its CODE byte.
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .nodeHeader(group->getId(), "GRPT", "HEAD")
                                .tag("CHLD").i32(0)
                                .tag("LEAF").i32(0)
                                .tag("TRAN").tag("CODE").u8(0)
                                .take());
}

TEST_F(GroupTest, TreeRoundTripsThroughAPoolInFileOrder) {
  BuildTree();
  QVSG_SHAPE* skin = AddNode<QVSG_SHAPE>(graph, "SKIN");
  a->addLeaf(skin);
  a->getTransformation()->setTranslation(1, 2, 3);
  // File order: leaves, then child groups before their parents.
  StreamBuffer buffer;
  // The vector type is spelled out because the braces mix shape and group pointers, from which no
  // common type can be deduced.
  for (QVSG_NODE* node : std::vector<QVSG_NODE*>{skin, c, a, b, root}) node->write(buffer.writer());

  QVSG_SCENEGRAPH other;
  QVSG_MEMORYSTREAM& in = buffer.reader();
  std::vector<QVSG_NODE*> read;
  // The tags follow the write order, so read[0] is SKIN, read[1] is C, read[2] is A, read[3] is B
  // and read[4] is ROOT.
  for (const char* tag : {"SHPE", "GRPT", "GRPT", "GRPT", "GRPT"}) {
    QVSG_NODE* node = nullptr;
    ASSERT_EQ(ReadNode(other, Name(tag), in, &node), 0) << tag;
    read.push_back(node);
  }
  auto* rootBack = static_cast<QVSG_GROUPINGTRANSFORM*>(read[4]);
  auto* aBack = static_cast<QVSG_GROUPINGTRANSFORM*>(read[2]);
  ASSERT_EQ(rootBack->getNumChildren(), 2);
  EXPECT_EQ(rootBack->getChild(0), aBack);
  EXPECT_EQ(rootBack->getChild(1), read[3]);
  EXPECT_EQ(aBack->getParent(), rootBack);
  ASSERT_EQ(aBack->getNumChildren(), 1);
  EXPECT_EQ(aBack->getChild(0), read[1]);
  ASSERT_EQ(aBack->getNumLeaves(), 1);
  EXPECT_EQ(aBack->getLeaf(0), read[0]);
  // The leaf list holds the single reference. Looking a node up in the pool during reading must
  // not leave another one behind.
  EXPECT_EQ(read[0]->getRefCount(), 1);
  EXPECT_EQ(aBack->getTransformation()->getTranslation()->z, 3.0f);
  RecordingCallback callback;
  rootBack->traverse(&callback);
  // Four groups with a "pre" and a "post" each make 8 calls. The shape is a leaf and adds none.
  EXPECT_EQ(callback.calls.size(), 8u);
}

// Any node may be listed as a leaf, a group too; the head file written from
// such a scene reads back with the same lists. The leaf group is made after
// the group that lists it, so the write order has to put it first.
TEST_F(GroupTest, GroupListedAsALeafRoundTripsThroughAHeadFile) {
  BuildTree();
  QVSG_GROUPINGTRANSFORM* extra = Group("XTRA");
  QVSG_GROUPINGTRANSFORM* inner = Group("INNR");
  extra->addChild(inner);
  a->addLeaf(extra);
  QVSG_SHAPE* skin = AddNode<QVSG_SHAPE>(graph, "SKIN");
  extra->addLeaf(skin);
  // XTRA was made after A, so pool order alone would write it too late. Sorting has to follow leaf
  // lists as well as children, moving INNR, SKIN and XTRA ahead of A.
  graph.getNodePool().sortForWriting(root);
  int code = -1;
  const std::vector<uint8_t> file = WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);

  QVSG_SCENEGRAPH back;
  ASSERT_EQ(ReadHeadFile(back, file), 0);
  ASSERT_NE(back.getRoot(), nullptr);
  QVSG_GROUPINGTRANSFORM* aBack = back.getRoot()->getChild(0);
  ASSERT_EQ(NameText(aBack->name), "A");
  ASSERT_EQ(aBack->getNumLeaves(), 1);
  QVSG_NODE* leaf = aBack->getLeaf(0);
  // A leaf may be any kind of node, so its type is checked before the cast below.
  ASSERT_EQ(leaf->getType(), QVSG_GROUPINGTRANSFORM::kTag);
  auto* extraBack = static_cast<QVSG_GROUPINGTRANSFORM*>(leaf);
  EXPECT_EQ(NameText(extraBack->name), "XTRA");
  EXPECT_EQ(extraBack->getParent(), nullptr);  // a leaf, not a child
  ASSERT_EQ(extraBack->getNumChildren(), 1);
  EXPECT_EQ(NameText(extraBack->getChild(0)->name), "INNR");
  ASSERT_EQ(extraBack->getNumLeaves(), 1);
  EXPECT_EQ(extraBack->getLeaf(0)->getType(), QVSG_SHAPE::kTag);
  // The walk still goes through child groups only.
  RecordingCallback callback;
  back.getRoot()->traverse(&callback);
  // The scene now has six groups, but XTRA and its child INNR are reached through a leaf list. The
  // walk still makes 8 calls and not 12.
  EXPECT_EQ(callback.calls.size(), 8u);
}

// Listing an ancestor as a leaf is a misuse that no order can satisfy; the
// write order still ends.
TEST_F(GroupTest, LeafCycleDoesNotHangTheWriteOrder) {
  BuildTree();
  // This closes the loop ROOT, A, C, ROOT. The next line adds a loop of length one.
  c->addLeaf(root);
  c->addLeaf(c);
  graph.getNodePool().sortForWriting(root);
  // The sort must neither lose nor repeat a node when it cuts a loop: ROOT, A, B and C remain.
  EXPECT_EQ(graph.getNodePool().getCount(), 4);
  // The loops are undone by hand, since references that go round in a circle would keep the groups
  // alive. Index 1 goes first so that index 0 still means the same leaf.
  c->removeLeafAt(1);
  c->removeLeafAt(0);
}

// A group cannot list itself as a leaf: the reference would keep it alive.
TEST_F(GroupTest, GroupListingItselfAsALeafFailsWith4) {
  QVSG_GROUPINGTRANSFORM* group = Group("HEAD");
  const uint32_t id = group->getId();
  const auto record = RecordBytes()
                          .nodeHeader(id, "GRPT", "HEAD")
                          .tag("CHLD").i32(0)
                          .tag("LEAF").i32(1).i32(static_cast<int32_t>(id))
                          .tag("TRAN").tag("CODE").u8(0)
                          .take();
  qvzep_test::ReadStream stream(record);
  // The id is found in the pool, because the group being read is already there, so a lookup alone
  // would accept it. The refusal leaves no leaf and no reference behind.
  EXPECT_EQ(group->read(stream), 4);
  EXPECT_EQ(group->getNumLeaves(), 0);
  EXPECT_EQ(group->getRefCount(), 0);
}

TEST_F(GroupTest, ChildIdNotInThePoolFailsWith4) {
  QVSG_GROUPINGTRANSFORM* group = Group("HEAD");
  // HEAD is alone in the pool, so id 999 has no match. The same would happen if a child were
  // stored after its parent.
  const auto record = RecordBytes()
                          .nodeHeader(5, "GRPT", "HEAD")
                          .tag("CHLD").i32(1).i32(999)
                          .tag("LEAF").i32(0)
                          .tag("TRAN").tag("CODE").u8(0)
                          .take();
  qvzep_test::ReadStream stream(record);
  EXPECT_EQ(group->read(stream), 4);
  EXPECT_EQ(group->getNumChildren(), 0);
}

// Copying a group clones the groups listed as its leaves one call level
// each, so a file whose leaf groups nest without bound could exhaust the call
// stack of the copy (15,000 levels, a 190 KB head file, overflow a 1 MB
// stack). The reader takes up to kMaxLeafGroupNesting levels and refuses a
// deeper chain with 4; the chain reads back whole and copies at the limit.
TEST_F(GroupTest, LeafGroupsNestOnlyToTheLimit) {
  constexpr int32_t kLimit = QVSG_GROUPINGTRANSFORM::kMaxLeafGroupNesting;
  const struct {
    int32_t levels;  // groups chained as leaves below the root
    bool reads;
  } cases[] = {{1, true}, {kLimit, true}, {kLimit + 1, false}, {4 * kLimit, false}};
  // This c is a test case and hides the group c of the fixture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    QVSG_SCENEGRAPH scene;
    QVSG_GROUPINGTRANSFORM* below = nullptr;
    for (int32_t i = 0; i < c.levels; ++i) {
      auto* group = AddNode<QVSG_GROUPINGTRANSFORM>(scene, "LEAF");
      // The chain is built from its deepest group upwards, and ROOT finally lists the topmost one,
      // which gives exactly c.levels groups below the root.
      if (below != nullptr) group->addLeaf(below);
      below = group;
    }
    auto* root = AddNode<QVSG_GROUPINGTRANSFORM>(scene, "ROOT");
    root->addLeaf(below);
    scene.setRoot(root);
    scene.getNodePool().sortForWriting(root);
    // Starting at -1 means that a code that is never filled in cannot pass for success.
    int code = -1;
    const std::vector<uint8_t> file = WriteHeadFile(scene, true, &code);
    ASSERT_EQ(code, 0);

    QVSG_SCENEGRAPH back;
    const int read = ReadHeadFile(back, file);
    if (!c.reads) {
      EXPECT_NE(read, 0);
      continue;
    }
    ASSERT_EQ(read, 0);
    QVSG_SCENEGRAPH target;
    QVSG_GROUPINGTRANSFORM* copy = AddNode<QVSG_GROUPINGTRANSFORM>(target);
    copy->copyForeignNode(back.getRoot());
    int32_t levels = 0;
    // Each step moves to the one leaf and adds a level. With one level, ROOT leads to LEAF, which
    // has no leaves, so the loop ends at 1.
    for (const QVSG_GROUPINGTRANSFORM* g = copy; g->getNumLeaves() == 1; ++levels) {
      ASSERT_EQ(g->getLeaf(0)->getType(), QVSG_GROUPINGTRANSFORM::kTag);
      g = static_cast<const QVSG_GROUPINGTRANSFORM*>(g->getLeaf(0));
    }
    EXPECT_EQ(levels, c.levels);
  }
}

TEST_F(GroupTest, CopyClonesLeavesAndTransformationButNoChildren) {
  BuildTree();
  QVSG_SHAPE* skin = AddNode<QVSG_SHAPE>(graph, "SKIN");
  a->addLeaf(skin);
  a->getTransformation()->setScale(2, 2, 2);
  QVSG_SCENEGRAPH target;
  QVSG_GROUPINGTRANSFORM* copy = AddNode<QVSG_GROUPINGTRANSFORM>(target);
  copy->copyForeignNode(a);
  EXPECT_EQ(copy->name, Name("A"));
  // A has the child C, but copying leaves the child list empty; a caller who wants the subtree has
  // to copy the children separately.
  EXPECT_EQ(copy->getNumChildren(), 0);
  ASSERT_EQ(copy->getNumLeaves(), 1);
  QVSG_NODE* leaf = copy->getLeaf(0);
  EXPECT_NE(leaf, skin);
  EXPECT_EQ(leaf->getType(), Name("SHPE"));
  EXPECT_EQ(leaf->name, Name("SKIN"));
  // The leaf is a new node of the target graph, registered in that graph's pool under its own id
  // and held by the copy alone. The two graphs therefore share no node and can be destroyed in
  // either order.
  EXPECT_EQ(leaf->getSceneGraph(), &target);
  EXPECT_EQ(leaf->getRefCount(), 1);
  EXPECT_EQ(target.getNodePool().findById(leaf->getId()), leaf);
  EXPECT_EQ(copy->getTransformation()->getScale()->y, 2.0f);
  // The answer to isScaleOne must follow the copied scale too, not just the three values.
  EXPECT_FALSE(copy->getTransformation()->isScaleOne());
}

}  // namespace

