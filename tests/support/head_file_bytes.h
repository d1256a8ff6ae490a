// Head files as bytes, for tests: writing a scene graph into a vector,
// reading one back, and the logical stream of a file (its plain header and
// the unpacked bytes of its blocks), which does not depend on how zlib packs.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"

namespace qvzep_test {

constexpr size_t kHeadFileHeaderSize = 93;

// writeFile into a buffer of `capacity` bytes; *code receives the result.
inline std::vector<uint8_t> WriteHeadFile(QVSG_SCENEGRAPH& graph, bool compressed = true,
                                          int* code = nullptr, size_t capacity = 16u << 20) {
  std::vector<uint8_t> buffer(capacity);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (!compressed) stream.setCompression(false);
  const int result = graph.writeFile(stream);
  if (code != nullptr) *code = result;
  buffer.resize(static_cast<size_t>(stream.getSize()));
  return buffer;
}

// init, then readFile from the bytes; the result code.
inline int ReadHeadFile(QVSG_SCENEGRAPH& graph, const std::vector<uint8_t>& file,
                        bool verbose = false) {
  graph.init();
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  stream.setVerbose(verbose);
  return graph.readFile(stream);
}

// The header as it stands, then for a compressed file ("QUCB", "QUCI") the
// unpacked blocks one after another. Empty when a block does not unpack.
inline std::vector<uint8_t> LogicalBytes(const std::vector<uint8_t>& file) {
  if (file.size() < kHeadFileHeaderSize) return file;
  const bool compressed = std::memcmp(file.data(), "QUC", 3) == 0;
  if (!compressed) return file;
  std::vector<uint8_t> out(file.begin(), file.begin() + kHeadFileHeaderSize);
  size_t at = kHeadFileHeaderSize;
  while (at + 8 <= file.size()) {
    uint32_t raw = 0, packed = 0;
    std::memcpy(&raw, file.data() + at, 4);
    std::memcpy(&packed, file.data() + at + 4, 4);
    at += 8;
    if (packed > file.size() - at) return {};
    std::vector<uint8_t> block(raw);
    uLongf length = raw;
    if (uncompress(block.data(), &length, file.data() + at, packed) != Z_OK || length != raw) {
      return {};
    }
    out.insert(out.end(), block.begin(), block.end());
    at += packed;
  }
  return out;
}

}  // namespace qvzep_test
