/*
 * Stores the vertex splits of a progressive mesh as a packed record and rebuilds them from it.
 * Writing gathers each field of the splits into its own flat buffer and packs the buffers one
 * after another; reading unpacks the same buffers and deals the values out to new splits. The
 * owner's base mesh decides which optional buffers exist, so it must be in place, with the same
 * flags, on both sides. Reading also compares the splits with the owner's element counts, which
 * therefore have to be set beforehand.
 */
#include "scenegraph/vsplit_list.h"

#include <cstring>

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/packed_array_block.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// A pool buffer of trivial values, freed when it goes out of scope.
template <typename T>
class Buffer {
 public:
  // The zero fill matters: write leaves the slots of the further texture layers untouched and
  // relies on them being 0.
  explicit Buffer(int64_t n) {
    if (n > 0) {
      data_ = PoolNewArray<T>(static_cast<size_t>(n));
      if (data_ != nullptr) std::memset(data_, 0, sizeof(T) * static_cast<size_t>(n));
    }
    // A buffer of no elements counts as a success, so an absent optional block does not look like
    // a failed allocation.
    ok_ = n <= 0 || data_ != nullptr;
  }
  ~Buffer() { PoolDeleteArray(data_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  // An empty buffer hands out the address of none_, so the packing functions get a non-null
  // pointer along with their count of 0.
  T* get() { return data_ != nullptr ? data_ : &none_; }
  // There is no range check, and an empty buffer has no storage at all: index it only under the
  // flag that gave it a size.
  T& operator[](int64_t i) { return data_[i]; }
  bool ok() const { return ok_; }

 private:
  T* data_ = nullptr;
  T none_{};
  bool ok_ = false;
};

// The base-mesh properties that select the optional blocks and their sizes, taken once so that
// sizing, filling and packing agree.
struct BaseFlags {
  bool bones = false;
  bool normals = false;
  bool reference = false;
  int32_t layers = 0;
};

// Without a base mesh no optional block is selected. The layer count is clamped to 0..kMaxLayers,
// as it becomes a factor in buffer sizes and indices.
BaseFlags FlagsOf(const QVSG_TRIANGLEMESH* base) {
  BaseFlags flags;
  if (base == nullptr) return flags;
  flags.bones = base->hasBones != 0;
  flags.normals = base->hasNormals != 0;
  flags.reference = base->hasRefTexCoords != 0;
  const int32_t layers = base->uvLayers;
  flags.layers = layers < 0 ? 0 : (layers > QVSG_WEDGE::kMaxLayers ? QVSG_WEDGE::kMaxLayers : layers);
  return flags;
}

// The packed delta values of n splits with w wedge deltas in all, in stream
// order; the optional blocks are empty unless the base mesh carries them.
struct DeltaBlocks {
  // Coordinates and bones are sized by splits (two vertex deltas each, four bones per delta), the
  // rest by wedge deltas. For n = 3, w = 5 and two layers with all flags set: px 6, boneBytes 24,
  // normals 15, uvs 20, reference 10.
  DeltaBlocks(int32_t n, int64_t w, const BaseFlags& flags)
      : px(2 * int64_t{n}),
        py(2 * int64_t{n}),
        pz(2 * int64_t{n}),
        boneBytes(flags.bones ? 8 * int64_t{n} : 0),
        boneWeights(flags.bones ? 8 * int64_t{n} : 0),
        normals(flags.normals ? 3 * w : 0),
        uvs(2 * int64_t{flags.layers} * w),
        reference(flags.reference ? 2 * w : 0) {}
  bool ok() const {
    return px.ok() && py.ok() && pz.ok() && boneBytes.ok() && boneWeights.ok() && normals.ok() &&
           uvs.ok() && reference.ok();
  }

  Buffer<float> px;
  Buffer<float> py;
  Buffer<float> pz;
  Buffer<int8_t> boneBytes;
  Buffer<float> boneWeights;
  Buffer<float> normals;
  Buffer<float> uvs;
  Buffer<float> reference;
};

// The offset is stored as sign and magnitude, so only -511 to 511 come back unchanged. Offset -3,
// corner 2 and code 5 give 3 | 0x200 | 0x800 | 0x5000 = 0x5A03.
uint32_t SplitWord(const QVSG_VSPLIT& split) {
  const int32_t offset = split.offset;
  const uint32_t magnitude = static_cast<uint32_t>(offset < 0 ? -offset : offset) & 0x1FFu;
  return magnitude | (offset < 0 ? 0x200u : 0u) | ((split.corner & 3u) << 10) |
         ((split.code & 0x3FFu) << 12);
}

}  // namespace

QVSG_VSPLIT_LIST::QVSG_VSPLIT_LIST() { init(kArrival, nullptr, 1, &DestroySplit); }

QVSG_VSPLIT_LIST::~QVSG_VSPLIT_LIST() = default;

void QVSG_VSPLIT_LIST::DestroySplit(void* split) { delete static_cast<QVSG_VSPLIT*>(split); }

// Starts over with the constructor's arguments, so arrival order and the destroy callback stay in
// force. The owner, working mesh and face registers are not touched.
void QVSG_VSPLIT_LIST::removeAll() { init(kArrival, nullptr, 1, &DestroySplit); }

// The list is emptied first, so other must be a different list. On failure the copies made so far
// remain, and the owner is never taken over.
bool QVSG_VSPLIT_LIST::copy(const QVSG_VSPLIT_LIST& other) {
  removeAll();
  for (QVSG_LISTNODE* node = other.begin(0); node != other.begin(1); node = node->next) {
    QVSG_VSPLIT* split = new QVSG_VSPLIT;
    if (split == nullptr) return false;
    // The split is not in the list if either step fails, so it has to be deleted here.
    if (!split->copyFrom(*splitAt(node)) || append(split, 0) == nullptr) {
      delete split;
      return false;
    }
  }
  return true;
}

// Makes two passes over the splits: one to total the wedge deltas, which sizes the buffers, and
// one to fill them.
int QVSG_VSPLIT_LIST::write(QVSG_STREAM& stream) {
  const int32_t n = getCount();
  stream.newLine(0);
  stream.writeUInt(MakeTag("SPLA"));
  stream.beginBlock(0);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NSPT")).writeUInt(static_cast<uint32_t>(n));
  // An empty list ends right after its count; the reader stops at the same point and expects no
  // "NWDG".
  if (n == 0) {
    stream.endBlock(0);
    return kReadOk;
  }
  const BaseFlags flags = FlagsOf(owner != nullptr ? owner->getBaseMesh() : nullptr);
  int64_t numDeltas = 0;
  for (QVSG_LISTNODE* node = begin(0); node != begin(1); node = node->next) {
    // This must be the same per-split count that bounds the filling loop, so that k ends exactly
    // at w. The reader recomputes the total from the split codes and rejects a record where the
    // two differ.
    numDeltas += splitAt(node)->getNumAllocatedWedgeDeltas();
  }
  const int64_t w = numDeltas;
  Buffer<int32_t> faces(n);
  Buffer<int32_t> words(n);
  DeltaBlocks blocks(n, w, flags);
  if (!faces.ok() || !words.ok() || !blocks.ok()) {
    // The tag and the split count are already in the stream, so the record is incomplete and the
    // stream is marked failed.
    stream.setFailed();
    return kReadNoMemory;
  }
  int64_t i = 0;
  int64_t k = 0;
  for (QVSG_LISTNODE* node = begin(0); node != begin(1); node = node->next, ++i) {
    const QVSG_VSPLIT& split = *splitAt(node);
    faces[i] = split.face;
    words[i] = static_cast<int32_t>(SplitWord(split));
    for (int d = 0; d < 2; ++d) {
      const QVSG_SVERTEX_DELTA& delta = split.getVertexDelta(d);
      // The two vertex deltas of a split lie side by side: delta 1 of split 3 goes to index 7.
      blocks.px[2 * i + d] = delta.dx;
      blocks.py[2 * i + d] = delta.dy;
      blocks.pz[2 * i + d] = delta.dz;
      if (flags.bones) {
        for (int j = 0; j < 4; ++j) {
          // Eight slots per split, four per vertex delta: split 2, delta 1, bone 3 goes to 16 + 4
          // + 3 = 23.
          blocks.boneBytes[8 * i + 4 * d + j] = delta.bones[j];
          blocks.boneWeights[8 * i + 4 * d + j] = delta.weights[j];
        }
      }
    }
    // k runs on across splits, because the wedge deltas of all splits form one sequence without
    // per-split counts.
    for (int m = 0; m < split.getNumAllocatedWedgeDeltas(); ++m, ++k) {
      const QVSG_SWEDGE_DELTA& delta = split.getWedgeDelta(m);
      if (flags.normals) {
        blocks.normals[3 * k] = delta.nx;
        blocks.normals[3 * k + 1] = delta.ny;
        blocks.normals[3 * k + 2] = delta.nz;
      }
      if (flags.layers > 0) {
        // Only the first layer has a value. With three layers, wedge delta 2 fills indices 12 and
        // 13, while 14 to 17 keep their zeros.
        blocks.uvs[2 * flags.layers * k] = delta.u;
        blocks.uvs[2 * flags.layers * k + 1] = delta.v;
      }
      if (flags.reference) {
        blocks.reference[2 * k] = delta.refU;
        blocks.reference[2 * k + 1] = delta.refV;
      }
    }
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("NWDG")).writeUInt(static_cast<uint32_t>(w));
  int code = kReadOk;
  // The first error stays in code and turns the later packing calls into no-ops, so the blocks can
  // be listed below without a test after each.
  auto ints = [&](const char (&tag)[5], Buffer<int32_t>& values, int64_t count) {
    stream.newLine(0);
    if (code == kReadOk) code = WritePackedInts(stream, MakeTag(tag), values.get(), static_cast<int32_t>(count));
  };
  auto floats = [&](const char (&tag)[5], Buffer<float>& values, int64_t count, bool lineFirst) {
    if (lineFirst) stream.newLine(0);
    if (code == kReadOk) code = WritePackedFloats(stream, MakeTag(tag), values.get(), static_cast<int32_t>(count));
  };
  ints("FCSZ", faces, n);
  ints("SISZ", words, n);
  floats("PXSZ", blocks.px, 2 * int64_t{n}, true);
  floats("PYSZ", blocks.py, 2 * int64_t{n}, true);
  floats("PZSZ", blocks.pz, 2 * int64_t{n}, true);
  if (flags.bones && code == kReadOk) {
    stream.newLine(0);
    // The bone bytes are not packed: the tag is followed by their length in bytes and the raw
    // values.
    stream.writeUInt(MakeTag("BISZ")).writeUInt(static_cast<uint32_t>(8 * n));
    stream.newLine(0);
    stream.writeBytes(blocks.boneBytes.get(), static_cast<uint32_t>(8 * n));
    floats("BWSZ", blocks.boneWeights, 8 * int64_t{n}, true);
  }
  if (flags.normals) floats("NMSZ", blocks.normals, 3 * w, false);
  if (flags.layers > 0) floats("UVSZ", blocks.uvs, 2 * int64_t{flags.layers} * w, false);
  if (flags.reference) floats("RMSZ", blocks.reference, 2 * w, false);
  stream.endBlock(0);
  return code;
}

// Reads faces and split words first, checks them against the base mesh, and only then allocates
// and reads the value blocks whose sizes follow from them.
int QVSG_VSPLIT_LIST::read(QVSG_STREAM& stream) {
  removeAll();
  if (!ReadExpectedTag(stream, MakeTag("SPLA"))) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("NSPT"))) return kReadUnexpectedTag;
  uint32_t count = 0;
  stream.readUInt(&count);
  if (stream.hasFailed()) return kReadUnexpectedTag;
  // This comes before the base mesh is looked up, so an empty list can be read without one.
  if (count == 0) {
    stream.endReadBlock(0);
    return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
  }
  const QVSG_TRIANGLEMESH* base = owner != nullptr ? owner->getBaseMesh() : nullptr;
  // The flags of the packed blocks come from the base mesh.
  if (base == nullptr) return kReadUnknownNode;
  // Tested while still unsigned, so that a huge count cannot turn negative in the conversion
  // below.
  if (count > static_cast<uint32_t>(kMaxMeshElements)) return kReadUnexpectedTag;
  const int32_t n = static_cast<int32_t>(count);
  QVSG_SCENEGRAPH* graph = owner->getSceneGraph();
  // The splits are charged to the scene graph's read allowance before anything is allocated for
  // them; without a graph there is no such limit.
  if (graph != nullptr && !graph->takeReadAllowance(n)) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  const BaseFlags flags = FlagsOf(base);
  if (!ReadExpectedTag(stream, MakeTag("NWDG"))) return kReadUnexpectedTag;
  uint32_t storedDeltas = 0;
  stream.readUInt(&storedDeltas);
  if (stream.hasFailed()) return kReadUnexpectedTag;
  Buffer<int32_t> faces(n);
  Buffer<int32_t> words(n);
  if (!faces.ok() || !words.ok()) return kReadNoMemory;
  int code = ReadPackedInts(stream, MakeTag("FCSZ"), faces.get(), n);
  if (code == kReadOk) code = ReadPackedInts(stream, MakeTag("SISZ"), words.get(), n);
  if (code != kReadOk) return code;

  // The splits must fit the base mesh and one another.
  int64_t triangles = base->triangles.getNumTriangles();
  int64_t wedgesAdded = 0;
  int64_t deltas = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t word = static_cast<uint32_t>(words[i]);
    // A split keeps its face in 16 bits, so the check uses the same 16 bits that are stored later.
    const uint32_t face = static_cast<uint32_t>(faces[i]) & 0xFFFFu;
    const uint32_t corner = (word >> 10) & 3u;
    const int16_t offset = static_cast<int16_t>((word & 0x200u) != 0 ? -static_cast<int32_t>(word & 0x1FFu)
                                                                     : static_cast<int32_t>(word & 0x1FFu));
    const uint16_t splitCode = static_cast<uint16_t>((word >> 12) & 0x3FFu);
    // The face is compared with the triangle count before this split adds its own. With 10 base
    // triangles and a first split of offset 5, that split may name faces 0 to 9 and the next one 0
    // to 11. Two bits can also hold corner 3, which no triangle has.
    if (corner > 2 || face >= triangles) return kReadUnexpectedTag;
    triangles += offset > 0 ? 2 : 1;
    wedgesAdded += QVSG_VSPLIT::CountNewWedges(splitCode, offset);
    deltas += QVSG_VSPLIT::CountWedgeDeltas(splitCode, offset);
  }
  // Triangles and vertices must match exactly: a base of 100 vertices with 20 splits needs an
  // owner with 120. The wedge count is only a lower bound.
  if (deltas != storedDeltas || owner->numTriangles != triangles ||
      owner->numVertices != int64_t{base->vertices.getNumVertices()} + n ||
      owner->numWedges < int64_t{base->wedges.getNumWedges()} + wedgesAdded) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  const int64_t w = deltas;
  DeltaBlocks blocks(n, w, flags);
  if (!blocks.ok()) return kReadNoMemory;
  code = ReadPackedFloats(stream, MakeTag("PXSZ"), blocks.px.get(), 2 * n);
  if (code == kReadOk) code = ReadPackedFloats(stream, MakeTag("PYSZ"), blocks.py.get(), 2 * n);
  if (code == kReadOk) code = ReadPackedFloats(stream, MakeTag("PZSZ"), blocks.pz.get(), 2 * n);
  if (code == kReadOk && flags.bones) {
    uint32_t length = 0;
    if (!ReadExpectedTag(stream, MakeTag("BISZ"))) return kReadUnexpectedTag;
    stream.readUInt(&length);
    // The length must be exact, as readBytes fills a buffer of 8 bytes per split.
    if (length != 8u * count) {
      stream.setFailed();
      return kReadUnexpectedTag;
    }
    stream.readBytes(blocks.boneBytes.get(), length);
    code = ReadPackedFloats(stream, MakeTag("BWSZ"), blocks.boneWeights.get(), 8 * n);
  }
  if (code == kReadOk && flags.normals) {
    code = ReadPackedFloats(stream, MakeTag("NMSZ"), blocks.normals.get(),
                            static_cast<int32_t>(3 * w));
  }
  if (code == kReadOk && flags.layers > 0) {
    code = ReadPackedFloats(stream, MakeTag("UVSZ"), blocks.uvs.get(),
                            static_cast<int32_t>(2 * flags.layers * w));
  }
  if (code == kReadOk && flags.reference) {
    code = ReadPackedFloats(stream, MakeTag("RMSZ"), blocks.reference.get(),
                            static_cast<int32_t>(2 * w));
  }
  if (code == kReadOk && owner->reservedSplitKind != 0) code = SkipReservedBlock(stream);
  if (code != kReadOk) return code;
  if (stream.hasFailed()) return kReadUnexpectedTag;

  // Nothing has been appended so far, so the returns above leave an empty list. From here on each
  // failure has to call removeAll itself.
  int64_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    QVSG_VSPLIT* split = new QVSG_VSPLIT;
    if (split == nullptr) {
      removeAll();
      return kReadNoMemory;
    }
    const uint32_t word = static_cast<uint32_t>(words[i]);
    split->face = static_cast<uint16_t>(faces[i] & 0xFFFF);
    split->corner = static_cast<uint8_t>((word >> 10) & 3u);
    const int32_t magnitude = static_cast<int32_t>(word & 0x1FFu);
    // Undoes the sign and magnitude form of SplitWord: word 0x5A03 has bit 9 set and magnitude 3,
    // hence offset -3.
    split->offset = static_cast<int16_t>((word & 0x200u) != 0 ? -magnitude : magnitude);
    split->code = static_cast<uint16_t>((word >> 12) & 0x3FFu);
    for (int d = 0; d < 2; ++d) {
      QVSG_SVERTEX_DELTA& delta = split->getVertexDelta(d);
      delta.dx = blocks.px[2 * int64_t{i} + d];
      delta.dy = blocks.py[2 * int64_t{i} + d];
      delta.dz = blocks.pz[2 * int64_t{i} + d];
      if (flags.bones) {
        for (int j = 0; j < 4; ++j) {
          delta.bones[j] = blocks.boneBytes[8 * int64_t{i} + 4 * d + j];
          delta.weights[j] = blocks.boneWeights[8 * int64_t{i} + 4 * d + j];
        }
      }
    }
    // Asked only after offset and code are set. The count must agree with CountWedgeDeltas, which
    // sized the blocks, or k would run past their end.
    const int numDeltas = split->getNumWedgeDeltas();
    // Until append succeeds the split belongs to this function; afterwards the list's destroy
    // callback frees it, so the loop below may fill it in place.
    if (!split->setNumWedgeDeltas(numDeltas) || append(split, 0) == nullptr) {
      delete split;
      removeAll();
      return kReadNoMemory;
    }
    for (int m = 0; m < numDeltas; ++m, ++k) {
      QVSG_SWEDGE_DELTA& delta = split->getWedgeDelta(m);
      if (flags.normals) {
        delta.nx = blocks.normals[3 * k];
        delta.ny = blocks.normals[3 * k + 1];
        delta.nz = blocks.normals[3 * k + 2];
      }
      if (flags.layers > 0) {
        // Steps over all layers of a wedge delta but takes just the first pair; the values of
        // further layers are dropped.
        delta.u = blocks.uvs[2 * flags.layers * k];
        delta.v = blocks.uvs[2 * flags.layers * k + 1];
      }
      if (flags.reference) {
        delta.refU = blocks.reference[2 * k];
        delta.refV = blocks.reference[2 * k + 1];
      }
    }
  }
  stream.endReadBlock(0);
  // Closing the block can still fail the stream, and by then the list is full, so it is emptied
  // again.
  if (stream.hasFailed()) {
    removeAll();
    return kReadUnexpectedTag;
  }
  return kReadOk;
}
