/*
 * Packs strided arrays of integers or floats into bit blocks and unpacks them again. The packers
 * scan the values for minimum and maximum, work out the exact size, and then write a header and
 * fixed-width offsets through writeBits; a first call with out null yields the size for the
 * buffer. The unpackers take the widths from the header and test them with Holds before readBits
 * touches the bytes. The element count is not stored in a block, so the reader must be given the
 * same count as the writer.
 */
#include "scenegraph/compact_array.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kSmallestNormal = 1.1754943508222875e-38;  // 2^-126
constexpr double kLargestFloat = 3.4028234663852886e38;

int BitLength(uint32_t value) {
  int n = 0;
  while (value != 0) {
    ++n;
    value >>= 1;
  }
  return n;
}

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. MaskOf(5) is 31.
uint32_t MaskOf(int width) {
  return width >= 32 ? 0xFFFFFFFFu : (width <= 0 ? 0u : (1u << width) - 1u);
}

// Copying by memcpy allows elements at unaligned addresses, and the offset is computed in 64 bits
// so that a large index times the stride cannot overflow. Four bytes are read whatever the field's
// width, so the last element needs four readable bytes too.
uint32_t LoadWord(const void* base, int32_t i, int32_t stride) {
  uint32_t word;
  std::memcpy(&word, static_cast<const uint8_t*>(base) + static_cast<int64_t>(i) * stride, 4);
  return word;
}

float LoadFloat(const void* base, int32_t i, int32_t stride) {
  float value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + static_cast<int64_t>(i) * stride, 4);
  return value;
}

void StoreWord(void* base, int32_t i, int32_t stride, uint32_t word) {
  std::memcpy(static_cast<uint8_t*>(base) + static_cast<int64_t>(i) * stride, &word, 4);
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Rounds up to whole bytes: 38 bits take 5 bytes.
int32_t BytesFor(uint64_t bits) { return static_cast<int32_t>((bits + 7) / 8); }

// Bits of a block of `length` bytes after the cursor has consumed `used`.
bool Holds(uint32_t length, uint64_t used, uint64_t more) {
  return used + more <= static_cast<uint64_t>(length) * 8;
}

}  // namespace

// Bits are joined by OR, hence the need for zeroed bytes. With the cursor at bit 6, writing 22
// (binary 10110) in 5 bits puts the low two bits, 10, into bits 6 and 7, and the remaining 101
// into bits 0 to 2 of the next byte.
void QVSG_COMPACT_ARRAY::writeBits(QVSG_BITCURSOR& cursor, uint32_t value, int n) {
  uint64_t bits = n >= 32 ? value : (value & MaskOf(n));
  while (n > 0) {
    const int room = 8 - cursor.bit;
    const int take = n < room ? n : room;
    *cursor.byte |= static_cast<uint8_t>((bits & MaskOf(take)) << cursor.bit);
    bits >>= take;
    n -= take;
    cursor.bit += take;
    if (cursor.bit == 8) {
      cursor.bit = 0;
      ++cursor.byte;
    }
  }
}

// The mirror of writeBits, gathering the low bits first. After a byte's last bit the cursor steps
// on without reading the next byte, so it may end one past the data.
uint32_t QVSG_COMPACT_ARRAY::readBits(QVSG_BITCURSOR& cursor, int n) {
  uint64_t value = 0;
  int filled = 0;
  while (filled < n) {
    const int room = 8 - cursor.bit;
    const int want = n - filled;
    const int take = want < room ? want : room;
    const uint64_t chunk = (static_cast<uint32_t>(*cursor.byte) >> cursor.bit) & MaskOf(take);
    value |= chunk << filled;
    filled += take;
    cursor.bit += take;
    if (cursor.bit == 8) {
      cursor.bit = 0;
      ++cursor.byte;
    }
  }
  return static_cast<uint32_t>(value);
}

