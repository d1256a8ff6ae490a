// The node-pool record and the order in which the pool is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;
using qvzep_test::RecordBytes;

// A leaf of any class tag, for the order of classes this test does not build.
class TaggedLeaf : public QVSG_NODE {
 public:
  // The type field and getType() must agree, as they do for nodes from the factory, so both are
  // set from the same tag.
  explicit TaggedLeaf(uint32_t tag) : tag_(tag) { type = tag; }
  uint32_t getType() const override { return tag_; }

 private:
  uint32_t tag_;
};

// The graph's pool owns the returned node and deletes it with the graph, so callers must not
// delete it. Binding comes before pooling, which gives the node its id.
TaggedLeaf* AddTagged(QVSG_SCENEGRAPH& graph, const char* tag, const char* name) {
  auto* node = new TaggedLeaf(Name(tag));
  node->setSceneGraph(&graph);
  node->name = Name(name);
  graph.getNodePool().addNode(node);
  return node;
}

// "TAG name" per entry, "-" for null.
std::vector<std::string> Entries(const QVSG_NODEPOOL& pool) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < pool.getCount(); ++i) {
    const QVSG_NODE* node = pool.getNode(i);
    if (node == nullptr) {
      out.push_back("-");
      continue;
    }
    std::string entry;
    for (uint32_t word : {node->getType(), node->getName()}) {
      // A tag keeps its first character in the lowest byte, so the bytes are taken from the low
      // end up.
      for (int k = 0; k < 4; ++k) entry += static_cast<char>((word >> (8 * k)) & 0xFF);
      entry += ' ';
    }
    // Just the separator after the name goes. The spaces that pad a short name to four characters
    // remain, which is why "F" appears as "F   ".
    entry.pop_back();
    out.push_back(entry);
  }
  return out;
}

// Nodes are pooled here as G1, S, T, G2, F, nearly the reverse of what a reader needs. References
// are stored as ids, so a node must be written before the one that refers to it: T before S, S
// before G2, G2 before G1.
TEST(NodePoolOrderTest, LeavesAndMeshesFirstThenShapesThenChildGroupsBeforeParents) {
  QVSG_SCENEGRAPH graph;
  auto* g1 = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "G1");
  auto* s = AddNode<QVSG_SHAPE>(graph, "S");
  auto* t = AddNode<QVSG_TRIANGLEMESH>(graph, "T");
  auto* g2 = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "G2");
  AddTagged(graph, "FPCO", "F");
  g1->addChild(g2);
  g2->addLeaf(s);
  s->setGeometry(t);
  graph.getNodePool().sortForWriting(g1);
  EXPECT_EQ(Entries(graph.getNodePool()),
            (std::vector<std::string>{"FPCO F   ", "TRIM T   ", "SHPE S   ", "GRPT G2  ",
                                      "GRPT G1  "}));
}

TEST(NodePoolOrderTest, AFullTableOfClassesInOrder) {
  QVSG_SCENEGRAPH graph;
  const char* tags[] = {"GRPT", "SHPE", "MSHT", "PROG", "ITRM", "THMB", "APPE", "MATL",
                        "PXLT", "FPCO", "MEMB", "TXCA", "PNTA", "NRMA", "BOWA", "SOND",
                        "QUAC", "V3AC", "SCAC", "ENHA", "CREA", "????", "XXXX"};
  for (const char* tag : tags) AddTagged(graph, tag, "N");
  // A null root is allowed: the classes are still sorted, and there is no group tree to put in
  // order.
  graph.getNodePool().sortForWriting(nullptr);
  std::vector<std::string> expected;
  expected.push_back("XXXX N   ");  // unknown classes first
  for (int i = 21; i >= 0; --i) expected.push_back(std::string(tags[i]) + " N   ");
  EXPECT_EQ(Entries(graph.getNodePool()), expected);
}

