/*
 * Holds parallel arrays of vertex indices and weights for each bone and moves them to and from a
 * stream. The stream's verbose setting selects the form in both directions, so reader and writer
 * must agree on it. The compact form joins the entries of all bones into flat arrays, where only
 * the entry counts show where a bone ends; the verbose form handles one bone at a time. The bone
 * array is created and destroyed only in setNumBones, which keeps numBones at 0 whenever there is
 * no array.
 */
#include "scenegraph/bone_weight_array.h"

#include <cstring>

#include "scenegraph/packed_array_block.h"
#include "scenegraph/vertex_weight_lists.h"

// --- One bone ---------------------------------------------------------------

QVSG_BONEWEIGHT::~QVSG_BONEWEIGHT() { clear(); }

// The name is left alone; only the entries go.
void QVSG_BONEWEIGHT::clear() {
  PoolDeleteArray(weights);
  PoolDeleteArray(vertices);
  weights = nullptr;
  vertices = nullptr;
  capacity = count = 0;
}

bool QVSG_BONEWEIGHT::allocate(int32_t n) {
  clear();
  if (n <= 0) return true;
  if (!NewWeightArrays(n, &weights, &vertices)) return false;
  // The entries count as present at once, so the caller has to fill them before anything reads
  // them.
  capacity = count = n;
  return true;
}

void QVSG_BONEWEIGHT::addWeight(int32_t vertex, float weight) {
  bool found = false;
  // Does not stop at the first match, since a list that was read or filled directly may repeat a
  // vertex. Adding 0.25 to vertex 4 listed with 0.25 and 0.5 gives 0.5 and 0.75.
  for (int32_t i = 0; i < count; ++i) {
    if (vertices[i] == vertex) {
      weights[i] = static_cast<float>(static_cast<double>(weights[i]) + weight);
      found = true;
    }
  }
  if (found) return;
  if (count == capacity) {
    // Doubling a larger capacity would overflow int32_t.
    if (capacity > INT32_MAX / 2) return;
    // Capacities run 10, 20, 40, so the eleventh vertex causes the first copy.
    const int32_t grown = capacity == 0 ? 10 : capacity * 2;
    float* newWeights = nullptr;
    int32_t* newVertices = nullptr;
    // The old arrays are still in place here, so a failed growth loses only the new entry.
    if (!NewWeightArrays(grown, &newWeights, &newVertices)) return;
    if (count > 0) {
      std::memcpy(newWeights, weights, sizeof(float) * static_cast<size_t>(count));
      std::memcpy(newVertices, vertices, sizeof(int32_t) * static_cast<size_t>(count));
    }
    PoolDeleteArray(weights);
    PoolDeleteArray(vertices);
    weights = newWeights;
    vertices = newVertices;
    capacity = grown;
  }
  vertices[count] = vertex;
  weights[count] = weight;
  ++count;
}

void QVSG_BONEWEIGHT::assign(const QVSG_BONEWEIGHT& other) {
  if (&other == this) return;
  clear();
  name = other.name;
  if (other.count <= 0 || other.capacity <= 0) return;
  // Takes over the source's capacity, not just its count, so the copy has the same room to grow;
  // slots past count stay undefined.
  if (!NewWeightArrays(other.capacity, &weights, &vertices)) return;
  capacity = other.capacity;
  count = other.count;
  std::memcpy(weights, other.weights, sizeof(float) * static_cast<size_t>(count));
  std::memcpy(vertices, other.vertices, sizeof(int32_t) * static_cast<size_t>(count));
}

// --- The array --------------------------------------------------------------

QVSG_BONEWEIGHTARRAY::QVSG_BONEWEIGHTARRAY() { type = kTag; }

QVSG_BONEWEIGHTARRAY::~QVSG_BONEWEIGHTARRAY() { setNumBones(0); }

void QVSG_BONEWEIGHTARRAY::setNumBones(int32_t n) {
  // Every pointer handed out by getBone or findBone is invalid after this, even when n equals the
  // old number.
  delete[] bones;
  bones = nullptr;
  numBones = 0;
  if (n <= 0) return;
  bones = PoolNewObjects<QVSG_BONEWEIGHT>(static_cast<size_t>(n));
  // numBones changes only on success, so loops over the bones never meet a null array.
  if (bones != nullptr) numBones = n;
}

