// QV3D_HeadFP: named feature points of one collection as a point table.
//
// The table (the array base) has one row per point of the collection: row k
// holds the point whose collection index is k - 1, in 3 columns (x, y, w)
// for image points or 4 (x, y, z, w) for head points. pointNames lists the
// points in use (without padding) and pointIndices their rows; the other
// rows carry no meaning. pointCurves is empty or, per named point, the
// curves through it.
#pragma once

#include <cstdint>

#include "arraylib/zep_string_array.h"
#include "reconstruction/point_set.h"

class QVSG_FPCOORDS;

class QV3D_HeadFP : public QV3D_PSet {
 public:
  // Empty table and lists, collection "????"; one checkpoint.
  QV3D_HeadFP();
  // The points of src listed in names, in the order of names; names src
  // lacks are skipped, a name listed twice is taken twice. The table keeps
  // src's size, rows of unlisted points zero.
  QV3D_HeadFP(const QV3D_HeadFP& src, const ZEPStringArray& names);
  QV3D_HeadFP(const QV3D_HeadFP&) = delete;
  QV3D_HeadFP& operator=(const QV3D_HeadFP&) = delete;
  ~QV3D_HeadFP() override;

  QV3D_HeadFP& Copy(const QV3D_HeadFP& other);
  // Replaces everything by the listed points of the leaf that are set
  // (every set point, in collection order, for an empty list). width 3
  // stores (x, y, w), width 4 (x, y, z, w), any other width leaves the rows
  // zero. A name the collection does not know raises 44.
  void FillFromFPCoords(const QVSG_FPCOORDS& set, int width, ZEPStringArray names);
  // Overwrites the coordinates of the named points that are set in the
  // leaf (a 3-column table writes z = 0); never sets a point.
  void WriteToFPCoords(QVSG_FPCOORDS& set) const;
  // collectionType = tag, a rows x cols zero table, no named points.
  void Reset(uint32_t tag, int rows, int cols);
  // The ascending, distinct collection indices (1-based) of the mirror
  // partners of the given points, as a row (empty when there are none).
  // indices must be a row or empty, else raises 44.
  _mwArray MirrorIndices(_mwArray indices) const;

  // Radial-basis morph of the set: the group rows (1 x k) reach their
  // targets (k x cols), the held rows (a row, or empty) stay, the other
  // points of pointIndices follow. Group entries the set does not hold and
  // repeats are dropped (the first stays); a group left empty changes
  // nothing. Raises 44 on inconsistent sizes, rows outside the table, or
  // sources that all coincide; the set is then unchanged.
  void MorphTowardGroup(_mwArray group, _mwArray targets, _mwArray held);
  // Maps x and y of every point of pointIndices by the bilinear map that
  // carries the group rows best onto the first two columns of targets.
  // Raises 44 when group and targets differ in length or a group row lies
  // outside the table.
  void UpdateGroup(_mwArray group, _mwArray targets);

  uint32_t collectionType;
  _mwArray pointIndices;  // 1 x n
  ZEPStringArray pointNames;
  ZEPStringArrayList pointCurves;
};
