// Records of single nodes as bytes, for the progressive-mesh tests: writing
// a node's record into a plain compact stream, and finding a packed block in
// the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "scenegraph/compact_array.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/node.h"

namespace qvzep_test {

// The node's record (compact form, no compression); *code receives write's
// result.
inline std::vector<uint8_t> NodeRecord(QVSG_NODE& node, int* code = nullptr) {
  std::vector<uint8_t> buffer(1u << 20);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
  stream.setCompression(false);
  const int result = node.write(stream);
  if (code != nullptr) *code = result;
  buffer.resize(static_cast<size_t>(stream.getSize()));
  return buffer;
}

// The position of the first occurrence of a 4-character tag at or after
// `from`, or -1.
inline int64_t FindTag(const std::vector<uint8_t>& bytes, const char (&tag)[5], size_t from = 0) {
  for (size_t i = from; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], tag, 4) == 0) return static_cast<int64_t>(i);
  }
  return -1;
}

// The values of the packed float block that follows the first `tag`.
inline std::vector<float> FloatBlock(const std::vector<uint8_t>& bytes, const char (&tag)[5],
                                     int32_t count) {
  std::vector<float> values(static_cast<size_t>(count));
  const int64_t at = FindTag(bytes, tag);
  if (at < 0) return {};
  uint32_t length = 0;
  std::memcpy(&length, &bytes[static_cast<size_t>(at) + 4], 4);
  QVSG_COMPACT_ARRAY::unpackFloats(&bytes[static_cast<size_t>(at) + 8], length, count, 4,
                                   values.data());
  return values;
}

}  // namespace qvzep_test
