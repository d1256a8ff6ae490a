// The 16-byte identifier of one job, made by the job runner and stored in
// the head's creation record.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

struct JobIdentifier : public PoolObject {
  uint8_t bytes[16] = {};
};
