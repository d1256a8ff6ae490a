/*
 * Computes the world matrix of each group during a scene walk and leaves it on the group and its
 * feature-point leaves as user data, which the second callback deletes. The matrix stack holds the
 * matrices of the enclosing groups, so each successful push must be matched by the pop in
 * postTraverse.
 */
#include "finishing/fp_location_callbacks.h"

#include "finishing/group_world_matrix.h"
#include "finishing/world_space_user_data.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"

namespace {

// The node's record of kind T, made (replacing user data of another kind)
// when it has none.
template <typename T>
T* RecordOf(QVSG_NODE* node) {
  T* record = dynamic_cast<T*>(node->userData);
  if (record == nullptr) {
    record = new T;
    // The old user data is deleted after this check, so a failed allocation leaves the node
    // unchanged.
    if (record == nullptr) return nullptr;
    delete node->userData;
    node->userData = record;
  }
  return record;
}

}  // namespace

bool QVFindFPsLocationCallback::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  QVSG_MATRIX4X4 world;
  ComputeGroupWorldMatrix(matrixStack, *group, world);
  if (matrixStack.push(world) == nullptr) return true;
  // A record that cannot be allocated is skipped and the walk goes on, since the children need
  // just the stacked matrix.
  if (GTUserData* record = RecordOf<GTUserData>(group)) record->worldMatrix.assign(world);
  for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
    QVSG_NODE* leaf = group->getLeaf(i);
    if (leaf == nullptr || leaf->getType() != QVSG_FPCOORDS::kTag) continue;
    if (FPUserData* record = RecordOf<FPUserData>(leaf)) record->worldMatrix.assign(world);
  }
  return false;
}

void QVFindFPsLocationCallback::postTraverse(QVSG_GROUPINGTRANSFORM*) { PopAndDelete(matrixStack); }

bool QVFindFPsLocationCleanUpCallback::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  delete group->userData;
  group->userData = nullptr;
  for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
    QVSG_NODE* leaf = group->getLeaf(i);
    if (leaf == nullptr || leaf->getType() != QVSG_FPCOORDS::kTag) continue;
    delete leaf->userData;
    leaf->userData = nullptr;
  }
  return false;
}
