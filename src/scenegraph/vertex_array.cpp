/*
 * Stores and restores vertex positions as a tagged record, leaving the storage itself to the
 * mesh-element helpers. Writer and reader walk the same tags in the same order. A compact record
 * also depends on the owning mesh: whether its reservedVertexKind is 0 has to be the same when
 * reading as it was when writing, or the reserved block is missed or wrongly expected.
 */
#include "scenegraph/vertex_array.h"

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/reserved_data.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

constexpr int32_t kVertexStride = static_cast<int32_t>(sizeof(QVSG_VERTEX));
constexpr uint32_t kCoordinateTags[3] = {MakeTag("PXSZ"), MakeTag("PYSZ"), MakeTag("PZSZ")};

}  // namespace

QVSG_VERTEX_ARRAY::~QVSG_VERTEX_ARRAY() { DeleteMeshElements(data); }

bool QVSG_VERTEX_ARRAY::resize(int32_t n) { return ResizeMeshElements(data, capacity, count, n); }

int QVSG_VERTEX_ARRAY::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("VTXA"));
  stream.writeUInt(MakeTag("NVRT"));
  stream.writeUInt(static_cast<uint32_t>(count));
  if (stream.isVerbose()) {
    for (int32_t i = 0; i < count; ++i) {
      stream.newLine(0);
      stream.writeFloat(data[i].x);
      stream.writeFloat(data[i].y);
      stream.writeFloat(data[i].z);
    }
    stream.endBlock(0);
    return kReadOk;
  }
  for (int axis = 0; axis < 3; ++axis) {
    stream.newLine(0);
    // Relies on x, y and z lying next to each other as floats: axis 1 starts at the first y, and
    // the stride then steps from y to y.
    const float* base = data != nullptr ? &data[0].x + axis : nullptr;
    const int code = WriteGatheredFloats(stream, kCoordinateTags[axis], base, count, 1, kVertexStride);
    if (code != kReadOk) return code;
    stream.newLine(0);
  }
  if (owner != nullptr && owner->reservedVertexKind != 0) {
    QVSG_RESERVED_DATA* reserved = owner->reservedData;
    const int size = reserved != nullptr ? reserved->getDataSize() : 0;
    stream.newLine(0);
    stream.writeUInt(MakeTag("RSSZ"));
    // A missing payload still gets its tag and a length of 0, because the reader expects the block
    // whenever the kind is not 0.
    stream.writeUInt(static_cast<uint32_t>(size > 0 ? size : 0));
    stream.newLine(0);
    if (reserved != nullptr && size > 0) reserved->writeData(stream);
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_VERTEX_ARRAY::read(QVSG_STREAM& stream) {
  if (!ReadExpectedTag(stream, MakeTag("VTXA"))) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("NVRT"))) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // The count comes from the stream, so it is checked before resize allocates for it.
  if (!AdmitMeshElements(stream, owner, n, 12)) return kReadUnexpectedTag;
  if (!resize(n)) return kReadNoMemory;
  if (stream.isVerbose()) {
    for (int32_t i = 0; i < n; ++i) {
      stream.readFloat(&data[i].x);
      stream.readFloat(&data[i].y);
      stream.readFloat(&data[i].z);
    }
  } else {
    for (int axis = 0; axis < 3; ++axis) {
      float* base = data != nullptr ? &data[0].x + axis : nullptr;
      const int code = ReadScatteredFloats(stream, kCoordinateTags[axis], base, n, 1, kVertexStride);
      if (code != kReadOk) return code;
    }
    if (owner != nullptr && owner->reservedVertexKind != 0) {
      uint8_t* bytes = nullptr;
      uint32_t length = 0;
      const int code = ReadReservedBlock(stream, &bytes, &length);
      if (code != kReadOk) return code;
      // The payload's own result is not looked at: a payload that does not
      // read leaves the mesh readable.
      if (owner->reservedData != nullptr) {
        owner->reservedData->readData(bytes, static_cast<int32_t>(length));
      }
      // The block is read even when the owner has no reserved data, which moves the stream past
      // it; the buffer is released here in either case.
      PoolDeleteArray(bytes);
    }
  }
  stream.endReadBlock(0);
  // The coordinate reads of the verbose form are not checked one by one, so their failure shows up
  // here, when count has already changed.
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
