/*
 * Moves mesh element fields between records spaced by a stride and contiguous packed stream
 * blocks, and bounds what a reader allocates. Writing gathers the fields into a pool buffer and
 * passes that to the packed writer; reading fills such a buffer first and scatters it to the
 * records only on kReadOk. The float and integer functions share the same two templates and differ
 * in value type and in the block function their lambda calls. AdmitMeshElements belongs before the
 * element arrays are allocated, since it judges the count alone.
 */
#include "scenegraph/mesh_record_io.h"

#include <cstring>

#include "scenegraph/compact_array.h"
#include "scenegraph/core.h"
#include "scenegraph/packed_array_block.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

bool AdmitMeshElements(QVSG_STREAM& stream, const QVSG_TRIANGLEMESH* owner, int64_t n,
                       uint32_t verboseBytesEach) {
  bool admitted = n >= 0 && n <= kMaxMeshElements;
  // Only the verbose form has a fixed size per element to compare with the bytes left; otherwise
  // the range and the allowance are the bounds.
  if (admitted && stream.isVerbose()) admitted = stream.checkCount(n, verboseBytesEach);
  if (admitted && owner != nullptr && owner->getSceneGraph() != nullptr) {
    // Comes last, so a count already refused by range or stream size is not charged to the
    // allowance.
    admitted = owner->getSceneGraph()->takeReadAllowance(n);
  }
  if (!admitted) stream.setFailed();
  return admitted;
}

int ReadIntBlockBody(QVSG_STREAM& stream, uint32_t length, void* base, int32_t count,
                     int32_t stride) {
  if (!stream.checkCount(length, 1)) return kReadUnexpectedTag;
  // An empty block still gets one byte, so a null pointer here means that memory is short.
  uint8_t* bytes = PoolNewArray<uint8_t>(length == 0 ? 1 : length);
  if (bytes == nullptr) return kReadNoMemory;
  stream.readBytes(bytes, length);
  // Gives unpackInts an address when base is null; it has room for one value, so a null base must
  // come with a count of at most 1.
  int32_t none = 0;
  int code = kReadOk;
  // The stream is tested first, so the bytes of a short read are not unpacked.
  if (stream.hasFailed() ||
      QVSG_COMPACT_ARRAY::unpackInts(bytes, length, 32, count, stride,
                                     base != nullptr ? base : &none) == 0) {
    stream.setFailed();
    code = kReadUnexpectedTag;
  }
  PoolDeleteArray(bytes);
  return code;
}

int ReadReservedBlock(QVSG_STREAM& stream, uint8_t** bytes, uint32_t* length) {
  *bytes = nullptr;
  *length = 0;
  // Both outputs are already cleared, so every early return leaves the caller with a null buffer
  // and length 0.
  if (!ReadExpectedTag(stream, MakeTag("RSSZ"))) return kReadUnexpectedTag;
  uint32_t size = 0;
  stream.readUInt(&size);
  // Checked before allocating, so a damaged length cannot ask for more memory than the stream has
  // bytes.
  if (!stream.checkCount(size, 1)) return kReadUnexpectedTag;
  if (size == 0) return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
  uint8_t* buffer = PoolNewArray<uint8_t>(size);
  if (buffer == nullptr) return kReadNoMemory;
  stream.readBytes(buffer, size);
  // The outputs are not set yet, so the buffer has to be released here or it would leak.
  if (stream.hasFailed()) {
    PoolDeleteArray(buffer);
    return kReadUnexpectedTag;
  }
  *bytes = buffer;
  *length = size;
  return kReadOk;
}

int SkipReservedBlock(QVSG_STREAM& stream) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const int code = ReadReservedBlock(stream, &bytes, &length);
  // Runs for every code; after a failure or an empty block the pointer is still null.
  PoolDeleteArray(bytes);
  return code;
}

namespace {

// count x width values of 4 bytes in a contiguous pool buffer, freed when it
// goes out of scope. failed() when the size is out of range or the buffer
// cannot be allocated; with nothing to hold (total() 0) get() points at one
// spare value.
template <typename T>
class GatherBuffer {
 public:
  GatherBuffer(int32_t count, int32_t width) {
    // Multiplied in 64 bits: 1073741824 groups of 4 would wrap to 0 in 32 bits and pass as an
    // empty buffer.
    const int64_t n = static_cast<int64_t>(count) * width;
    if (count < 0 || width < 0 || n > INT32_MAX) {
      failed_ = true;
      return;
    }
    total_ = static_cast<int32_t>(n);
    // An empty buffer is no failure: data_ stays null and get() offers the spare value instead.
    if (n == 0) return;
    data_ = PoolNewArray<T>(static_cast<size_t>(n));
    failed_ = data_ == nullptr;
  }
  ~GatherBuffer() { PoolDeleteArray(data_); }
  // The destructor releases data_, so a copy would release the same buffer twice.
  GatherBuffer(const GatherBuffer&) = delete;
  GatherBuffer& operator=(const GatherBuffer&) = delete;