QVSG_BONEWEIGHT* QVSG_BONEWEIGHTARRAY::getBone(int32_t index) const {
  return index >= 0 && index < numBones ? &bones[index] : nullptr;
}

QVSG_BONEWEIGHT* QVSG_BONEWEIGHTARRAY::findBone(uint32_t boneName) const {
  for (int32_t i = 0; i < numBones; ++i) {
    if (bones[i].name == boneName) return &bones[i];
  }
  return nullptr;
}

int QVSG_BONEWEIGHTARRAY::write(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("BOWA"));
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("NBON"));
  stream.writeInt(numBones);
  int code = kReadOk;
  if (stream.isVerbose()) {
    writeVerbose(stream);
  } else {
    code = writeCompact(stream);
  }
  // Reached after a failed compact write too, so the block is closed in either case.
  stream.endBlock(0);
  return code;
}

int QVSG_BONEWEIGHTARRAY::writeCompact(QVSG_STREAM& stream) {
  stream.newLine(0);
  stream.writeUInt(MakeTag("FOUR"));
  stream.newLine(0);
  // 64 bits wide, since int32_t counts can add up to more than INT32_MAX.
  int64_t total = 0;
  for (int32_t i = 0; i < numBones; ++i) {
    stream.writeUInt(bones[i].name);
    stream.newLine(0);
    total += bones[i].count;
  }
  // At least one element is requested, so null means a failed allocation even when there are no
  // bones or entries.
  int32_t* counts = PoolNewArray<int32_t>(static_cast<size_t>(numBones > 0 ? numBones : 1));
  float* weights = PoolNewArray<float>(static_cast<size_t>(total > 0 ? total : 1));
  int32_t* vertices = PoolNewArray<int32_t>(static_cast<size_t>(total > 0 ? total : 1));
  int code = kReadNoMemory;
  if (counts != nullptr && weights != nullptr && vertices != nullptr && total <= INT32_MAX) {
    int64_t at = 0;
    for (int32_t i = 0; i < numBones; ++i) {
      // Bones with counts 2, 0 and 3 fill slots 0..1, none and 2..4, for a total of 5. Weights and
      // vertices use the same offset, which keeps the pairs together.
      const QVSG_BONEWEIGHT& bone = bones[i];
      counts[i] = bone.count;
      if (bone.count > 0) {
        std::memcpy(weights + at, bone.weights, sizeof(float) * static_cast<size_t>(bone.count));
        std::memcpy(vertices + at, bone.vertices, sizeof(int32_t) * static_cast<size_t>(bone.count));
        at += bone.count;
      }
    }
    const int32_t n = static_cast<int32_t>(total);
    // The counts go first because the reader needs their sum to size the arrays for the other two
    // blocks.
    code = WritePackedInts(stream, MakeTag("NMSZ"), counts, numBones);
    if (code == kReadOk) code = WritePackedFloats(stream, MakeTag("WTSZ"), weights, n);
    if (code == kReadOk) code = WritePackedInts(stream, MakeTag("IDSZ"), vertices, n);
  } else {
    stream.setFailed();
  }
  PoolDeleteArray(counts);
  PoolDeleteArray(weights);
  PoolDeleteArray(vertices);
  return code;
}

void QVSG_BONEWEIGHTARRAY::writeVerbose(QVSG_STREAM& stream) {
  for (int32_t i = 0; i < numBones; ++i) {
    const QVSG_BONEWEIGHT& bone = bones[i];
    WriteWeightList(stream, MakeTag("BONE"), bone.name, bone.count, bone.vertices, bone.weights);
  }
}

