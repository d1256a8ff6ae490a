// Builds the expected bytes of a record, or a hand-made (hostile) record,
// item by item in stream order (little-endian, tags in reading order).
//
//   auto bytes = qvzep_test::RecordBytes().tag("NODE").i32(7).f32(1.5f).take();
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "scenegraph/memory_stream.h"

namespace qvzep_test {

class RecordBytes {
 public:
  RecordBytes& tag(const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(text[i]));
    return *this;
  }
  RecordBytes& u32(uint32_t v) { return raw(&v, 4); }
  RecordBytes& i32(int32_t v) { return raw(&v, 4); }
  RecordBytes& u16(uint16_t v) { return raw(&v, 2); }
  RecordBytes& u8(uint8_t v) { return raw(&v, 1); }
  RecordBytes& f32(float v) { return raw(&v, 4); }
  RecordBytes& raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
    return *this;
  }
  RecordBytes& append(const std::vector<uint8_t>& more) {
    out_.insert(out_.end(), more.begin(), more.end());
    return *this;
  }
  // The 28-byte node record: "CORE", "UNIQ", id, "TYPE",
  // type, "NAME", name.
  RecordBytes& nodeRecord(uint32_t id, const char (&type)[5], const char (&name)[5]) {
    return tag("CORE").tag("UNIQ").u32(id).tag("TYPE").tag(type).tag("NAME").tag(name);
  }
  // The 32-byte node header: "NODE" and the node record.
  RecordBytes& nodeHeader(uint32_t id, const char (&type)[5], const char (&name)[5] = "????") {
    return tag("NODE").nodeRecord(id, type, name);
  }
  // The 36-byte leaf header: "LEAF", "NODE" and the node record.
  RecordBytes& leafHeader(uint32_t id, const char (&type)[5], const char (&name)[5] = "????") {
    return tag("LEAF").nodeHeader(id, type, name);
  }

  const std::vector<uint8_t>& bytes() const { return out_; }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// A plain read stream over bytes that outlive it.
class ReadStream {
 public:
  explicit ReadStream(const std::vector<uint8_t>& bytes, bool verbose = false) {
    stream_.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream_.setVerbose(verbose);
  }
  QVSG_MEMORYSTREAM& get() { return stream_; }
  operator QVSG_STREAM&() { return stream_; }

 private:
  QVSG_MEMORYSTREAM stream_;
};

}  // namespace qvzep_test
