// Texture projections: a point goes through the projection's matrix, is
// projected to (u, v) in 0 .. 1, and is mapped into the target box (its x
// range is the u range, its y range the v range).
#pragma once

#include "foundation/small_block_pool.h"
#include "scenegraph/bbox.h"
#include "scenegraph/matrix4x4.h"

class QV_PROJECTION : public PoolObject {
 public:
  QV_PROJECTION() { target.set(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f); }
  virtual ~QV_PROJECTION() = default;
  QV_PROJECTION(const QV_PROJECTION&) = delete;
  QV_PROJECTION& operator=(const QV_PROJECTION&) = delete;

  virtual void project(const float p[4], float* u, float* v) const = 0;
  // p' = matrix p, project, then into the target box.
  void map(float x, float y, float z, float w, float* u, float* v) const;

  QVSG_MATRIX4X4 matrix;
  QVSG_BBOX target;
  QVSG_BBOX source;
};

// (u, v) = (x, y).
class QV_PLANARPROJECTION : public QV_PROJECTION {
 public:
  void project(const float p[4], float* u, float* v) const override;
};

// Around the vertical axis through the middle of the source box's z range:
// u from the angle (the front three times as dense as the back), v the
// height, bent over the top of the head above 0.8.
class QV_CYLPROJECTION : public QV_PROJECTION {
 public:
  void project(const float p[4], float* u, float* v) const override;
};