TEST(NodePoolOrderTest, MeshesHeldByReservedDataGoFirst) {
  QVSG_SCENEGRAPH graph;
  AddNode<QVSG_TRIANGLEMESH>(graph, "A");
  // Only B is flagged, so it moves to the front, while A and C keep their order relative to each
  // other.
  AddNode<QVSG_TRIANGLEMESH>(graph, "B")->heldByReservedData = 1;
  AddNode<QVSG_TRIANGLEMESH>(graph, "C");
  graph.getNodePool().sortForWriting(nullptr);
  EXPECT_EQ(Entries(graph.getNodePool()),
            (std::vector<std::string>{"TRIM B   ", "TRIM A   ", "TRIM C   "}));
}

TEST(NodePoolOrderTest, APurgedPoolIsSortedAroundItsEmptyEntries) {
  // After a purge the first entry is null; a mesh added later must still go
  // before the shape that uses it, or the file could not be read back.
  QVSG_SCENEGRAPH graph;
  AddTagged(graph, "FPCO", "OLD");  // unreferenced: purged
  auto* root = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
  graph.setRoot(root);
  auto* shape = AddNode<QVSG_SHAPE>(graph, "S");
  root->addLeaf(shape);
  graph.getNodePool().purge();
  ASSERT_EQ(graph.getNodePool().getNode(0), nullptr);
  // The new mesh is appended and does not reuse the empty slot, so the pool reads null, ROOT, S, T
  // before the sort. The null stays at index 0 and the other three are reversed around it.
  auto* mesh = AddNode<QVSG_TRIANGLEMESH>(graph, "T");
  shape->setGeometry(mesh);
  graph.getNodePool().sortForWriting(root);
  EXPECT_EQ(Entries(graph.getNodePool()),
            (std::vector<std::string>{"-", "TRIM T   ", "SHPE S   ", "GRPT ROOT"}));
}

TEST(NodePoolOrderTest, MoveBeforeSwapsOnlyNodesOfThePoolInTheWrongOrder) {
  QVSG_SCENEGRAPH graph;
  auto* a = AddTagged(graph, "FPCO", "A");
  auto* b = AddTagged(graph, "FPCO", "B");
  TaggedLeaf outside(Name("FPCO"));
  QVSG_NODEPOOL& pool = graph.getNodePool();
  // The call asks for its first argument to stand before its second and returns true only if it
  // changed the pool. A node outside the pool, on either side, changes nothing, and neither does a
  // pair already in order.
  EXPECT_FALSE(pool.moveBefore(a, &outside));
  EXPECT_FALSE(pool.moveBefore(&outside, a));
  EXPECT_FALSE(pool.moveBefore(a, b));
  EXPECT_TRUE(pool.moveBefore(b, a));
  EXPECT_EQ(pool.getNode(0), b);
  EXPECT_EQ(pool.getNode(1), a);
}

TEST(NodePoolOrderTest, ALongChainOfGroupsIsOrderedChildrenFirst) {
  QVSG_SCENEGRAPH graph;
  // A chain of groups pooled parent first.
  constexpr int kLength = 1000;
  std::vector<QVSG_GROUPINGTRANSFORM*> chain;
  for (int i = 0; i < kLength; ++i) {
    // Each parent enters the pool before its child, so the whole chain has to be turned round:
    // entry 0 must end up as chain[999] and entry 999 as chain[0].
    chain.push_back(AddNode<QVSG_GROUPINGTRANSFORM>(graph));
    if (i > 0) chain[i - 1]->addChild(chain[i]);
  }
  graph.setRoot(chain[0]);
  QVSG_NODEPOOL& pool = graph.getNodePool();
  pool.sortForWriting(chain[0]);
  for (int i = 0; i < kLength; ++i) ASSERT_EQ(pool.getNode(i), chain[kLength - 1 - i]) << i;
  // A second pass finds nothing to move and says so by returning false.
  EXPECT_FALSE(pool.orderChildrenFirst(chain[0]));
}