  bool failed() const { return failed_; }
  int32_t total() const { return total_; }
  bool holdsValues() const { return data_ != nullptr; }
  T* get() { return data_ != nullptr ? data_ : &none_; }

 private:
  T* data_ = nullptr;
  T none_{};
  int32_t total_ = 0;
  bool failed_ = false;
};

template <typename T>
void Gather(T* out, const void* base, int32_t count, int32_t width, int32_t stride) {
  const uint8_t* bytes = static_cast<const uint8_t*>(base);
  for (int32_t i = 0; i < count; ++i) {
    // The stride counts bytes and the width counts values: with width 3 and stride 32, group 1 is
    // read from byte 32 and lands at out[3].
    std::memcpy(out + static_cast<int64_t>(i) * width, bytes + static_cast<int64_t>(i) * stride,
                sizeof(T) * static_cast<size_t>(width));
  }
}

template <typename T>
void Scatter(void* base, const T* in, int32_t count, int32_t width, int32_t stride) {
  uint8_t* bytes = static_cast<uint8_t*>(base);
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(bytes + static_cast<int64_t>(i) * stride, in + static_cast<int64_t>(i) * width,
                sizeof(T) * static_cast<size_t>(width));
  }
}

template <typename T, typename WriteBlock>
int WriteGathered(QVSG_STREAM& stream, const void* base, int32_t count, int32_t width,
                  int32_t stride, WriteBlock writeBlock) {
  GatherBuffer<T> buffer(count, width);
  if (buffer.failed()) {
    stream.setFailed();
    return kReadNoMemory;
  }
  if (buffer.holdsValues()) Gather(buffer.get(), base, count, width, stride);
  // Also called with 0 values, so the block writer decides how an empty block looks in the stream.
  return writeBlock(buffer.get(), buffer.total());
}

template <typename T, typename ReadBlock>
int ReadScattered(QVSG_STREAM& stream, void* base, int32_t count, int32_t width, int32_t stride,
                  ReadBlock readBlock) {
  GatherBuffer<T> buffer(count, width);
  if (buffer.failed()) {
    stream.setFailed();
    return kReadNoMemory;
  }
  const int code = readBlock(buffer.get(), buffer.total());
  // Scattering waits for kReadOk, so a failed read leaves the records at base untouched.
  if (code == kReadOk && buffer.holdsValues()) Scatter(base, buffer.get(), count, width, stride);
  return code;
}

}  // namespace

int WriteGatheredFloats(QVSG_STREAM& stream, uint32_t tag, const void* base, int32_t count,
                        int32_t width, int32_t stride) {
  // The stride does not reach the block writer, so the values can later be scattered into records
  // with a different spacing.
  return WriteGathered<float>(stream, base, count, width, stride, [&](float* values, int32_t n) {
    return WritePackedFloats(stream, tag, values, n);
  });
}

int ReadScatteredFloats(QVSG_STREAM& stream, uint32_t tag, void* base, int32_t count,
                        int32_t width, int32_t stride) {
  return ReadScattered<float>(stream, base, count, width, stride, [&](float* values, int32_t n) {
    return ReadPackedFloats(stream, tag, values, n);
  });
}

int WriteGatheredInts(QVSG_STREAM& stream, uint32_t tag, const void* base, int32_t count,
                      int32_t width, int32_t stride) {
  return WriteGathered<int32_t>(stream, base, count, width, stride,
                                [&](int32_t* values, int32_t n) {
                                  return WritePackedInts(stream, tag, values, n);
                                });
}

int ReadScatteredInts(QVSG_STREAM& stream, uint32_t tag, void* base, int32_t count, int32_t width,
                      int32_t stride) {
  return ReadScattered<int32_t>(stream, base, count, width, stride,
                                [&](int32_t* values, int32_t n) {
                                  return ReadPackedInts(stream, tag, values, n);
                                });
}
