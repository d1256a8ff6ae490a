/*
 * Helpers for walks that keep ancestor matrices on a stack: one combines the top with a group's
 * own transformation, one discards the top, one starts the walk.
 */
#include "finishing/group_world_matrix.h"

#include "scenegraph/grouping_transform.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/scene_graph.h"

void ComputeGroupWorldMatrix(const QVSG_MATRIXSTACK& stack, const QVSG_GROUPINGTRANSFORM& group,
                             QVSG_MATRIX4X4& world) {
  QVSG_MATRIX4X4 local;
  group.getTransformation()->toMatrix(local);
  const QVSG_MATRIX4X4* top = stack.top();
  if (top != nullptr) {
    // The local transformation acts first: a local shift of 1 under a parent scale of 2 becomes 2.
    world.multiply(*top, local);
  } else {
    world.assign(local);
  }
}

void PopAndDelete(QVSG_MATRIXSTACK& stack) { delete stack.pop(); }

void WalkFromRoot(QVSG_SCENEGRAPH& graph, QVSG_TRAVERSECALLBACK& callback) {
  QVSG_GROUPINGTRANSFORM* root = graph.getRoot();
  if (root != nullptr) root->traverse(&callback);
}
