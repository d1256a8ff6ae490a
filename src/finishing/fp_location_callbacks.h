// The walks that attach world matrices to groups and feature-point sets
// (world_space_user_data.h) and remove them again. A location walk may be
// repeated: records still attached are reused and their matrices refreshed.
// Read the records only between a location walk and the next clean-up walk.
#pragma once

#include "foundation/small_block_pool.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/traverse_callback.h"

class QVFindFPsLocationCallback : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  // Pushes the group's world matrix and stores it in the group's record and
  // in the record of each of its feature-point sets. A node that carries
  // user data of another kind gets a fresh record in its place. False,
  // unless the matrix cannot be stacked for want of memory (the subtree is
  // then skipped).
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  QVSG_MATRIXSTACK matrixStack;
};

class QVFindFPsLocationCleanUpCallback : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  // Deletes the user data of the group and of its feature-point sets,
  // whatever its kind. Always false.
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM*) override {}
};
