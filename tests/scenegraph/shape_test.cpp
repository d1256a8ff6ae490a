/*
 * Checks a shape node: its defaults, the reference counts behind its links, its record and its
 * copy into another graph. Nodes are made inside a graph, written through a StreamBuffer and read
 * back by ReadNode into a graph, with the class tag passed separately from the record. A copy
 * takes over the name but keeps its own id, and it clones the linked nodes into the receiving
 * graph. That cloning depends on the geometry: without it the appearance is left out as well.
 */
#include "scenegraph/shape.h"

#include <gtest/gtest.h>

#include "scenegraph/grouping_transform.h"
#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;

TEST(ShapeTest, NewShapeHasItsClassTagAndNoLinks) {
  QVSG_SHAPE shape;
  EXPECT_EQ(shape.type, Name("SHPE"));
  EXPECT_EQ(shape.name, Name("????"));
  EXPECT_EQ(shape.getGeometry(), nullptr);
  EXPECT_EQ(shape.getAppearance(), nullptr);
}

TEST(ShapeTest, SettersMoveTheReference) {
  QVSG_SCENEGRAPH graph;
  auto* shape = AddNode<QVSG_SHAPE>(graph);
  auto* a = AddNode<QVSG_GROUPINGTRANSFORM>(graph);
  auto* b = AddNode<QVSG_GROUPINGTRANSFORM>(graph);
  // The counts go a 0 to 1, then a back to 0 as b takes 1, then b back to 0. They are read after
  // the drop, so releasing a link must leave the node itself alive.
  shape->setAppearance(a);
  EXPECT_EQ(a->getRefCount(), 1);
  shape->setAppearance(b);
  EXPECT_EQ(a->getRefCount(), 0);
  EXPECT_EQ(b->getRefCount(), 1);
  shape->setAppearance(nullptr);
  EXPECT_EQ(b->getRefCount(), 0);
}

TEST(ShapeTest, RecordWithoutLinksIs60BytesAndReadsBack) {
  QVSG_SCENEGRAPH graph;
  auto* shape = AddNode<QVSG_SHAPE>(graph, "SKIN");
  StreamBuffer buffer;
  EXPECT_EQ(shape->write(buffer.writer()), 0);
  const auto expected = RecordBytes()
                            .leafHeader(shape->getId(), "SHPE", "SKIN")
                            .tag("GEOM").i32(0)
                            .tag("APPE").i32(0)
                            .tag("BONE").i32(0)
                            .take();
  // The three links take 8 bytes each, a four-letter tag and a 32-bit value, which makes 24. The
  // other 36 bytes are the leaf header.
  EXPECT_EQ(expected.size(), 60u);
  EXPECT_EQ(buffer.bytes(), expected);

  QVSG_SCENEGRAPH other;
  QVSG_NODE* back = nullptr;
  EXPECT_EQ(ReadNode(other, Name("SHPE"), buffer.reader(), &back), 0);
  auto* read = static_cast<QVSG_SHAPE*>(back);
  EXPECT_EQ(read->getId(), shape->getId());
  EXPECT_EQ(read->name, Name("SKIN"));
  EXPECT_EQ(read->getGeometry(), nullptr);
  EXPECT_EQ(read->getAppearance(), nullptr);
}

TEST(ShapeTest, TypeFieldComesFromTheRecordAndGetTypeFromTheClass) {
  QVSG_SCENEGRAPH graph;
  // The header says XXXX while ReadNode is asked for SHPE, so the class comes from the argument
  // and the field from the bytes. The nonzero BONE value must not make the read fail.
  const auto record = RecordBytes()
                          .leafHeader(77, "XXXX", "BODY")
                          .tag("GEOM").i32(0).tag("APPE").i32(0).tag("BONE").i32(123)
                          .take();
  QVSG_NODE* node = nullptr;
  qvzep_test::ReadStream stream(record);
  EXPECT_EQ(ReadNode(graph, Name("SHPE"), stream, &node), 0);
  EXPECT_EQ(node->type, Name("XXXX"));
  EXPECT_EQ(node->getType(), Name("SHPE"));
  StreamBuffer again;
  node->write(again.writer());
  // Offset 24 falls on the first letter of the type tag inside the 36-byte header.
  EXPECT_EQ(again.bytes()[24], 'X');  // the record writes `type`
}

TEST(ShapeTest, CopyOfASourceWithoutGeometryCopiesNeitherLink) {
  QVSG_SCENEGRAPH source;
  auto* shape = AddNode<QVSG_SHAPE>(source, "HAIR");
  auto* look = AddNode<QVSG_GROUPINGTRANSFORM>(source);  // any node will do here
  shape->setAppearance(look);
  QVSG_SCENEGRAPH target;
  auto* copy = AddNode<QVSG_SHAPE>(target);
  const uint32_t id = copy->getId();
  copy->copyForeignNode(shape);
  EXPECT_EQ(copy->name, Name("HAIR"));
  EXPECT_EQ(copy->getId(), id);
  EXPECT_EQ(copy->getGeometry(), nullptr);
  EXPECT_EQ(copy->getAppearance(), nullptr);
  // The count of 1 is the copy itself, so no clone of the appearance was left behind in the pool.
  EXPECT_EQ(target.getNodePool().getCount(), 1);
}

TEST(ShapeTest, CopyClonesGeometryAndAppearanceIntoTheReceivingGraph) {
  // The probe belongs to no graph and is deleted by hand. The test is skipped where the factory
  // cannot make a mesh.
  QVSG_NODE* probe = QVSG_NODE::createNode(Name("TRIM"));
  if (probe == nullptr) GTEST_SKIP() << "no triangle mesh class in the factory";
  delete probe;
  QVSG_SCENEGRAPH source;
  auto* shape = AddNode<QVSG_SHAPE>(source);
  QVSG_NODE* mesh = QVSG_NODE::createNode(Name("TRIM"));
  // createNode ties the node to no graph, so the graph pointer and the pool entry are both set
  // here before the shape links to it.
  mesh->setSceneGraph(&source);
  source.getNodePool().addNode(mesh);
  QVSG_NODE* look = QVSG_NODE::createNode(Name("APPE"));
  ASSERT_NE(look, nullptr);
  look->setSceneGraph(&source);
  source.getNodePool().addNode(look);
  shape->setGeometry(mesh);
  shape->setAppearance(look);

  QVSG_SCENEGRAPH target;
  auto* copy = AddNode<QVSG_SHAPE>(target);
  copy->copyForeignNode(shape);
  ASSERT_NE(copy->getGeometry(), nullptr);
  ASSERT_NE(copy->getAppearance(), nullptr);
  // A clone must point to the target graph, be found by id in its pool and have a count of 1,
  // which is the link from the copy.
  for (QVSG_NODE* clone : {copy->getGeometry(), copy->getAppearance()}) {
    EXPECT_EQ(clone->getSceneGraph(), &target);
    EXPECT_EQ(clone->getRefCount(), 1);
    EXPECT_EQ(target.getNodePool().findById(clone->getId()), clone);
  }
  EXPECT_EQ(copy->getGeometry()->getType(), Name("TRIM"));
  EXPECT_NE(copy->getGeometry(), mesh);
  EXPECT_NE(copy->getAppearance(), look);
}

}  // namespace
