/*
 * Checks that the node factory turns each listed class tag into a node with id 0, no references
 * and no scene graph, and answers other tags with null.
 */
#include <gtest/gtest.h>

#include "scenegraph/leaf.h"
#include "scenegraph/node.h"
#include "scenegraph/tag.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::Name;

// Every class tag the factory makes. Node classes built elsewhere add their
// tags here as they join the factory.
const char* const kFactoryTags[] = {
    "GRPT", "SHPE", "PNTA", "NRMA", "TXCA", "BOWA", "MEMB", "FPCO", "APPE", "MATL", "PXLT", "CREA", "ENHA", "THMB", "SOND", "SCAC", "V3AC", "QUAC",
};

TEST(NodeFactoryTest, MakesAnEmptyNodeOfEveryKnownClass) {
  for (const char* tag : kFactoryTags) {
    QVSG_NODE* node = QVSG_NODE::createNode(Name(tag));
    ASSERT_NE(node, nullptr) << tag;
    EXPECT_EQ(node->getType(), Name(tag)) << tag;
    EXPECT_EQ(node->type, Name(tag)) << tag;
    EXPECT_EQ(node->getId(), 0u) << tag;
    EXPECT_EQ(node->getRefCount(), 0) << tag;
    EXPECT_EQ(node->getSceneGraph(), nullptr) << tag;
    // The node is in no pool and has no owner, so the test deletes it.
    delete node;
  }
}

// Tags are compared exactly: "grpt" fails although "GRPT" is known, and 0 is no tag.
TEST(NodeFactoryTest, UnknownTagsAndClassesWithoutEntryGiveNull) {
  for (const char* tag : {"MSHT", "PMRD", "????", "grpt", "XXXX", "NODE"}) {
    EXPECT_EQ(QVSG_NODE::createNode(Name(tag)), nullptr) << tag;
  }
  EXPECT_EQ(QVSG_NODE::createNode(0), nullptr);
}

}  // namespace
