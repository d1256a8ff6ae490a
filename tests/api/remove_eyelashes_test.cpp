// The eyelash groups of the head for gender code 1.
#include <gtest/gtest.h>

#include <string>

#include "api/controller.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;

// Reads each 32-bit name from its lowest byte up, which gives back the four letters in order, and
// puts '|' after each child. The text therefore shows both which children are left and the order
// they stand in.
std::string ChildNames(const QVSG_GROUPINGTRANSFORM& group) {
  std::string names;
  for (int32_t i = 0; i < group.getNumChildren(); ++i) {
    const uint32_t name = group.getChild(i)->getName();
    for (int k = 0; k < 4; ++k) names += static_cast<char>((name >> (8 * k)) & 0xFF);
    names += '|';
  }
  return names;
}

// "grt " with the children etrw, eblw, hgrp, etlw, ebrw, eblw.
QVSG_GROUPINGTRANSFORM* BuildHead(QVSG_SCENEGRAPH& graph) {
  graph.init();
  auto* root = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "grt");
  graph.setRoot(root);
  // "eblw" stands in the list twice, so the tests can tell the removal of the first match from the
  // removal of every match.
  for (const char* name : {"etrw", "eblw", "hgrp", "etlw", "ebrw", "eblw"}) {
    root->addChild(AddNode<QVSG_GROUPINGTRANSFORM>(graph, name));
  }
  return root;
}

TEST(RemoveEyelashes, TheFirstGroupOfEachEyelashNameGoes) {
  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = BuildHead(graph);
  ZEPController::RemoveEyelashes(graph, true);
  // Of the six children etrw, the first eblw, etlw and ebrw are gone; hgrp and the second eblw
  // keep their order.
  EXPECT_EQ(ChildNames(*root), "hgrp|eblw|");
}

TEST(RemoveEyelashes, NothingWithoutTheFlagOrWithoutTheGroup) {
  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = BuildHead(graph);
  ZEPController::RemoveEyelashes(graph, false);
  EXPECT_EQ(ChildNames(*root), "etrw|eblw|hgrp|etlw|ebrw|eblw|");

  QVSG_SCENEGRAPH other;
  other.init();
  auto* group = AddNode<QVSG_GROUPINGTRANSFORM>(other, "HEAD");
  // The child bears an eyelash name, so its survival shows that a matching name alone is not
  // enough.
  group->addChild(AddNode<QVSG_GROUPINGTRANSFORM>(other, "eblw"));
  other.setRoot(group);
  ZEPController::RemoveEyelashes(other, true);  // no "grt ": nothing to do
  EXPECT_EQ(group->getNumChildren(), 1);
  EXPECT_EQ(group->getChild(0)->getName(), Name("eblw"));
}

}  // namespace
