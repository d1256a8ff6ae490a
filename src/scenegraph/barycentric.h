// Empty helper object that the finishing stage constructs and destroys
// around its own work.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_BARYCENTRIC : public PoolObject {
 public:
  virtual ~QVSG_BARYCENTRIC() = default;
};
