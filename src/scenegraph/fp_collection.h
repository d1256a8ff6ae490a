// Feature-point collections: one fixed vocabulary of 4-character point ids
// (blank-padded, first character in the lowest byte), each point with a
// left/right mirror partner, and in "FUND" 48 named curves, each an ordered
// list of point ids. Collections are not nodes and are never stored; every
// feature-point set owns one.
//
// Look-ups scan from index 0; the first match wins. Indexes are unsigned, so
// a negative index counts as too large. Ids are compared as whole u32
// values: "FT" is found only as "FT  ".
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/fp_vocabularies.h"
#include "scenegraph/tag.h"

class QVFPCOLLECTION : public PoolObject {
 public:
  // The collection for a type tag: "MP40", "SCA0", "SPC0", "PIR0", "LAND";
  // "BETA" and "FUND" both give the 432-point collection (type "FUND");
  // every other tag the empty "UNKN" collection. Null when memory is
  // exhausted.
  static QVFPCOLLECTION* createForType(uint32_t type);

  QVFPCOLLECTION(const QVFPCOLLECTION&) = delete;
  QVFPCOLLECTION& operator=(const QVFPCOLLECTION&) = delete;
  // Frees the curve records (not the constant tables).
  virtual ~QVFPCOLLECTION();
  virtual uint32_t getType() const = 0;
  virtual int32_t getNumPoints() const { return numPoints; }
  virtual bool getPointId(uint32_t index, uint32_t* id) const;
  virtual bool getPointIndex(uint32_t id, uint32_t* index) const;
  virtual bool getMirrorPointId(uint32_t id, uint32_t* mirrorId) const;
  virtual int32_t getNumCurves() const { return numCurves; }
  virtual bool getCurveId(uint32_t index, uint32_t* id) const;
  virtual bool getCurveIndex(uint32_t id, uint32_t* index) const;
  virtual bool getMirrorCurveId(uint32_t id, uint32_t* mirrorId) const;
  // 0 when the id is not a curve id.
  virtual int32_t getCurvePointCount(uint32_t curveId) const;
  // False for an unknown curve or a position outside 0 .. count - 1.
  virtual bool getCurvePoint(uint32_t curveId, int32_t position, uint32_t* pointId) const;
  // Points the curve's record at a list that must outlive the collection;
  // an unknown id is ignored.
  virtual void setCurve(uint32_t curveId, int32_t count, const uint32_t* points);
  // False when the curve records of its vocabulary could not be allocated:
  // such a collection must not be used.
  bool isComplete() const { return complete; }

 protected:
  QVFPCOLLECTION() = default;
  // Takes the vocabulary's tables; allocates and fills the curve records
  // when it has curves. When they cannot be allocated the collection keeps
  // neither points nor curves and is not complete.
  void adopt(const QVFPVOCABULARY* vocabulary);

  bool complete = true;
  int32_t numPoints = 0;
  const uint32_t* pointIds = nullptr;   // constant table
  const uint32_t* mirrorIds = nullptr;  // constant table
  int32_t numCurves = 0;
  const uint32_t* curveIds = nullptr;        // constant table
  const uint32_t* mirrorCurveIds = nullptr;  // constant table
  QVFPCURVE* curves = nullptr;               // owned records
};

// The seven collections; each constructor takes its vocabulary's tables.

// 52 points
class QVFPCOLLECTION_PIERCING : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("PIR0");
  QVFPCOLLECTION_PIERCING();
  uint32_t getType() const override { return kTag; }
};

// 69 points
class QVFPCOLLECTION_HAIR : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("SCA0");
  QVFPCOLLECTION_HAIR();
  uint32_t getType() const override { return kTag; }
};

// 8 points
class QVFPCOLLECTION_SPECS : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("SPC0");
  QVFPCOLLECTION_SPECS();
  uint32_t getType() const override { return kTag; }
};

// 84 points
class QVFPCOLLECTION_MEPG4 : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("MP40");
  QVFPCOLLECTION_MEPG4();
  uint32_t getType() const override { return kTag; }
};

// 432 points, 48 curves
class QVFPCOLLECTION_BETA : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("FUND");
  QVFPCOLLECTION_BETA();
  uint32_t getType() const override { return kTag; }
};

// 80 points
class QVFPCOLLECTION_LAND : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("LAND");
  QVFPCOLLECTION_LAND();
  uint32_t getType() const override { return kTag; }
};

// no points, no curves
class QVFPCOLLECTION_UNKN : public QVFPCOLLECTION {
 public:
  static constexpr uint32_t kTag = MakeTag("UNKN");
  QVFPCOLLECTION_UNKN();
  uint32_t getType() const override { return kTag; }
};
