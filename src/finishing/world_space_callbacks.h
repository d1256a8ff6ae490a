// Walks that read or set one group's placement in world space. Each keeps
// the world matrices of the groups it has entered on a matrix stack and
// stops at its target: the target's subtree is not entered (so a target
// nested below another match is never reached). The first three name their
// target by node identity, WSPACECALLBACK by name and class tag. A group
// whose matrix cannot be stacked for want of memory is skipped.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/traverse_callback.h"
#include "scenegraph/vector3.h"

// Copies the target's world matrix into `out`; out stays as it was when the
// walk does not reach the target.
class QVGetWorldSpaceMatrixCallback : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  QVGetWorldSpaceMatrixCallback(const QVSG_GROUPINGTRANSFORM* target, QVSG_MATRIX4X4& out)
      : target(target), out(out) {}
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  const QVSG_GROUPINGTRANSFORM* target;
  QVSG_MATRIX4X4& out;
  QVSG_MATRIXSTACK matrixStack;
};

// Gives the target the local transformation that makes its world matrix
// `world` (inverse (parent's world) * world; world itself at the root). The
// parent's world matrix is used through the identity when it is singular.
class QVSetWorldSpaceMatrixCallback : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  QVSetWorldSpaceMatrixCallback(const QVSG_GROUPINGTRANSFORM* target, const QVSG_MATRIX4X4& world)
      : target(target), world(world) {}
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  const QVSG_GROUPINGTRANSFORM* target;
  QVSG_MATRIX4X4 world;
  QVSG_MATRIXSTACK matrixStack;
};

// Moves the target's world origin to `location`, keeping its world rotation
// and scale: only the local translation is replaced (at the root by the
// location itself).
class QVSetWorldSpaceLocationCallback : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  QVSetWorldSpaceLocationCallback(const QVSG_GROUPINGTRANSFORM* target,
                                  const QVSG_VECTOR3& location)
      : target(target), location(location) {}
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  const QVSG_GROUPINGTRANSFORM* target;
  QVSG_VECTOR3 location;
  QVSG_MATRIXSTACK matrixStack;
};

// Finds the world matrix of the group with a given name and class tag. A
// later match of a walk overwrites an earlier one; a walk without a match
// leaves the result as it was (the identity, or an earlier target's matrix
// when the callback is reused), which HasMatch tells apart.
class WSPACECALLBACK : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  // Replaces the target and forgets whether the old one was found.
  void SetTarget(uint32_t name, uint32_t type);
  void GetResult(QVSG_MATRIX4X4& out) const { out.assign(result); }
  // True when a walk since the last SetTarget has found the target.
  bool HasMatch() const { return matched; }

  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  uint32_t targetName = 0;
  uint32_t targetType = 0;
  bool matched = false;
  QVSG_MATRIX4X4 result;
  QVSG_MATRIXSTACK matrixStack;
};