int QVSG_BONEWEIGHTARRAY::read(QVSG_STREAM& stream) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("BOWA")) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  stream.readUInt(&tag);
  if (tag != MakeTag("NBON")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // Each bone takes at least its name (compact) or "BONE", name and count
  // (verbose).
  if (!stream.checkCount(n, stream.isVerbose() ? 12 : 4)) return kReadUnexpectedTag;
  // Called only after the count has been checked against the data left, so a damaged count does
  // not lead to a huge allocation.
  setNumBones(n);
  // setNumBones returns nothing; a missing array is the only sign that it failed.
  if (n > 0 && bones == nullptr) return kReadNoMemory;
  const int code = stream.isVerbose() ? readVerbose(stream) : readCompact(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_BONEWEIGHTARRAY::readVerbose(QVSG_STREAM& stream) {
  for (int32_t i = 0; i < numBones; ++i) {
    const int code = ReadWeightList(stream, MakeTag("BONE"), bones[i]);
    if (code != kReadOk) return code;
  }
  return kReadOk;
}

int QVSG_BONEWEIGHTARRAY::readCompact(QVSG_STREAM& stream) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("FOUR")) return kReadUnexpectedTag;
  // Names go straight into the bones; the entries follow once all blocks are unpacked.
  for (int32_t i = 0; i < numBones; ++i) stream.readUInt(&bones[i].name);
  if (stream.hasFailed()) return kReadUnexpectedTag;

  int32_t* counts = PoolNewArray<int32_t>(static_cast<size_t>(numBones > 0 ? numBones : 1));
  if (counts == nullptr) return kReadNoMemory;
  int code = ReadPackedInts(stream, MakeTag("NMSZ"), counts, numBones);
  int64_t total = 0;
  for (int32_t i = 0; code == kReadOk && i < numBones; ++i) {
    // The loop condition ends the sum at the first negative count.
    if (counts[i] < 0) code = kReadUnexpectedTag;
    total += counts[i];
  }
  // The vertex block spends at least one bit per entry unless all entries
  // name one vertex, which bones made by addWeight allow only once per bone:
  // a total beyond that is not data but a claim, refused before allocating.
  if (code == kReadOk && total > numBones &&
      static_cast<uint64_t>(total) / 8 > stream.readBytesLeftBound()) {
    // For example, 4 bones claiming 8000 entries need at least 1000 more bytes.
    code = kReadUnexpectedTag;
  }
  if (code == kReadOk && total > INT32_MAX) code = kReadUnexpectedTag;
  if (code != kReadOk) {
    stream.setFailed();
    PoolDeleteArray(counts);
    return code;
  }
  float* weights = PoolNewArray<float>(static_cast<size_t>(total > 0 ? total : 1));
  int32_t* vertices = PoolNewArray<int32_t>(static_cast<size_t>(total > 0 ? total : 1));
  const int32_t n = static_cast<int32_t>(total);
  // From here on, errors only set code, and each later step tests it, so every path reaches the
  // three releases at the end.
  code = weights != nullptr && vertices != nullptr ? kReadOk : kReadNoMemory;
  if (code == kReadOk) code = ReadPackedFloats(stream, MakeTag("WTSZ"), weights, n);
  if (code == kReadOk) code = ReadPackedInts(stream, MakeTag("IDSZ"), vertices, n);
  int64_t at = 0;
  for (int32_t i = 0; code == kReadOk && i < numBones; ++i) {
    QVSG_BONEWEIGHT& bone = bones[i];
    // allocate drops old entries but keeps the name read earlier.
    if (!bone.allocate(counts[i])) {
      code = kReadNoMemory;
      break;
    }
    if (counts[i] > 0) {
      // The offset advances by each bone's count, in the same bone order as in writeCompact.
      std::memcpy(bone.weights, weights + at, sizeof(float) * static_cast<size_t>(counts[i]));
      std::memcpy(bone.vertices, vertices + at, sizeof(int32_t) * static_cast<size_t>(counts[i]));
      at += counts[i];
    }
  }
  PoolDeleteArray(counts);
  PoolDeleteArray(weights);
  PoolDeleteArray(vertices);
  return code;
}

void QVSG_BONEWEIGHTARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_BONEWEIGHTARRAY*>(source);
  // A node of another type contributes only its node part. The test for this object is essential,
  // because setNumBones would destroy the bones about to be copied.
  if (other == nullptr || other == this) return;
  setNumBones(other->numBones);
  for (int32_t i = 0; i < numBones; ++i) bones[i].assign(other->bones[i]);
}
