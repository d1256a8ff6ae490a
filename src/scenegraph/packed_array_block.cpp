/*
 * Frames a packed array as a tag, a length and bytes, and takes it apart again. The two templates
 * do the stream work and own the temporary buffer, while the public functions only bind their
 * array arguments into a callback, so integers and floats share one set of error paths.
 */
#include "scenegraph/packed_array_block.h"

#include "scenegraph/compact_array.h"
#include "scenegraph/core.h"

namespace {

template <typename Pack>
int WriteBlock(QVSG_STREAM& stream, uint32_t tag, Pack pack) {
  // The first call, with no buffer, only yields the size; the second fills exactly that many
  // bytes, so both must see the same values.
  const int32_t size = pack(nullptr);
  uint8_t* bytes = size > 0 ? PoolNewArray<uint8_t>(static_cast<size_t>(size)) : nullptr;
  if (bytes == nullptr) {
    stream.setFailed();
    return kReadNoMemory;
  }
  pack(bytes);
  stream.writeUInt(tag);
  stream.writeUInt(static_cast<uint32_t>(size));
  stream.writeBytes(bytes, static_cast<uint32_t>(size));
  PoolDeleteArray(bytes);
  return kReadOk;
}

template <typename Unpack>
int ReadBlock(QVSG_STREAM& stream, uint32_t tag, Unpack unpack) {
  uint32_t readTag = 0;
  stream.readUInt(&readTag);
  if (readTag != tag) return kReadUnexpectedTag;
  uint32_t length = 0;
  stream.readUInt(&length);
  // Checked before allocating, so a corrupt length of, say, 4000000000 cannot request that much
  // memory.
  if (!stream.checkCount(length, 1)) return kReadUnexpectedTag;
  // An empty block still gets one byte, so null means only a failed allocation and unpack decides
  // whether zero length is acceptable.
  uint8_t* bytes = PoolNewArray<uint8_t>(length == 0 ? 1 : length);
  if (bytes == nullptr) return kReadNoMemory;
  stream.readBytes(bytes, length);
  int code = kReadOk;
  // The failure test comes first, keeping unpack away from bytes that were not fully read.
  if (stream.hasFailed() || unpack(bytes, length) == 0) {
    stream.setFailed();
    code = kReadUnexpectedTag;
  }
  PoolDeleteArray(bytes);
  return code;
}

}  // namespace

int WritePackedInts(QVSG_STREAM& stream, uint32_t tag, const void* values, int32_t count,
                    int32_t stride, int width) {
  return WriteBlock(stream, tag, [&](uint8_t* out) {
    return QVSG_COMPACT_ARRAY::packInts(values, width, count, stride, out);
  });
}

int ReadPackedInts(QVSG_STREAM& stream, uint32_t tag, void* values, int32_t count,
                   int32_t stride, int width) {
  return ReadBlock(stream, tag, [&](const uint8_t* data, uint32_t length) {
    return QVSG_COMPACT_ARRAY::unpackInts(data, length, width, count, stride, values);
  });
}

int WritePackedFloats(QVSG_STREAM& stream, uint32_t tag, const void* values, int32_t count,
                      int32_t stride, int bits) {
  return WriteBlock(stream, tag, [&](uint8_t* out) {
    return QVSG_COMPACT_ARRAY::packFloats(values, bits, count, stride, out);
  });
}

int ReadPackedFloats(QVSG_STREAM& stream, uint32_t tag, void* values, int32_t count,
                     int32_t stride) {
  return ReadBlock(stream, tag, [&](const uint8_t* data, uint32_t length) {
    return QVSG_COMPACT_ARRAY::unpackFloats(data, length, count, stride, values);
  });
}
