/*
 * Holds four floats and a set flag for each point of one collection, and a spline and a set flag
 * for each curve. setCollection creates these parallel arrays, so it comes before any setter;
 * calls by id turn the id into an index through the collection and go on by index. copy,
 * copyMirrored and combine carry whole sets across, while write and read handle only the points
 * that are set, each under its id, and leave curves out.
 */
#include "scenegraph/fp_coords.h"

#include <cstring>

QVSG_FPCOORDS::QVSG_FPCOORDS() { type = kTag; }

QVSG_FPCOORDS::~QVSG_FPCOORDS() { releaseAll(); }

void QVSG_FPCOORDS::releaseAll() {
  // The splines come from new[] and the other arrays from the pool, so each must go back its own
  // way. Clearing the pointers lets setCollection and the destructor call this again.
  PoolDeleteArray(pointSet);
  PoolDeleteArray(coords);
  PoolDeleteArray(curveSet);
  delete[] curves;
  delete collection;
  pointSet = nullptr;
  coords = nullptr;
  curveSet = nullptr;
  curves = nullptr;
  collection = nullptr;
}

void QVSG_FPCOORDS::setCollection(uint32_t collectionType) {
  // Asking for the type already held keeps all points, curves and flags; it does not empty the
  // set.
  if (collection != nullptr && collection->getType() == collectionType) return;
  // The old contents go before the new collection is made, so running out of memory leaves no
  // collection rather than the former one.
  releaseAll();
  QVFPCOLLECTION* fresh = QVFPCOLLECTION::createForType(collectionType);
  if (fresh == nullptr) return;
  if (!fresh->isComplete()) {  // out of memory: no collection at all
    delete fresh;
    return;
  }
  const size_t points = static_cast<size_t>(fresh->getNumPoints());
  const size_t curveCount = static_cast<size_t>(fresh->getNumCurves());
  bool ok = true;
  if (points > 0) {
    pointSet = PoolNewArray<uint8_t>(points);
    // Point i occupies coords[4i] to coords[4i + 3]; point 3 starts at coords[12].
    coords = PoolNewArray<float>(points * 4);
    ok = pointSet != nullptr && coords != nullptr;
    if (ok) {
      std::memset(pointSet, 0, points);
      std::memset(coords, 0, points * 4 * sizeof(float));
    }
  }
  if (ok && curveCount > 0) {
    curveSet = PoolNewArray<uint8_t>(curveCount);
    curves = new QVSG_SPLINE[curveCount];
    ok = curveSet != nullptr && curves != nullptr;
    if (ok) std::memset(curveSet, 0, curveCount);
  }
  // The collection is attached even after a failed allocation, so that releaseAll frees it along
  // with whichever arrays were obtained.
  collection = fresh;
  // Without its arrays the set has no collection at all.
  if (!ok) releaseAll();
}

uint32_t QVSG_FPCOORDS::getPointId(uint32_t index) const {
  uint32_t id = 0;
  return collection != nullptr && collection->getPointId(index, &id) ? id : 0;
}

bool QVSG_FPCOORDS::getPointIndex(uint32_t id, uint32_t* index) const {
  return collection != nullptr && collection->getPointIndex(id, index);
}

bool QVSG_FPCOORDS::isPointSet(uint32_t index) const {
  // The range test must come first, as it keeps pointSet from being read past its end.
  return index < static_cast<uint32_t>(getNumPoints()) && pointSet[index] != 0;
}

void QVSG_FPCOORDS::setPointAt(uint32_t index, float x, float y, float z, float w) {
  if (index >= static_cast<uint32_t>(getNumPoints())) return;
  float* c = coords + static_cast<size_t>(index) * 4;
  c[0] = x;
  c[1] = y;
  c[2] = z;
  c[3] = w;
  pointSet[index] = 1;
}

void QVSG_FPCOORDS::setPoint(uint32_t id, float x, float y, float z, float w) {
  uint32_t index = 0;
  if (getPointIndex(id, &index)) setPointAt(index, x, y, z, w);
}