int32_t QVSG_COMPACT_ARRAY::packInts(const void* values, int width, int32_t count,
                                     int32_t stride, uint8_t* out) {
  if (count < 0) return 0;
  const uint32_t mask = MaskOf(width);
  // For a count of 0 these start values survive: maximum - minimum wraps to 1, giving n = 1 and
  // the long form, so the block has 38 bits or 5 bytes. unpackInts with count 0 consumes the same
  // 5.
  uint32_t minimum = 0xFFFFFFFFu;
  uint32_t maximum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t v = LoadWord(values, i, stride) & mask;
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
  }
  const int n = BitLength(maximum - minimum);
  if (n > 31) return 0;  // the 5-bit field cannot say 32
  // A minimum of 0 has bit length 0 but is still written in one bit.
  const int w = minimum <= 1 ? 1 : BitLength(minimum);
  const bool shortForm = w < 27;
  // The fixed parts are 1 + 5 + 5 bits plus w, or 1 + 32 + 5; below w = 27 the short form is the
  // smaller one. For 10, 12 and 17, w is 4 and n is 3, so the block has 11 + 4 + 9 = 24 bits, 3
  // bytes.
  const uint64_t bits = (shortForm ? 11u + w : 38u) + static_cast<uint64_t>(n) * count;
  // Keeps the byte size within int32, the type it is returned in.
  if (bits > static_cast<uint64_t>(INT32_MAX) * 8) return 0;
  const int32_t size = BytesFor(bits);
  if (out == nullptr) return size;
  std::memset(out, 0, static_cast<size_t>(size));
  QVSG_BITCURSOR cursor{out, 0};
  if (shortForm) {
    writeBits(cursor, 1, 1);
    writeBits(cursor, static_cast<uint32_t>(w), 5);
    writeBits(cursor, minimum, w);
  } else {
    writeBits(cursor, 0, 1);
    writeBits(cursor, minimum, 32);
  }
  writeBits(cursor, static_cast<uint32_t>(n), 5);
  if (n != 0) {
    for (int32_t i = 0; i < count; ++i) {
      writeBits(cursor, (LoadWord(values, i, stride) & mask) - minimum, n);
    }
  }
  return size;
}

// All size tests come before the first store, so a return of 0 leaves the output untouched.
int32_t QVSG_COMPACT_ARRAY::unpackInts(const uint8_t* data, uint32_t length, int width,
                                       int32_t count, int32_t stride, void* out) {
  if (count < 0 || data == nullptr) return 0;
  // The writer's byte buffer is not written to; the cursor only reads.
  QVSG_BITCURSOR cursor{const_cast<uint8_t*>(data), 0};
  uint64_t used = 0;
  if (!Holds(length, used, 1)) return 0;
  const bool shortForm = readBits(cursor, 1) == 1;
  used += 1;
  int w = 32;
  if (shortForm) {
    if (!Holds(length, used, 5)) return 0;
    w = static_cast<int>(readBits(cursor, 5));
    used += 5;
  }
  // Covers the minimum and the 5 bits of n in one test, as both are read next.
  if (!Holds(length, used, static_cast<uint64_t>(w) + 5)) return 0;
  const uint32_t minimum = readBits(cursor, w);
  const int n = static_cast<int>(readBits(cursor, 5));
  used += static_cast<uint64_t>(w) + 5;
  if (!Holds(length, used, static_cast<uint64_t>(n) * static_cast<uint64_t>(count))) return 0;
  used += static_cast<uint64_t>(n) * static_cast<uint64_t>(count);
  const uint32_t mask = MaskOf(width);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t value = (n != 0 ? minimum + readBits(cursor, n) : minimum) & mask;
    // A whole word is stored as it is: the bits outside a narrower field
    // keep the caller's, and an output buffer of whole words is never read
    // before it is written.
    StoreWord(out, i, stride, mask == 0xFFFFFFFFu ? value : (LoadWord(out, i, stride) & ~mask) | value);
  }
  return BytesFor(used);
}

