// Packed array blocks: unpacking with lengths and counts taken from the
// input, reading them as record blocks through a memory stream, and packing
// then unpacking values taken from the input.
//
// Input: mode byte, count (u16), width byte, then the block bytes (or the
// values to pack).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scenegraph/compact_array.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/packed_array_block.h"
#include "scenegraph/tag.h"

namespace {

// Traps on a broken property, which ends the process as a crash would, so a wrong result stops the
// run just as a bad read does. Unlike assert, it stays active under NDEBUG.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Takes size / 4 whole values and drops up to three trailing bytes. Packing runs twice: with a
// null output to learn the size, then into a buffer of exactly that size.
void RoundTripInts(const uint8_t* data, size_t size, int width) {
  const int32_t count = static_cast<int32_t>(size / 4);
  std::vector<uint32_t> values(static_cast<size_t>(count));
  if (count > 0) std::memcpy(values.data(), data, static_cast<size_t>(count) * 4);
  const int32_t packedSize = QVSG_COMPACT_ARRAY::packInts(values.data(), width, count, 4, nullptr);
  // Width 32 has its own case because shifting a 32-bit value by 32 is undefined. Width 5 gives
  // 0x1F.
  const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (width <= 0 ? 0u : (1u << width) - 1u);
  if (packedSize == 0) {
    // Refused only when the range needs 32 bits.
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (uint32_t v : values) {
      lo = (v & mask) < lo ? (v & mask) : lo;
      hi = (v & mask) > hi ? (v & mask) : hi;
    }
    // Empty input must not yield size 0. Masked values 0 and 0x80000000 may be refused; at width
    // 31 or less the range cannot reach that limit, so a refusal traps.
    Check(count > 0 && hi - lo >= 0x80000000u);
    return;
  }
  std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
  Check(QVSG_COMPACT_ARRAY::packInts(values.data(), width, count, 4, packed.data()) == packedSize);
  // The filler shows whether unpacking leaves the bits above the width alone: at width 8 each
  // result must read 0x5A5A5Axx.
  std::vector<uint32_t> back(static_cast<size_t>(count), 0x5A5A5A5Au);
  Check(QVSG_COMPACT_ARRAY::unpackInts(packed.data(), static_cast<uint32_t>(packedSize), width,
                                       count, 4, back.data()) == packedSize);
  for (int32_t i = 0; i < count; ++i) {
    Check((back[i] & mask) == (values[i] & mask));
    Check((back[i] & ~mask) == (0x5A5A5A5Au & ~mask));
  }
}

void RoundTripFloats(const uint8_t* data, size_t size) {
  const int32_t count = static_cast<int32_t>(size / 4);
  std::vector<float> values(static_cast<size_t>(count));
  if (count > 0) std::memcpy(values.data(), data, static_cast<size_t>(count) * 4);
  double lo = 3.4028234663852886e38, hi = -3.4028234663852886e38;
  bool finite = true;
  for (float v : values) {
    // NaN fails both comparisons below and would leave lo and hi unchanged, so it needs this
    // separate flag.
    finite = finite && std::isfinite(v);
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  const int32_t packedSize = QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, count, 4, nullptr);
  Check(packedSize >= 8);
  std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
  QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, count, 4, packed.data());
  std::vector<float> back(static_cast<size_t>(count));
  Check(QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), static_cast<uint32_t>(packedSize), count,
                                         4, back.data()) == packedSize);
  // Such values must still pack and unpack with matching sizes; only the accuracy test is skipped.
  if (!finite || count == 0 || !std::isfinite(hi - lo) || hi - lo > 1e30) return;
  const double step = (hi - lo) / 65535.0;
  for (int32_t i = 0; i < count; ++i) {
    // For values from 0 to 65535, step is 1 and tolerance about 1.07, so a result may lie 1.07
    // above or 2.07 below its original. The last term keeps the tolerance above zero when all
    // values are 0.
    const double tolerance = step + 1e-6 * (std::fabs(lo) + std::fabs(hi)) + 1e-30;
    Check(back[i] <= values[i] + tolerance && back[i] >= values[i] - step - tolerance);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  // Low byte first: bytes 0x10, 0x01 give 272. The range is 0 to 65535, never negative.
  const int32_t count = data[1] | (data[2] << 8);
  const int width = data[3] % 33;
  const uint8_t* block = data + 4;
  const size_t length = size - 4;
  // The block gets a buffer of its own so that ASan sees reads past its end.
  const std::vector<uint8_t> bytes(block, block + length);
  // The extra last element is a guard: the unpacking cases must leave it unchanged, even when
  // count is 0.
  std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0x77777777u);
  switch (mode % 5) {
    case 0: {
      const int32_t used = QVSG_COMPACT_ARRAY::unpackInts(
          bytes.data(), static_cast<uint32_t>(length), width, count, 4, out.data());
      Check(used >= 0 && static_cast<size_t>(used) <= length);
      Check(out[static_cast<size_t>(count)] == 0x77777777u);
      break;
    }
    case 1: {
      // Floats fill the same buffer slot for slot at a stride of 4, so the guard can still be
      // compared as an integer.
      const int32_t used = QVSG_COMPACT_ARRAY::unpackFloats(
          bytes.data(), static_cast<uint32_t>(length), count, 4, out.data());
      Check(used >= 0 && static_cast<size_t>(used) <= length);
      Check(out[static_cast<size_t>(count)] == 0x77777777u);
      break;
    }
    case 2: {
      // The bytes as a record: tag, length, block (plain or compressed).
      QVSG_MEMORYSTREAM s;
      s.setReadBuffer(bytes.data(), static_cast<uint32_t>(length));
      // Bits 3 and 4 vary independently of the case: mode 12 reads compressed integers, mode 17
      // plain floats.
      if (mode & 8) s.setCompression(true);
      const int code = (mode & 16)
                           ? ReadPackedFloats(s, MakeTag("NMSZ"), out.data(), count)
                           : ReadPackedInts(s, MakeTag("TRSZ"), out.data(), count, 4, width);
      Check(code == 0 || code == 3 || code == 8);
      // Success requires a stream that has not failed; an error code may come with either state.
      Check(code != 0 || !s.hasFailed());
      Check(out[static_cast<size_t>(count)] == 0x77777777u);
      break;
    }
    // The round trips ignore count and take as many values as the block bytes hold.
    case 3: RoundTripInts(bytes.data(), length, width); break;
    case 4: RoundTripFloats(bytes.data(), length); break;
  }
  return 0;
}
