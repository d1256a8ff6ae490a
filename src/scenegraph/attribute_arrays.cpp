/*
 * Stores points, normals and texture coordinates in owned arrays and moves them to and from a
 * stream. The three classes differ only in element type, count tag and number of stored floats, so
 * the shared templates do the work. Each class method opens the block and handles the node header,
 * then a template handles the elements and closes the block. Storage and count change together in
 * Reallocate, which setters, destructors, readers and copies all use.
 */
#include "scenegraph/attribute_arrays.h"

#include <cstring>

namespace {

// Replaces storage by n new elements; count 0 and null for n <= 0 or when
// the allocation fails.
template <typename T>
void Reallocate(T*& storage, int32_t& count, int32_t n) {
  // The old elements are freed before the new ones are requested, so nothing is carried over, even
  // when n equals the old count.
  PoolDeleteArray(storage);
  storage = nullptr;
  count = 0;
  if (n <= 0) return;
  storage = PoolNewArray<T>(static_cast<size_t>(n));
  // The count is set only once storage exists, so loops up to count never touch a null pointer.
  if (storage != nullptr) count = n;
}

// The source must not be the storage itself, because Reallocate frees that before the copy. The
// callers rule this out by returning early when other == this.
template <typename T>
void CopyElements(T*& storage, int32_t& count, const T* source, int32_t n) {
  Reallocate(storage, count, n);
  // Null storage means that there is nothing to copy or that the allocation failed. In both cases
  // the count is already 0.
  if (storage != nullptr) std::memcpy(storage, source, sizeof(T) * static_cast<size_t>(n));
}

void WriteFloats(QVSG_STREAM& stream, const float* values, int n) {
  for (int i = 0; i < n; ++i) stream.writeFloat(values[i]);
}

// After the node header: newLine, count tag, count, the elements, endBlock.
// stored = the floats of an element that the record holds.
template <typename T>
int WriteElements(QVSG_STREAM& stream, uint32_t countTag, const T* storage, int32_t count,
                  int stored) {
  stream.newLine(0);
  stream.writeUInt(countTag);
  stream.writeInt(count);
  for (int32_t i = 0; i < count; ++i) {
    stream.newLine(0);
    // Treats an element as consecutive floats, so the stored members must come first in the
    // struct. For a point, 3 of its 4 floats are written and w is left out.
    WriteFloats(stream, reinterpret_cast<const float*>(&storage[i]), stored);
  }
  // Closes the block that the calling write method opened.
  stream.endBlock(0);
  return kReadOk;
}

// Reads the count tag, the count and the elements into fresh storage.
template <typename T>
int ReadElements(QVSG_STREAM& stream, uint32_t countTag, T*& storage, int32_t& count, int stored) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != countTag) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // The count comes from the data, so it is checked against the bytes that remain before memory is
  // requested. Two points need 2 * 4 * 3 = 24 bytes. Up to here a failure leaves the old elements
  // untouched.
  if (!stream.checkCount(n, static_cast<uint32_t>(4 * stored))) return kReadUnexpectedTag;
  Reallocate(storage, count, n);
  // A count of 0 also gives null storage, but that is a valid empty array and not a memory error.
  if (n > 0 && storage == nullptr) return kReadNoMemory;
  for (int32_t i = 0; i < n; ++i) {
    float* element = reinterpret_cast<float*>(&storage[i]);
    for (int k = 0; k < stored; ++k) stream.readFloat(&element[k]);
  }
  stream.endReadBlock(0);
  // The stream is tested once after the loop. If it failed, the array still has n elements, so a
  // caller should go by the code returned and not by the count.
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

}  // namespace

// --- Points -----------------------------------------------------------------

QVSG_POINTARRAY::QVSG_POINTARRAY() { type = kTag; }
// A length of 0 makes Reallocate free the storage without allocating again.
QVSG_POINTARRAY::~QVSG_POINTARRAY() { Reallocate(points, count, 0); }

void QVSG_POINTARRAY::setNumPoints(int32_t n) { Reallocate(points, count, n); }

int QVSG_POINTARRAY::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  return WriteElements(stream, MakeTag("PNT "), points, count, 3);
}

int QVSG_POINTARRAY::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  // The result is held back so that w is filled in below on failure as well, since new storage
  // starts with undefined contents.
  const int result = ReadElements(stream, MakeTag("PNT "), points, count, 3);
  // w is not stored: every point read has w = 1.
  for (int32_t i = 0; i < count; ++i) points[i].w = 1.0f;
  return result;
}

void QVSG_POINTARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_POINTARRAY*>(source);
  if (other == nullptr || other == this) return;
  CopyElements(points, count, other->points, other->count);
  // The copy brought the source's w along, and this overwrites it, so a w changed directly in the
  // source does not carry over.
  for (int32_t i = 0; i < count; ++i) points[i].w = 1.0f;
}

// --- Normals ----------------------------------------------------------------

QVSG_NORMALARRAY::QVSG_NORMALARRAY() { type = kTag; }
QVSG_NORMALARRAY::~QVSG_NORMALARRAY() { Reallocate(normals, count, 0); }

void QVSG_NORMALARRAY::setNumNormals(int32_t n) { Reallocate(normals, count, n); }

int QVSG_NORMALARRAY::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  return WriteElements(stream, MakeTag("NORM"), normals, count, 3);
}

int QVSG_NORMALARRAY::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  return ReadElements(stream, MakeTag("NORM"), normals, count, 3);
}

// The elements are copied as they are, since a normal has no member that the record leaves out.
void QVSG_NORMALARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_NORMALARRAY*>(source);
  if (other == nullptr || other == this) return;
  CopyElements(normals, count, other->normals, other->count);
}

// --- Texture coordinates ----------------------------------------------------

QVSG_TEXTURECOORDARRAY::QVSG_TEXTURECOORDARRAY() { type = kTag; }
QVSG_TEXTURECOORDARRAY::~QVSG_TEXTURECOORDARRAY() { Reallocate(texCoords, count, 0); }

void QVSG_TEXTURECOORDARRAY::setNumTexCoords(int32_t n) { Reallocate(texCoords, count, n); }

int QVSG_TEXTURECOORDARRAY::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  // Stores two floats per element, so checkCount in the matching read reckons with 8 bytes each
  // instead of 12.
  return WriteElements(stream, MakeTag("NTEX"), texCoords, count, 2);
}

int QVSG_TEXTURECOORDARRAY::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  return ReadElements(stream, MakeTag("NTEX"), texCoords, count, 2);
}

void QVSG_TEXTURECOORDARRAY::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_TEXTURECOORDARRAY*>(source);
  if (other == nullptr || other == this) return;
  // An empty source empties this array too, because CopyElements frees the old storage before it
  // looks at the new length.
  CopyElements(texCoords, count, other->texCoords, other->count);
}