void QVSG_FPCOORDS::setPointFromArray(uint32_t id, const float* xyzw) {
  setPoint(id, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

bool QVSG_FPCOORDS::getPointAt(uint32_t index, float* x, float* y, float* z, float* w) const {
  // A point that is not set leaves the four outputs untouched.
  if (!isPointSet(index)) return false;
  const float* c = coords + static_cast<size_t>(index) * 4;
  *x = c[0];
  *y = c[1];
  *z = c[2];
  *w = c[3];
  return true;
}

bool QVSG_FPCOORDS::getPoint(uint32_t id, float* x, float* y, float* z, float* w) const {
  uint32_t index = 0;
  return getPointIndex(id, &index) && getPointAt(index, x, y, z, w);
}

// Stores coordinates without setting the flag and returns whether the point was already set.
// Coordinates given to an unset point stay hidden from getPointAt.
bool QVSG_FPCOORDS::updatePointAt(uint32_t index, float x, float y, float z, float w) {
  if (index >= static_cast<uint32_t>(getNumPoints())) return false;
  float* c = coords + static_cast<size_t>(index) * 4;
  c[0] = x;
  c[1] = y;
  c[2] = z;
  c[3] = w;
  return pointSet[index] != 0;
}

int32_t QVSG_FPCOORDS::countSetPoints() const {
  int32_t n = 0;
  for (int32_t i = 0; i < getNumPoints(); ++i) n += pointSet[i] != 0 ? 1 : 0;
  return n;
}

bool QVSG_FPCOORDS::isCurveSet(uint32_t index) const {
  return index < static_cast<uint32_t>(getNumCurves()) && curveSet[index] != 0;
}

QVSG_SPLINE* QVSG_FPCOORDS::getCurveAt(uint32_t index) const {
  // The pointer leads into this set's own array and dangles once the collection is changed or the
  // set destroyed.
  return isCurveSet(index) ? &curves[index] : nullptr;
}

QVSG_SPLINE* QVSG_FPCOORDS::getCurve(uint32_t curveId) const {
  uint32_t index = 0;
  return getCurveIndex(curveId, &index) ? getCurveAt(index) : nullptr;
}

void QVSG_FPCOORDS::setCurveAt(uint32_t index, const QVSG_SPLINE& spline) {
  if (index >= static_cast<uint32_t>(getNumCurves())) return;
  curves[index].copy(spline);
  curveSet[index] = 1;
}

uint32_t QVSG_FPCOORDS::getCurveId(uint32_t index) const {
  uint32_t id = 0;
  return collection != nullptr && collection->getCurveId(index, &id) ? id : 0;
}

bool QVSG_FPCOORDS::getCurveIndex(uint32_t curveId, uint32_t* index) const {
  return collection != nullptr && collection->getCurveIndex(curveId, index);
}

int32_t QVSG_FPCOORDS::getCurvePointCount(uint32_t curveId) const {
  return collection != nullptr ? collection->getCurvePointCount(curveId) : 0;
}

bool QVSG_FPCOORDS::getCurvePoint(uint32_t curveId, int32_t position, uint32_t* pointId) const {
  return collection != nullptr && collection->getCurvePoint(curveId, position, pointId);
}

void QVSG_FPCOORDS::copy(const QVSG_FPCOORDS& other) {
  // A source without a collection leaves this set as it was, not empty.
  if (&other == this || other.collection == nullptr) return;
  setCollection(other.getCollectionType());
  // Out of memory here or when the other set was made: nothing to copy.
  if (getCollectionType() != other.getCollectionType() ||
      getNumPoints() != other.getNumPoints() || getNumCurves() != other.getNumCurves()) {
    return;
  }
  const size_t points = static_cast<size_t>(getNumPoints());
  if (points > 0) {
    std::memcpy(pointSet, other.pointSet, points);
    std::memcpy(coords, other.coords, points * 4 * sizeof(float));
  }
  for (int32_t i = 0; i < getNumCurves(); ++i) {
    curveSet[i] = other.curveSet[i];
    curves[i].copy(other.curves[i]);
  }
}

void QVSG_FPCOORDS::copyMirrored(const QVSG_FPCOORDS& other) {
  if (other.collection == nullptr) return;
  // Mirroring in place would overwrite a partner before it is read: with points 0 and 1 as
  // partners, 0 goes to 1 and then comes straight back. The temporary copy is a different object,
  // so the call nests only once.
  if (&other == this) {
    QVSG_FPCOORDS original;
    original.copy(*this);
    copyMirrored(original);
    return;
  }
  setCollection(other.getCollectionType());
  if (getCollectionType() != other.getCollectionType()) return;
  for (int32_t i = 0; i < other.getNumPoints(); ++i) {
    uint32_t id = 0;
    uint32_t mirror = 0;
    uint32_t j = 0;
    // Takes index i to its id, then to the partner's id and that partner's index j here; a point
    // failing any step is skipped.
    if (!other.collection->getPointId(static_cast<uint32_t>(i), &id) ||
        !other.collection->getMirrorPointId(id, &mirror) ||
        !collection->getPointIndex(mirror, &j) || j >= static_cast<uint32_t>(getNumPoints())) {
      continue;
    }
    // The flag moves with the coordinates, so an unset point also clears its partner. The values
    // are copied unchanged, with no sign flipped, and curves are not touched.
    pointSet[j] = other.pointSet[i];
    std::memcpy(coords + static_cast<size_t>(j) * 4, other.coords + static_cast<size_t>(i) * 4,
                4 * sizeof(float));
  }
}

// Coordinates and splines come from a; b contributes only its flags. Flags are matched by index,
// not id, so the result has meaning only when both sets use the same collection.
void QVSG_FPCOORDS::combine(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b,
                            bool (*keep)(bool, bool)) {
  if (&a != this) copy(a);
  // Index by index; the accessors keep a set of another collection (or none)
  // from being read past its arrays.
  for (int32_t i = 0; i < getNumPoints(); ++i) {
    const uint32_t index = static_cast<uint32_t>(i);
    // When a is this set, its flag is read before the same slot is written, so working in place is
    // sound.
    pointSet[i] = keep(a.isPointSet(index), b.isPointSet(index)) ? 1 : 0;
  }
  for (int32_t i = 0; i < getNumCurves(); ++i) {
    const uint32_t index = static_cast<uint32_t>(i);
    curveSet[i] = keep(a.isCurveSet(index), b.isCurveSet(index)) ? 1 : 0;
  }
}

void QVSG_FPCOORDS::intersect(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b) {
  combine(a, b, [](bool inA, bool inB) { return inA && inB; });
}

void QVSG_FPCOORDS::subtract(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b) {
  // With flags 1, 1, 0 in a and 0, 1, 1 in b, subtract leaves 1, 0, 0 and intersect 0, 1, 0.
  combine(a, b, [](bool inA, bool inB) { return inA && !inB; });
}

int QVSG_FPCOORDS::write(QVSG_STREAM& stream) {
  // Without a collection there is no type to record, so the stream is marked failed before
  // anything is written.
  if (collection == nullptr) {
    stream.setFailed();
    return kReadUnexpectedTag;
  }
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.writeUInt(MakeTag("COLL"));
  stream.writeUInt(collection->getType());
  stream.newLine(0);
  stream.writeUInt(MakeTag("NUMP"));
  // This count must equal the number of points the loop writes, since read relies on it; both skip
  // exactly the zero flags.
  stream.writeUInt(static_cast<uint32_t>(countSetPoints()));
  stream.newLine(0);
  for (int32_t i = 0; i < getNumPoints(); ++i) {
    if (pointSet[i] == 0) continue;
    const float* c = coords + static_cast<size_t>(i) * 4;
    stream.writeUInt(getPointId(static_cast<uint32_t>(i)));
    stream.writeFloat(c[0]).writeFloat(c[1]).writeFloat(c[2]).writeFloat(c[3]);
    stream.newLine(0);
  }
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_FPCOORDS::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("COLL")) return kReadUnexpectedTag;
  uint32_t collectionType = 0;
  stream.readUInt(&collectionType);
  if (stream.hasFailed()) return kReadUnexpectedTag;
  // An unknown type gives the empty collection; the points that follow are still read from the
  // stream but not kept. When the type is the one already held, points absent from the record keep
  // their state.
  setCollection(collectionType);
  stream.readUInt(&tag);
  if (tag != MakeTag("NUMP")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  // One point takes 20 bytes: a 4-byte id and four 4-byte floats.
  if (!stream.checkCount(n, 20)) return kReadUnexpectedTag;
  for (int32_t k = 0; k < n; ++k) {
    uint32_t id = 0;
    float c[4] = {0, 0, 0, 0};
    stream.readUInt(&id);
    stream.readFloat(&c[0]).readFloat(&c[1]).readFloat(&c[2]).readFloat(&c[3]);
    // Checked before storing, so a point cut short is not set; those read earlier remain.
    if (stream.hasFailed()) return kReadUnexpectedTag;
    // An id outside the collection is ignored, and a repeated id takes the last coordinates.
    setPointFromArray(id, c);
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_FPCOORDS::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_FPCOORDS*>(source);
  if (other != nullptr) copy(*other);
}
