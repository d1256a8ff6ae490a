// The fit state of a shape-model search: a similarity pose and the shape
// parameters b, one per mode.
#pragma once

#include "foundation/float_vector.h"
#include "foundation/small_block_pool.h"

// X = m00 x + m01 y + tx, Y = m10 x + m11 y + ty, with m00 = m11 = s cos theta,
// m10 = s sin theta, m01 = -m10.
struct SimilarityPose {
  float scale;
  float angle;
  float tx;
  float ty;
  float m00;
  float m10;
  float m01;
  float m11;
};

class ShapeFit : public PoolObject {
 public:
  // Scale 1, angle 0, translation (555, 700), identity matrix, b = [0].
  ShapeFit();
  // The pose, and b through QVFloatVector::Assign: a b of another length
  // raises ZEP_ERR_SIZE_MISMATCH.
  void CopyFrom(const ShapeFit& other);

  SimilarityPose pose;
  QVFloatVector b;
};
