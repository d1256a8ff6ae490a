// Thin wrapper of zlib for the compressed blocks of scene-graph streams.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVZip : public PoolObject {
 public:
  virtual ~QVZip() = default;

  // Output capacity used for n input bytes: n + floor(n / 1000) + 13.
  static uint32_t compressBound(uint32_t n);
  // zlib compress2 at level 9; the packed length, or 0 on any zlib error
  // (including a capacity that is too small).
  uint32_t compress(void* destination, uint32_t capacity, const void* source,
                    uint32_t sourceLength) const;
  // zlib uncompress; the unpacked length, or 0 on any zlib error (damaged
  // data, output longer than the capacity).
  uint32_t uncompress(void* destination, uint32_t capacity, const void* source,
                      uint32_t sourceLength) const;
};
