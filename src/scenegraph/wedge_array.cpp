/*
 * Keeps a mesh's wedges in one contiguous vector, merges equal ones on request and moves them in
 * and out of a stream. The owner's flags are looked up afresh for each comparison, write and read,
 * so they must be set before a record is read and must describe what it holds. Merging goes
 * through buckets of wedge indices keyed by vertex; only findOrAdd fills these, so wedges that
 * arrive by resize or read are not found by it. The member count follows the vector's own count
 * and changes only once an operation has succeeded.
 */
#include "scenegraph/wedge_array.h"

#include <cmath>
#include <cstddef>

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/packed_array_block.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// The distance in bytes from a field of one wedge to the same field of the next, which lets the
// packing functions work directly on the wedge records.
constexpr int32_t kWedgeStride = static_cast<int32_t>(sizeof(QVSG_WEDGE));

// Defaults stand for an array without an owner: just the vertex index counts.
struct OwnerAttributes {
  bool normals = false;
  int32_t layers = 0;
  bool reference = false;
  int32_t reservedWedgeKind = 0;
};

OwnerAttributes AttributesOf(const QVSG_TRIANGLEMESH* owner) {
  OwnerAttributes attributes;
  if (owner != nullptr) {
    attributes.normals = owner->hasNormals != 0;
    // Copied unclamped; write and read therefore check the range before they index uv with it.
    attributes.layers = owner->uvLayers;
    attributes.reference = owner->hasRefTexCoords != 0;
    attributes.reservedWedgeKind = owner->reservedWedgeKind;
  }
  return attributes;
}

// The difference formed in double, rounded to float, compared by magnitude.
bool Exceeds(float a, float b) {
  const float difference = static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
  // The tolerance itself still counts as equal. 0.5 and 0.500005 match, 0.5 and 0.50002 do not.
  return std::fabs(difference) > QVSG_WEDGE_ARRAY::kMergeTolerance;
}

}  // namespace

QVSG_WEDGE_ARRAY::QVSG_WEDGE_ARRAY(QVSG_TRIANGLEMESH* meshOwner) : owner(meshOwner) {
  list.init(0, kWedgeStride, nullptr);
}

QVSG_WEDGE_ARRAY::~QVSG_WEDGE_ARRAY() { freeBuckets(); }

bool QVSG_WEDGE_ARRAY::resize(int32_t n) {
  if (n < 0) return false;
  const int32_t old = list.getCount();
  list.resize(n);
  // The vector's count tells whether the resize worked; count is left alone until then.
  if (list.getCount() != n) return false;
  const QVSG_WEDGE fresh;
  // Growing from 4 to 6 sets wedges 4 and 5 and leaves 0 to 3 as they are.
  for (int32_t i = old; i < n; ++i) *at(i) = fresh;
  count = n;
  return true;
}

// The old buckets go first, so a refused call also ends any earlier lookup. Wedges already in the
// array are not entered.
bool QVSG_WEDGE_ARRAY::initBuckets(int32_t n, int32_t size) {
  freeBuckets();
  if (n <= 0 || size <= 0) return false;
  buckets = new QVSG_LIST[static_cast<size_t>(n)];
  if (buckets == nullptr) return false;
  for (int32_t k = 0; k < n; ++k) {
    // The bucket nodes carry just a wedge index as their value, with no element to destroy.
    buckets[k].init(QVSG_LIST::kArrival, nullptr, 0, nullptr);
    if (buckets[k].getError() != 0) {
      delete[] buckets;
      buckets = nullptr;
      return false;
    }
  }
  bucketCount = n;
  bucketSize = size;
  return true;
}

// Leaves the wedges alone. The null pointer is what makes findOrAdd return -1 until initBuckets is
// called again.
void QVSG_WEDGE_ARRAY::freeBuckets() {
  delete[] buckets;
  buckets = nullptr;
  bucketCount = 0;
}

// Does not compare the vertices; the caller has to do that. Attributes the owner lacks are
// ignored, as are texture layers after the first.
bool QVSG_WEDGE_ARRAY::sameAttributes(const QVSG_WEDGE& a, const QVSG_WEDGE& b) const {
  const OwnerAttributes attributes = AttributesOf(owner);
  if (attributes.normals &&
      (Exceeds(a.nx, b.nx) || Exceeds(a.ny, b.ny) || Exceeds(a.nz, b.nz))) {
    return false;
  }
  if (attributes.layers != 0 && (Exceeds(a.uv[0].u, b.uv[0].u) || Exceeds(a.uv[0].v, b.uv[0].v))) {
    return false;
  }
  if (attributes.reference && (Exceeds(a.refU, b.refU) || Exceeds(a.refV, b.refV))) return false;
  return true;
}

