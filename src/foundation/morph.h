// QV_MORPH: a smooth 3-D point mapping fitted to pairs of corresponding
// points. Point sets are QV_MATRIX objects with one point per row; columns
// 0, 1, 2 are x, y, z (further columns are ignored).
#pragma once

#include "foundation/qv_matrix.h"
#include "foundation/small_block_pool.h"

class QV_MORPH : public PoolObject {
 public:
  virtual ~QV_MORPH() = default;

  // Fits the morph so that every source point maps onto its target.
  virtual void Fit(const QV_MATRIX& source, const QV_MATRIX& target) = 0;
  // The steps of Fit, for callers that run them one by one.
  virtual void BuildSystem(const QV_MATRIX& points) = 0;
  virtual void SetSourcePoints(const QV_MATRIX& points) = 0;
  virtual void SolveCoefficients(const QV_MATRIX& target) = 0;
  // Maps one point.
  virtual void MapPoint(float x, float y, float z, float* outX, float* outY,
                        float* outZ) const = 0;
  // Bytes of fitted data the morph holds.
  virtual int GetDataSize() const { return 0; }
};
