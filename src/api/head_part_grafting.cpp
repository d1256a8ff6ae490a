#include "api/head_part_grafting.h"

#include <new>
#include <vector>

#include "foundation/error_model.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/named_group.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

const uint32_t kGroupTag = QVSG_GROUPINGTRANSFORM::kTag;

QVSG_GROUPINGTRANSFORM* NewGroup(QVSG_SCENEGRAPH& target) {
  QVSG_NODE* node = QVSG_NODE::createNode(kGroupTag);
  // Out of memory sets no internal code: the job ends with result 21.
  if (node == nullptr) throw std::bad_alloc();
  node->setSceneGraph(&target);
  return static_cast<QVSG_GROUPINGTRANSFORM*>(node);
}

// A template read into a scene graph of its own. ZEP_ERR_TEMPLATE_FILE when
// the file does not read whole or has no root group.
void ReadTemplate(QVSG_STREAM& stream, QVSG_SCENEGRAPH& graph) {
  graph.init();
  if (graph.readFile(stream) != 0 || graph.getRoot() == nullptr) {
    RaiseError(ZEP_ERR_TEMPLATE_FILE);
  }
}

// The target takes the source's poses when it has none yet.
void TakePosesWhenEmpty(const QVSG_SCENEGRAPH& source, QVSG_SCENEGRAPH& target) {
  if (target.getPoseSet().getNumPoses() == 0) target.getPoseSet().copy(source.getPoseSet());
}

void SortForWriting(QVSG_SCENEGRAPH& target) {
  target.getNodePool().sortForWriting(target.getRoot());
}

}  // namespace

QVSG_GROUPINGTRANSFORM* CloneGroupTree(const QVSG_GROUPINGTRANSFORM& group,
                                       QVSG_SCENEGRAPH& target) {
  // Depth first with a stack of its own, so that a deep template cannot
  // exhaust the call stack: a group is completed (content copied, added to
  // the pool, attached to its parent's clone) once all its children are.
  struct Frame {
    const QVSG_GROUPINGTRANSFORM* source;
    QVSG_GROUPINGTRANSFORM* clone;
    int32_t nextChild;
  };
  std::vector<Frame> stack;
  try {
    stack.push_back({&group, NewGroup(target), 0});
    for (;;) {
      Frame& top = stack.back();
      if (top.nextChild < top.source->getNumChildren()) {
        const QVSG_GROUPINGTRANSFORM* child = top.source->getChild(top.nextChild++);
        if (child != nullptr) stack.push_back({child, NewGroup(target), 0});
        continue;
      }
      top.clone->copyForeignNode(top.source);
      if (target.getNodePool().addNode(top.clone) < 0) throw std::bad_alloc();
      QVSG_GROUPINGTRANSFORM* done = top.clone;
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().clone->addChild(done);
    }
  } catch (...) {
    // The clones still on the stack are in no pool; the groups below them
    // are, and the pool deletes them once nothing refers to them.
    for (Frame& frame : stack) delete frame.clone;
    throw;
  }
}

void GraftGroup(const QVSG_SCENEGRAPH& source, QVSG_SCENEGRAPH& target,
                const QVSG_GROUPINGTRANSFORM& sourceGroup, QVSG_GROUPINGTRANSFORM& targetGroup) {
  targetGroup.addChild(CloneGroupTree(sourceGroup, target));
  SortForWriting(target);
  TakePosesWhenEmpty(source, target);
}

void GraftNamedGroup(const QVSG_SCENEGRAPH& source, QVSG_SCENEGRAPH& target, uint32_t sourceName,
                     uint32_t targetName) {
  QVSG_GROUPINGTRANSFORM* targetGroup = FindGroup(target, targetName);
  const QVSG_GROUPINGTRANSFORM* sourceGroup = FindGroup(source, sourceName);
  if (targetGroup == nullptr || sourceGroup == nullptr) RaiseError(ZEP_ERR_GRAFT_GROUP);
  GraftGroup(source, target, *sourceGroup, *targetGroup);
}

void GraftHeadTemplate(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target) {
  QVSG_SCENEGRAPH head;
  ReadTemplate(stream, head);
  // The reconstruction morphs the head through its template points.
  if (head.getNodePool().findNode(MakeTag("FPCO"), MakeTag("MOFP")) == nullptr) {
    RaiseError(ZEP_ERR_TEMPLATE_FILE);
  }
  if (target.getRoot() == nullptr) {
    target.setRoot(CloneGroupTree(*head.getRoot(), target));
    TakePosesWhenEmpty(head, target);
  } else {
    GraftNamedGroup(head, target, MakeTag("henw"), MakeTag("BYRT"));
  }
  SortForWriting(target);
}

void GraftHair(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target) {
  QVSG_SCENEGRAPH hair;
  ReadTemplate(stream, hair);
  GraftNamedGroup(hair, target, MakeTag("hgrp"), MakeTag("grt "));
  SortForWriting(target);
}

void GraftSpecs(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target) {
  QVSG_SCENEGRAPH specs;
  ReadTemplate(stream, specs);
  QVSG_GROUPINGTRANSFORM* skullBase = FindGroup(target, MakeTag("SKBA"));
  const QVSG_GROUPINGTRANSFORM* geometry = FindGroup(specs, MakeTag("SGEO"));
  if (skullBase == nullptr || geometry == nullptr) RaiseError(ZEP_ERR_GRAFT_GROUP);
  skullBase->addChild(CloneGroupTree(*geometry, target));
  SortForWriting(target);
  TakePosesWhenEmpty(specs, target);
}
