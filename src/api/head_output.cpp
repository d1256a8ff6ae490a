#include "api/head_output.h"

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/null_stream.h"
#include "scenegraph/scene_graph.h"

namespace {

// Writes the head file into a new buffer of the given size; the buffer, or
// null (and nothing kept) when the file did not fit or could not be written.
void* WriteIntoNewBuffer(QVSG_SCENEGRAPH& sceneGraph, uint32_t capacity, int* written) {
  void* buffer = CurrentMallocHook()(capacity);
  if (buffer == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(buffer, capacity);
  if (sceneGraph.writeFile(stream) == 0 && !stream.hasFailed()) {
    *written = stream.getSize();
    return buffer;
  }
  CurrentFreeHook()(buffer);
  return nullptr;
}

// A buffer size that holds the compressed head file for certain: the
// uncompressed file in the verbose form (never shorter than the compact
// one), plus what compression can add to incompressible blocks and their
// headers.
uint64_t SafeCapacity(QVSG_SCENEGRAPH& sceneGraph) {
  QVSG_NULLSTREAM counter;
  sceneGraph.writeFile(counter);
  const uint64_t raw = static_cast<uint64_t>(counter.getCount() > 0 ? counter.getCount() : 0);
  return raw + raw / 8 + 65536;
}

}  // namespace

void WriteHeadToHostBuffer(QVSG_SCENEGRAPH& sceneGraph, void** outBuf, int* outLen) {
  *outBuf = nullptr;
  *outLen = static_cast<int>(kHeadBufferSize);
  int written = 0;
  void* buffer = WriteIntoNewBuffer(sceneGraph, kHeadBufferSize, &written);
  if (buffer == nullptr) {
    // Too large for the usual buffer (or not writable at all): once more
    // into a buffer that cannot be too small.
    const uint64_t capacity = SafeCapacity(sceneGraph);
    if (capacity <= kHeadBufferSize || capacity > kMaxHeadBufferSize) {
      RaiseError(ZEP_ERR_HEAD_WRITE);
    }
    buffer = WriteIntoNewBuffer(sceneGraph, static_cast<uint32_t>(capacity), &written);
    if (buffer == nullptr) RaiseError(ZEP_ERR_HEAD_WRITE);
  }
  *outBuf = buffer;
  *outLen = written;
}
