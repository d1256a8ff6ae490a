#include "finishing/world_space_callbacks.h"

#include "finishing/group_world_matrix.h"
#include "scenegraph/grouping_transform.h"

namespace {

// The inverse of the top of the stack, or the identity when the stack is
// empty or the top is singular.
QVSG_MATRIX4X4 InverseOfTop(const QVSG_MATRIXSTACK& stack) {
  QVSG_MATRIX4X4 inverse;
  if (stack.top() != nullptr) inverse.invert(*stack.top());
  return inverse;
}

// Pushes the group's world matrix; true (skip the subtree) when it cannot
// be stacked.
bool PushWorld(QVSG_MATRIXSTACK& stack, const QVSG_MATRIX4X4& world) {
  return stack.push(world) == nullptr;
}

}  // namespace

bool QVGetWorldSpaceMatrixCallback::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  QVSG_MATRIX4X4 groupWorld;
  ComputeGroupWorldMatrix(matrixStack, *group, groupWorld);
  if (group == target) {
    out.assign(groupWorld);
    return true;
  }
  return PushWorld(matrixStack, groupWorld);
}

void QVGetWorldSpaceMatrixCallback::postTraverse(QVSG_GROUPINGTRANSFORM*) {
  PopAndDelete(matrixStack);
}

bool QVSetWorldSpaceMatrixCallback::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  if (group == target) {
    QVSG_MATRIX4X4 local;
    local.multiply(InverseOfTop(matrixStack), world);
    group->getTransformation()->setFromMatrix(local);
    return true;
  }
  QVSG_MATRIX4X4 groupWorld;
  ComputeGroupWorldMatrix(matrixStack, *group, groupWorld);
  return PushWorld(matrixStack, groupWorld);
}

void QVSetWorldSpaceMatrixCallback::postTraverse(QVSG_GROUPINGTRANSFORM*) {
  PopAndDelete(matrixStack);
}

bool QVSetWorldSpaceLocationCallback::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  if (group == target) {
    // inverse (top) * W, W being the group's world matrix with its
    // translation replaced, keeps the local rotation and scale and gives
    // the local translation inverse (top) * location: set only that part,
    // so that rotation and scale stay exactly as they are. At the root the
    // location itself becomes the translation.
    const float world[4] = {location.x, location.y, location.z, 1.0f};
    float local[4];
    InverseOfTop(matrixStack).transform(world, local);
    group->getTransformation()->setTranslation(local[0], local[1], local[2]);
    return true;
  }
  QVSG_MATRIX4X4 groupWorld;
  ComputeGroupWorldMatrix(matrixStack, *group, groupWorld);
  return PushWorld(matrixStack, groupWorld);
}

void QVSetWorldSpaceLocationCallback::postTraverse(QVSG_GROUPINGTRANSFORM*) {
  PopAndDelete(matrixStack);
}

void WSPACECALLBACK::SetTarget(uint32_t name, uint32_t type) {
  targetName = name;
  targetType = type;
  matched = false;
}

bool WSPACECALLBACK::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  QVSG_MATRIX4X4 groupWorld;
  ComputeGroupWorldMatrix(matrixStack, *group, groupWorld);
  if (group->getName() == targetName && group->getType() == targetType) {
    result.assign(groupWorld);
    matched = true;
    return true;
  }
  return PushWorld(matrixStack, groupWorld);
}

void WSPACECALLBACK::postTraverse(QVSG_GROUPINGTRANSFORM*) { PopAndDelete(matrixStack); }