int32_t QVSG_COMPACT_ARRAY::packFloats(const void* values, int b, int32_t count,
                                       int32_t stride, uint8_t* out) {
  if (count < 0 || b < 1 || b > 31) return 0;
  double minimum = kLargestFloat;
  double maximum = -kLargestFloat;
  for (int32_t i = 0; i < count; ++i) {
    const double v = LoadFloat(values, i, stride);
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
  }
  // Comparisons with NaN are false, so NaN values do not take part in the scan. A count of 0
  // leaves the range negative, which ends up as an 8-byte block without codes.
  const double range = maximum - minimum;
  // Written as a negation so that a NaN range counts as zero too. Values that differ by less than
  // 2^-126 all come back as the minimum.
  const bool zeroRange = !(range >= kSmallestNormal);
  // 64 bits for minimum and range, 5 more for b. At b = 16, 1000 values take 69 + 16000 = 16069
  // bits, 2009 bytes.
  const uint64_t bits = zeroRange ? 64 : 69 + static_cast<uint64_t>(b) * count;
  if (bits > static_cast<uint64_t>(INT32_MAX) * 8) return 0;
  const int32_t size = BytesFor(bits);
  if (out == nullptr) return size;
  std::memset(out, 0, static_cast<size_t>(size));
  QVSG_BITCURSOR cursor{out, 0};
  writeBits(cursor, FloatBits(static_cast<float>(minimum)), 32);
  writeBits(cursor, FloatBits(zeroRange ? 0.0f : static_cast<float>(range)), 32);
  if (!zeroRange) {
    writeBits(cursor, static_cast<uint32_t>(b), 5);
    // The minimum gets code 0 and the maximum this greatest code, 65535 for b = 16. With minimum 0
    // and range 1, the value 0.5 scales to 32767.5, is stored as 32767 and unpacks to about
    // 0.499992.
    const double top = static_cast<double>((1u << b) - 1u);
    for (int32_t i = 0; i < count; ++i) {
      // The code is truncated toward zero, never rounded: every head file's
      // 16-bit float blocks are defined by it, so an unpacked value lies at
      // most one step below the value that was packed.
      const double q = std::trunc((LoadFloat(values, i, stride) - minimum) / range * top);
      // NaN and values outside the scanned range (there are none unless the
      // input holds NaN or infinities) are clamped to a valid code.
      const uint32_t code = q >= 0.0 ? (q <= top ? static_cast<uint32_t>(q) : (1u << b) - 1u) : 0u;
      writeBits(cursor, code, b);
    }
  }
  return size;
}

int32_t QVSG_COMPACT_ARRAY::unpackFloats(const uint8_t* data, uint32_t length, int32_t count,
                                         int32_t stride, void* out) {
  if (count < 0 || data == nullptr || length < 8) return 0;
  QVSG_BITCURSOR cursor{const_cast<uint8_t*>(data), 0};
  const float minimum = BitsFloat(readBits(cursor, 32));
  const float range = BitsFloat(readBits(cursor, 32));
  // The same threshold as in packFloats, so both sides agree on whether b and the codes follow.
  if (!(static_cast<double>(range) >= kSmallestNormal)) {
    for (int32_t i = 0; i < count; ++i) {
      std::memcpy(static_cast<uint8_t*>(out) + static_cast<int64_t>(i) * stride, &minimum, 4);
    }
    return 8;
  }
  uint64_t used = 64;
  if (!Holds(length, used, 5)) return 0;
  const int b = static_cast<int>(readBits(cursor, 5));
  used += 5;
  // With b = 0 the divisor top would be zero.
  if (b == 0) return 0;
  if (!Holds(length, used, static_cast<uint64_t>(b) * static_cast<uint64_t>(count))) return 0;
  used += static_cast<uint64_t>(b) * static_cast<uint64_t>(count);
  const double top = static_cast<double>((1u << b) - 1u);
  for (int32_t i = 0; i < count; ++i) {
    const double q = readBits(cursor, b);
    // Computed in double and narrowed once, at the end.
    const float value = static_cast<float>(q / top * range + minimum);
    std::memcpy(static_cast<uint8_t*>(out) + static_cast<int64_t>(i) * stride, &value, 4);
  }
  return BytesFor(used);
}
