// Packed array blocks of the compact record form.
//
// Integer block: short flag (1 bit); w (5 bits, short form only); the
// minimum in w bits (short form, used when its bit length is below 27) or 32
// bits; n (5 bits), the bit length of maximum - minimum; n bits per value of
// value - minimum (absent when n = 0); zero padding to a byte boundary.
// Float block: minimum and range as 32-bit float patterns; when the range is
// not below 2^-126: b (5 bits) and b bits per value of
// the nearest integer to (value - minimum) / range * (2^b - 1); zero padding.
// Bits are stored least significant first. Arrays are strided: element i
// lies at base + i * stride bytes.
//
// A block whose integer range needs 32 bits (2^31 or more) cannot be coded:
// packInts returns 0 for it, and the stream helpers fail the stream instead
// of writing a wrong block. Unpacking checks the block against the bytes it
// is given and returns 0 for a block that announces more bits than they hold.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

// A bit position: a byte and a bit offset 0 to 7 within it.
struct QVSG_BITCURSOR {
  uint8_t* byte = nullptr;
  int bit = 0;
};

class QVSG_COMPACT_ARRAY : public PoolObject {
 public:
  virtual ~QVSG_COMPACT_ARRAY() = default;

  // Appends the low n bits (0 to 32) of value into zeroed bytes.
  static void writeBits(QVSG_BITCURSOR& cursor, uint32_t value, int n);
  // The next n bits (0 to 32); the caller has checked they exist.
  static uint32_t readBits(QVSG_BITCURSOR& cursor, int n);

  // With out null: the block's size in bytes; otherwise the block is written
  // into out (size bytes, zeroed first) and its size returned. Values are
  // masked to width bits and compared unsigned. 0 when the range cannot be
  // coded or count is negative.
  static int32_t packInts(const void* values, int width, int32_t count, int32_t stride,
                          uint8_t* out);
  // Reads one integer block from data[0, length) into count words: the low
  // width bits of each word are replaced, the others keep their value. The
  // bytes consumed, or 0 when the block is malformed or longer than length.
  static int32_t unpackInts(const uint8_t* data, uint32_t length, int width, int32_t count,
                            int32_t stride, void* out);
  // As packInts for floats quantised to b bits (1 to 31; all writers use 16).
  // NaN and out-of-range codes are clamped. 0 for a b outside 1 to 31.
  static int32_t packFloats(const void* values, int b, int32_t count, int32_t stride,
                            uint8_t* out);
  // Reads one float block from data[0, length) into count floats; 0 when the
  // block is malformed (b of 0) or longer than length.
  static int32_t unpackFloats(const uint8_t* data, uint32_t length, int32_t count,
                              int32_t stride, void* out);
};