int32_t QVSG_WEDGE_ARRAY::findOrAdd(const QVSG_WEDGE& w) {
  if (buckets == nullptr || bucketSize <= 0 || w.vertex < 0) return -1;
  // With a bucket size of 4, vertex 10 falls into bucket 2, which serves vertices 8 to 11. Sharing
  // is why the search below compares the vertex too.
  const int32_t k = w.vertex / bucketSize;
  if (k >= bucketCount) return -1;
  QVSG_LIST& bucket = buckets[k];
  for (QVSG_LISTNODE* node = bucket.first(); node != bucket.getTail(); node = node->next) {
    const QVSG_WEDGE& stored = *at(node->value);
    // The stored wedge wins: its values stay and the slightly different ones of w are dropped.
    if (stored.vertex == w.vertex && sameAttributes(stored, w)) return node->value;
  }
  const int32_t index = count;
  if (count == INT32_MAX) return -1;
  list.append(&w);
  if (list.getCount() != index + 1) return -1;
  if (bucket.append(nullptr, index) == nullptr) {
    // Takes the wedge back out, so that the vector does not hold one that neither count nor a
    // bucket knows.
    list.resize(index);
    return -1;
  }
  count = index + 1;
  return index;
}

int QVSG_WEDGE_ARRAY::write(QVSG_STREAM& stream) {
  const OwnerAttributes attributes = AttributesOf(owner);
  // Refused before the first tag is written, since the loops and block widths below take the layer
  // count as it is.
  if (attributes.layers < 0 || attributes.layers > QVSG_WEDGE::kMaxLayers) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  // Null for an empty array, and the calls below then pass null instead of forming a field address
  // from it.
  QVSG_WEDGE* first = count > 0 ? at(0) : nullptr;
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("WDGA"));
  stream.writeUInt(MakeTag("NWDG"));
  stream.writeUInt(static_cast<uint32_t>(count));
  if (stream.isVerbose()) {
    stream.newLine(0);
    // The indices are always written: a record without them would read back
    // only into an array told beforehand that it has none.
    stream.writeUInt(MakeTag("INDX"));
    for (int32_t i = 0; i < count; ++i) {
      stream.newLine(0);
      stream.writeUInt(static_cast<uint32_t>(at(i)->vertex));
    }
    stream.newLine(0);
    if (attributes.normals) {
      stream.writeUInt(MakeTag("NORM"));
      for (int32_t i = 0; i < count; ++i) {
        const QVSG_WEDGE& w = *at(i);
        stream.newLine(0);
        stream.writeFloat(w.nx).writeFloat(w.ny).writeFloat(w.nz);
      }
    }
    stream.newLine(0);
    if (attributes.layers != 0) {
      stream.writeUInt(MakeTag("UVLR"));
      for (int32_t i = 0; i < count; ++i) {
        const QVSG_WEDGE& w = *at(i);
        // All layers of one wedge come before the next wedge, the order in which read takes them.
        for (int32_t layer = 0; layer < attributes.layers; ++layer) {
          stream.newLine(0);
          stream.writeFloat(w.uv[layer].u).writeFloat(w.uv[layer].v);
        }
      }
    }
    if (attributes.reservedWedgeKind != 0) {
      // The reader expects the block whenever the kind is set.
      stream.newLine(0);
      stream.writeUInt(MakeTag("RSSZ"));
      stream.writeUInt(0);
    }
    stream.endBlock(0);
    return kReadOk;
  }
  int code = kReadOk;
  stream.newLine(0);
  // The empty index block says "wedge i belongs to vertex i": written only
  // while that still holds, so that edited wedges keep their vertices.
  bool implicitIndices = hasVertexIndices == 0;
  // One wedge that names another vertex is enough to bring the full index block back: vertices 0,
  // 1, 1 are written out, 0, 1, 2 are not.
  for (int32_t i = 0; implicitIndices && i < count; ++i) implicitIndices = at(i)->vertex == i;
  if (!implicitIndices) {
    // Passes the address of the wedge as that of its index, which relies on vertex being the first
    // field of QVSG_WEDGE.
    code = WriteGatheredInts(stream, MakeTag("IXSZ"), first, count, 1, kWedgeStride);
  } else {
    stream.writeUInt(MakeTag("IXSZ"));
    stream.writeUInt(0);
  }
  if (code == kReadOk && attributes.normals) {
    stream.newLine(0);
    // Takes three floats in a row from nx, so nx, ny and nz must stay adjacent in the wedge.
    code = WriteGatheredFloats(stream, MakeTag("NMSZ"), first != nullptr ? &first->nx : nullptr,
                               count, 3, kWedgeStride);
  }
  if (code == kReadOk && attributes.layers != 0) {
    stream.newLine(0);
    // Two floats per layer from uv[0].u on: three layers make 6 values per wedge.
    code = WriteGatheredFloats(stream, MakeTag("UVSZ"), first != nullptr ? &first->uv[0].u : nullptr,
                               count, 2 * attributes.layers, kWedgeStride);
  }
  if (code == kReadOk && attributes.reference) {
    stream.newLine(0);
    code = WriteGatheredFloats(stream, MakeTag("RFSZ"), first != nullptr ? &first->refU : nullptr,
                               count, 2, kWedgeStride);
  }
  stream.endBlock(0);
  return code;
}