TEST(NodePoolRecordTest, RecordsOfUnknownClassesAreSkipped) {
  QVSG_SCENEGRAPH graph;
  graph.init();
  // NNOD says 2 although three NODE entries follow. The MSHT entry is passed over by its SIZE of
  // three bytes and does not count, so the reader must go on until it has two nodes it can make.
  const auto bytes = RecordBytes()
                         .tag("CORE").tag("UNIQ").u32(0)
                         .tag("NNOD").i32(2)
                         .tag("NODE").tag("MSHT").tag("SIZE").u32(3).u8(1).u8(2).u8(3)
                         .tag("NODE").tag("GRPT").nodeHeader(0x111, "GRPT", "A   ")
                         .tag("CHLD").i32(0).tag("LEAF").i32(0).tag("TRAN")
                         .take();
  // The transformation record of an identity group, as a group writes it.
  QVSG_GROUPINGTRANSFORM identity;
  qvzep_test::StreamBuffer transformation;
  identity.getTransformation()->write(transformation.writer());
  auto full = bytes;
  // The first part stops right after the TRAN tag, so the transformation bytes must come next, and
  // the shape's record only after them.
  full.insert(full.end(), transformation.bytes().begin(), transformation.bytes().end());
  const auto second = RecordBytes()
                          .tag("NODE").tag("SHPE").leafHeader(0x222, "SHPE", "B   ")
                          .tag("GEOM").u32(0).tag("APPE").u32(0).tag("BONE").u32(0)
                          .take();
  full.insert(full.end(), second.begin(), second.end());
  qvzep_test::ReadStream stream(full);
  QVSG_NODEPOOL& pool = graph.getNodePool();
  ASSERT_EQ(pool.read(stream), 0);
  ASSERT_EQ(pool.getCount(), 2);
  EXPECT_EQ(pool.getNode(0)->getType(), QVSG_GROUPINGTRANSFORM::kTag);
  EXPECT_EQ(pool.getNode(0)->getId(), 0x111u);
  EXPECT_EQ(pool.getNode(1)->getType(), QVSG_SHAPE::kTag);
  EXPECT_EQ(pool.findById(0x222), pool.getNode(1));
}

TEST(NodePoolRecordTest, AFailingNodeEndsThePoolRead) {
  QVSG_SCENEGRAPH graph;
  graph.init();
  // The first shape refers to geometry 0x999, an id that no node has, while 0 would mean no
  // geometry. Its failure ends the read with 4, so the well-formed shape 0x333 behind it never
  // reaches the pool.
  const auto bytes = RecordBytes()
                         .tag("CORE").tag("UNIQ").u32(0)
                         .tag("NNOD").i32(2)
                         .tag("NODE").tag("SHPE").leafHeader(0x222, "SHPE", "B   ")
                         .tag("GEOM").u32(0x999).tag("APPE").u32(0).tag("BONE").u32(0)
                         .tag("NODE").tag("SHPE").leafHeader(0x333, "SHPE", "C   ")
                         .tag("GEOM").u32(0).tag("APPE").u32(0).tag("BONE").u32(0)
                         .take();
  qvzep_test::ReadStream stream(bytes);
  EXPECT_EQ(graph.getNodePool().read(stream), 4);
  EXPECT_EQ(graph.getNodePool().findById(0x333), nullptr);
}

TEST(NodePoolRecordTest, CountsBeyondTheDataAreRefused) {
  // The data ends right after the count, so even a count of 1000 cannot be met. A negative or huge
  // count must fail in the same way, with 3, before it is used as a size.
  for (int32_t n : {-1, 1000, INT32_MAX}) {
    QVSG_SCENEGRAPH graph;
    graph.init();
    const auto bytes = RecordBytes().tag("CORE").tag("UNIQ").u32(0).tag("NNOD").i32(n).take();
    qvzep_test::ReadStream stream(bytes);
    EXPECT_EQ(graph.getNodePool().read(stream), 3) << n;
  }
}

}  // namespace
