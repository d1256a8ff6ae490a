// ZEPLANDMARKS: adds the landmark point set that a host uses to place the
// head. The controller makes one on its stack after the creation record.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_SCENEGRAPH;

class ZEPLANDMARKS : public PoolObject {
 public:
  ZEPLANDMARKS() = default;
  virtual ~ZEPLANDMARKS() = default;
  ZEPLANDMARKS(const ZEPLANDMARKS&) = delete;
  ZEPLANDMARKS& operator=(const ZEPLANDMARKS&) = delete;

  // Raises 36 when the set does not receive all its points.
  void CreateLandmarks(QVSG_SCENEGRAPH& sceneGraph);
};