// The array takes its new size before the attributes are read, so a later error leaves n wedges
// that may be partly filled.
int QVSG_WEDGE_ARRAY::read(QVSG_STREAM& stream) {
  const OwnerAttributes attributes = AttributesOf(owner);
  if (attributes.layers < 0 || attributes.layers > QVSG_WEDGE::kMaxLayers) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  if (!ReadExpectedTag(stream, MakeTag("WDGA"))) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("NWDG"))) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // A verbose wedge holds at least its vertex index.
  if (!AdmitMeshElements(stream, owner, n, 4)) return kReadUnexpectedTag;
  // Wedges that existed before are not reset, so attributes this record does not carry keep their
  // old values in them.
  if (!resize(n)) return kReadNoMemory;
  QVSG_WEDGE* first = n > 0 ? at(0) : nullptr;
  if (stream.isVerbose()) {
    uint32_t tag = 0;
    stream.readUInt(&tag);
    if (tag == MakeTag("INDX")) {
      hasVertexIndices = 1;
      for (int32_t i = 0; i < n; ++i) stream.readInt(&at(i)->vertex);
    } else {
      // The tag just read belongs to whatever follows the missing indices, so it is put back for
      // the next reader.
      if (!stream.stepBack()) return kReadStepBackFailed;
      hasVertexIndices = 0;
      for (int32_t i = 0; i < n; ++i) at(i)->vertex = i;
    }
    if (attributes.normals) {
      if (!ReadExpectedTag(stream, MakeTag("NORM"))) return kReadUnexpectedTag;
      for (int32_t i = 0; i < n; ++i) {
        QVSG_WEDGE& w = *at(i);
        stream.readFloat(&w.nx).readFloat(&w.ny).readFloat(&w.nz);
      }
    }
    if (attributes.layers != 0) {
      if (!ReadExpectedTag(stream, MakeTag("UVLR"))) return kReadUnexpectedTag;
      for (int32_t i = 0; i < n; ++i) {
        QVSG_WEDGE& w = *at(i);
        for (int32_t layer = 0; layer < attributes.layers; ++layer) {
          stream.readFloat(&w.uv[layer].u).readFloat(&w.uv[layer].v);
        }
      }
    }
    if (attributes.reservedWedgeKind != 0) {
      const int code = SkipReservedBlock(stream);
      if (code != kReadOk) return code;
    }
  } else {
    if (!ReadExpectedTag(stream, MakeTag("IXSZ"))) return kReadUnexpectedTag;
    uint32_t length = 0;
    stream.readUInt(&length);
    // An array without wedges may also arrive here; the loop then does nothing and
    // hasVertexIndices becomes 0.
    if (length == 0) {
      hasVertexIndices = 0;
      for (int32_t i = 0; i < n; ++i) at(i)->vertex = i;
    } else {
      hasVertexIndices = 1;
      // The tag and length are already consumed, so only the body is left to read.
      const int code = ReadIntBlockBody(stream, length, first, n, kWedgeStride);
      if (code != kReadOk) return code;
    }
    int code = kReadOk;
    if (attributes.normals) {
      code = ReadScatteredFloats(stream, MakeTag("NMSZ"), first != nullptr ? &first->nx : nullptr,
                                 n, 3, kWedgeStride);
    }
    if (code == kReadOk && attributes.layers != 0) {
      // Must use the same width per wedge as write, which is why the owner's layer count has to
      // match the record.
      code = ReadScatteredFloats(stream, MakeTag("UVSZ"),
                                 first != nullptr ? &first->uv[0].u : nullptr, n,
                                 2 * attributes.layers, kWedgeStride);
    }
    if (code == kReadOk && attributes.reference) {
      code = ReadScatteredFloats(stream, MakeTag("RFSZ"), first != nullptr ? &first->refU : nullptr,
                                 n, 2, kWedgeStride);
    }
    if (code != kReadOk) return code;
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
