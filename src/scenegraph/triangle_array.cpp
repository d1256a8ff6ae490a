/*
 * Stores the wedge indices of a mesh's triangles, as plain integers in a verbose stream and as one
 * packed block otherwise. Reading checks the count, sizes the array and then fills the wedge
 * entries in place. The owning mesh decides whether a reserved block follows the packed one, so
 * its reservedTriangleKind must be set before read is called.
 */
#include "scenegraph/triangle_array.h"

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Byte distance from one triangle's wedges to the next one's, which lets the packed block skip the
// other entries of each triangle.
constexpr int32_t kTriangleStride = static_cast<int32_t>(sizeof(QVSG_TRIANGLE));

// An array without an owner counts as kind 0 and so has no reserved block.
int32_t ReservedTriangleKind(const QVSG_TRIANGLEMESH* owner) {
  return owner != nullptr ? owner->reservedTriangleKind : 0;
}

}  // namespace

QVSG_TRIANGLE_ARRAY::~QVSG_TRIANGLE_ARRAY() { DeleteMeshElements(data); }

bool QVSG_TRIANGLE_ARRAY::resize(int32_t n) { return ResizeMeshElements(data, capacity, count, n); }

int QVSG_TRIANGLE_ARRAY::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("TRIA"));
  stream.writeUInt(MakeTag("NTRI"));
  stream.writeUInt(static_cast<uint32_t>(count));
  if (stream.isVerbose()) {
    for (int32_t i = 0; i < count; ++i) {
      stream.newLine(0);
      for (int corner = 0; corner < 3; ++corner) {
        stream.writeUInt(static_cast<uint32_t>(data[i].wedges[corner]));
      }
    }
    stream.endBlock(0);
    return kReadOk;
  }
  stream.newLine(0);
  // Triangles (0, 1, 2) and (2, 1, 3) are gathered as 0, 1, 2, 2, 1, 3. An empty array may have no
  // storage, hence the null test before data[0].
  const int code = WriteGatheredInts(stream, MakeTag("TRSZ"),
                                     data != nullptr ? data[0].wedges : nullptr, count, 3,
                                     kTriangleStride);
  if (code == kReadOk && ReservedTriangleKind(owner) != 0) {
    // The reader expects the block whenever the kind is set.
    stream.newLine(0);
    stream.writeUInt(MakeTag("RSSZ"));
    stream.writeUInt(0);
  }
  stream.endBlock(0);
  return code;
}

int QVSG_TRIANGLE_ARRAY::read(QVSG_STREAM& stream) {
  if (!ReadExpectedTag(stream, MakeTag("TRIA"))) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("NTRI"))) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // Checked before resize so that a damaged count cannot cause a huge allocation; 12 is the size
  // of three 4-byte indices.
  if (!AdmitMeshElements(stream, owner, n, 12)) return kReadUnexpectedTag;
  if (!resize(n)) return kReadNoMemory;
  if (stream.isVerbose()) {
    for (int32_t i = 0; i < n; ++i) {
      for (int corner = 0; corner < 3; ++corner) stream.readInt(&data[i].wedges[corner]);
    }
  } else {
    // Scatters the indices straight into the array, the reverse of the gathering in write.
    const int code = ReadScatteredInts(stream, MakeTag("TRSZ"),
                                       data != nullptr ? data[0].wedges : nullptr, n, 3,
                                       kTriangleStride);
    if (code != kReadOk) return code;
    if (ReservedTriangleKind(owner) != 0) {
      const int skipped = SkipReservedBlock(stream);
      if (skipped != kReadOk) return skipped;
    }
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
