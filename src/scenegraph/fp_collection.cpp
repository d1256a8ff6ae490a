/*
 * Answers questions about point ids, curve ids and their mirror partners from constant tables.
 * Each constructor but that of the empty collection passes the vocabulary found for its tag to
 * adopt, which borrows the tables and allocates only the curve records. Queries by id first scan
 * for the index, then use it in the parallel mirror or curve table. The bool look-ups leave their
 * output untouched when they return false.
 */
#include "scenegraph/fp_collection.h"

QVFPCOLLECTION::~QVFPCOLLECTION() { PoolDeleteArray(curves); }

void QVFPCOLLECTION::adopt(const QVFPVOCABULARY* vocabulary) {
  // Without a vocabulary the collection stays empty but still counts as complete.
  if (vocabulary == nullptr) return;
  if (vocabulary->numCurves > 0) {
    // The records are allocated before any table is taken, so a failure leaves both counts at 0
    // and every look-up finds nothing.
    curves = PoolNewArray<QVFPCURVE>(static_cast<size_t>(vocabulary->numCurves));
    if (curves == nullptr) {
      complete = false;
      return;
    }
  }
  numPoints = vocabulary->numPoints;
  pointIds = vocabulary->pointIds;
  mirrorIds = vocabulary->mirrorIds;
  if (vocabulary->numCurves <= 0) return;
  // Count and ids must be in place before the loop, because setCurve finds each record through
  // them.
  numCurves = vocabulary->numCurves;
  curveIds = vocabulary->curveIds;
  mirrorCurveIds = vocabulary->mirrorCurveIds;
  for (int32_t i = 0; i < numCurves; ++i) {
    // setCurve searches by id, not by i. Should an id occur twice, the first record takes the
    // later list and the second stays empty, as cleared here.
    curves[i] = {0, nullptr};
    setCurve(curveIds[i], vocabulary->curvePoints[i].count, vocabulary->curvePoints[i].points);
  }
}

// The caller owns the result and must check isComplete as well as null, since a failed curve
// allocation still returns an object.
QVFPCOLLECTION* QVFPCOLLECTION::createForType(uint32_t type) {
  switch (type) {
    case QVFPCOLLECTION_MEPG4::kTag:
      return new QVFPCOLLECTION_MEPG4;
    case QVFPCOLLECTION_HAIR::kTag:
      return new QVFPCOLLECTION_HAIR;
    case QVFPCOLLECTION_SPECS::kTag:
      return new QVFPCOLLECTION_SPECS;
    case QVFPCOLLECTION_PIERCING::kTag:
      return new QVFPCOLLECTION_PIERCING;
    case MakeTag("BETA"):
    case QVFPCOLLECTION_BETA::kTag:
      return new QVFPCOLLECTION_BETA;
    case QVFPCOLLECTION_LAND::kTag:
      return new QVFPCOLLECTION_LAND;
    default:
      return new QVFPCOLLECTION_UNKN;
  }
}

bool QVFPCOLLECTION::getPointId(uint32_t index, uint32_t* id) const {
  if (index >= static_cast<uint32_t>(numPoints)) return false;
  *id = pointIds[index];
  return true;
}

bool QVFPCOLLECTION::getPointIndex(uint32_t id, uint32_t* index) const {
  for (int32_t i = 0; i < numPoints; ++i) {
    if (pointIds[i] == id) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

bool QVFPCOLLECTION::getMirrorPointId(uint32_t id, uint32_t* mirrorId) const {
  uint32_t index = 0;
  if (!getPointIndex(id, &index)) return false;
  *mirrorId = mirrorIds[index];
  return true;
}

bool QVFPCOLLECTION::getCurveId(uint32_t index, uint32_t* id) const {
  if (index >= static_cast<uint32_t>(numCurves)) return false;
  *id = curveIds[index];
  return true;
}

bool QVFPCOLLECTION::getCurveIndex(uint32_t id, uint32_t* index) const {
  for (int32_t i = 0; i < numCurves; ++i) {
    if (curveIds[i] == id) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

bool QVFPCOLLECTION::getMirrorCurveId(uint32_t id, uint32_t* mirrorId) const {
  uint32_t index = 0;
  if (!getCurveIndex(id, &index)) return false;
  *mirrorId = mirrorCurveIds[index];
  return true;
}

int32_t QVFPCOLLECTION::getCurvePointCount(uint32_t curveId) const {
  uint32_t index = 0;
  return getCurveIndex(curveId, &index) ? curves[index].count : 0;
}

bool QVFPCOLLECTION::getCurvePoint(uint32_t curveId, int32_t position, uint32_t* pointId) const {
  uint32_t index = 0;
  if (!getCurveIndex(curveId, &index)) return false;
  const QVFPCURVE& curve = curves[index];
  if (position < 0 || position >= curve.count || curve.points == nullptr) return false;
  *pointId = curve.points[position];
  return true;
}

void QVFPCOLLECTION::setCurve(uint32_t curveId, int32_t count, const uint32_t* points) {
  uint32_t index = 0;
  if (!getCurveIndex(curveId, &index)) return;
  // Only the pointer is stored; the destructor frees the records but not the lists they point to.
  curves[index] = {count, points};
}

QVFPCOLLECTION_PIERCING::QVFPCOLLECTION_PIERCING() { adopt(FindFpVocabulary(kTag)); }
QVFPCOLLECTION_HAIR::QVFPCOLLECTION_HAIR() { adopt(FindFpVocabulary(kTag)); }
QVFPCOLLECTION_SPECS::QVFPCOLLECTION_SPECS() { adopt(FindFpVocabulary(kTag)); }
QVFPCOLLECTION_MEPG4::QVFPCOLLECTION_MEPG4() { adopt(FindFpVocabulary(kTag)); }
QVFPCOLLECTION_BETA::QVFPCOLLECTION_BETA() { adopt(FindFpVocabulary(kTag)); }
QVFPCOLLECTION_LAND::QVFPCOLLECTION_LAND() { adopt(FindFpVocabulary(kTag)); }
// The defaults suffice: zero counts make every look-up fail, and the collection counts as
// complete.
QVFPCOLLECTION_UNKN::QVFPCOLLECTION_UNKN() = default;
