// A feature-point set (class tag "FPCO"): for one feature-point collection,
// the coordinates x, y, z, w of those of its points that are set and, for a
// collection with named curves, a spline per curve. Points are addressed by
// id (through the collection, blank-padded) or by index; every accessor
// tolerates a set without collection and indexes out of range (false, 0 or
// null; setters do nothing).
//
// Record: beginBlock, the leaf header (36 bytes), "COLL", the collection's
// type, newLine, "NUMP", n (the set points), newLine, n x (id, x, y, z, w,
// newLine) in index order, endBlock. Curves and unset points are not stored.
#pragma once

#include <cstdint>

#include "scenegraph/fp_collection.h"
#include "scenegraph/leaf.h"
#include "scenegraph/spline.h"

class QVSG_FPCOORDS : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("FPCO");

  QVSG_FPCOORDS();
  // Frees the arrays and deletes the collection.
  ~QVSG_FPCOORDS() override;

  uint32_t getType() const override { return kTag; }

  // Keeps everything when the set's collection already has this type;
  // otherwise the collection for the type replaces the old one and every
  // point and curve starts unset with zero coordinates. ("BETA" selects the
  // "FUND" collection, so it always starts afresh.)
  void setCollection(uint32_t type);
  uint32_t getCollectionType() const { return collection != nullptr ? collection->getType() : 0; }
  const QVFPCOLLECTION* getCollection() const { return collection; }
  int32_t getNumPoints() const { return collection != nullptr ? collection->getNumPoints() : 0; }
  int32_t getNumCurves() const { return collection != nullptr ? collection->getNumCurves() : 0; }

  uint32_t getPointId(uint32_t index) const;
  bool getPointIndex(uint32_t id, uint32_t* index) const;
  bool isPointSet(uint32_t index) const;
  void setPointAt(uint32_t index, float x, float y, float z, float w);
  void setPoint(uint32_t id, float x, float y, float z, float w);
  void setPointFromArray(uint32_t id, const float* xyzw);
  // False for an unset point.
  bool getPointAt(uint32_t index, float* x, float* y, float* z, float* w) const;
  bool getPoint(uint32_t id, float* x, float* y, float* z, float* w) const;
  // Overwrites the coordinates without touching the flag; returns the flag.
  bool updatePointAt(uint32_t index, float x, float y, float z, float w);
  int32_t countSetPoints() const;

  bool isCurveSet(uint32_t index) const;
  // The curve when it is set, else null.
  QVSG_SPLINE* getCurveAt(uint32_t index) const;
  QVSG_SPLINE* getCurve(uint32_t curveId) const;
  // Copies the spline into the curve and sets it.
  void setCurveAt(uint32_t index, const QVSG_SPLINE& spline);
  uint32_t getCurveId(uint32_t index) const;
  bool getCurveIndex(uint32_t curveId, uint32_t* index) const;
  int32_t getCurvePointCount(uint32_t curveId) const;
  bool getCurvePoint(uint32_t curveId, int32_t position, uint32_t* pointId) const;

  // This set becomes equal to other (nothing when other has no collection).
  void copy(const QVSG_FPCOORDS& other);
  // As copy with left and right exchanged: each point of other is stored at
  // its mirror partner's index, coordinates unchanged; curves are not
  // touched.
  void copyMirrored(const QVSG_FPCOORDS& other);
  // This = a, keeping set only the points and curves set in both a and b
  // (intersect) or in a and not in b (subtract), compared index by index.
  void intersect(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b);
  void subtract(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b);

  // A set without collection writes nothing, fails the stream and returns
  // 3: a half-written record must not end up in a file.
  int write(QVSG_STREAM& stream) override;
  // 3 on a wrong tag or a point count that is negative or beyond the data,
  // the leaf header's code; points whose id the collection does not know
  // are read and dropped.
  int read(QVSG_STREAM& stream) override;
  // The node part, then copy (source).
  void copyForeignNode(const QVSG_NODE* source) override;

 private:
  void releaseAll();
  // Keeps a (and b) flags where keep(flagA, flagB) holds.
  void combine(const QVSG_FPCOORDS& a, const QVSG_FPCOORDS& b, bool (*keep)(bool, bool));

  QVFPCOLLECTION* collection = nullptr;  // owned
  uint8_t* pointSet = nullptr;           // owned, [numPoints]
  float* coords = nullptr;               // owned, [numPoints * 4]
  uint8_t* curveSet = nullptr;           // owned, [numCurves]
  QVSG_SPLINE* curves = nullptr;         // owned, [numCurves]
};
