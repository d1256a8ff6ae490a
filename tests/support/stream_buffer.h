// A memory stream that writes into a buffer of its own and then reads back
// what it wrote: for record round trips and byte-exact record checks.
//
//   qvzep_test::StreamBuffer buffer;             // plain, compact form
//   object.write(buffer.writer());
//   EXPECT_EQ(buffer.bytes(), expected);
//   other.read(buffer.reader());
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scenegraph/memory_stream.h"

namespace qvzep_test {

class StreamBuffer {
 public:
  explicit StreamBuffer(bool compressed = false, size_t capacity = 4u << 20)
      : storage_(capacity), compressed_(compressed) {
    stream_.setWriteBuffer(storage_.data(), static_cast<uint32_t>(storage_.size()));
    if (!compressed_) stream_.setCompression(false);
  }

  QVSG_MEMORYSTREAM& writer() { return stream_; }

  // Flushes the writer and returns a stream over the written bytes, with
  // the block layer on when the buffer was made compressed.
  QVSG_MEMORYSTREAM& reader() {
    finish();
    reader_ = std::make_unique<QVSG_MEMORYSTREAM>();
    reader_->setReadBuffer(written_.data(), static_cast<uint32_t>(written_.size()));
    if (compressed_) reader_->setCompression(true);
    return *reader_;
  }

  // The bytes written so far (flushed).
  const std::vector<uint8_t>& bytes() {
    finish();
    return written_;
  }

 private:
  void finish() {
    if (!finished_) {
      stream_.flush();
      written_.assign(storage_.begin(), storage_.begin() + stream_.getSize());
      finished_ = true;
    }
  }

  std::vector<uint8_t> storage_;
  std::vector<uint8_t> written_;
  bool compressed_;
  bool finished_ = false;
  QVSG_MEMORYSTREAM stream_;
  std::unique_ptr<QVSG_MEMORYSTREAM> reader_;
};

// Bytes of a tag, a little-endian u32 or int32, a float, for expected records.
inline void Append(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace qvzep_test
