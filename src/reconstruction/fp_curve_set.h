// QV3D_FPCurveSet: named curves of a view or of the head, each resampled at
// regular arc-length steps by a cubic spline (closed curves smoothly across
// their seam), with the ids of the feature points that lie on it.
//
// curveNames, curvePointNames and the cells of curves hold curveCount
// entries each, in the order the curves were added; every curve is a
// k x width numeric array, one sample per row.
#pragma once

#include <cstdint>

#include "arraylib/mw_array.h"
#include "arraylib/zep_string_array.h"

class QVSG_FPCOORDS;

class QV3D_FPCurveSet {
 public:
  QV3D_FPCurveSet();
  QV3D_FPCurveSet(const QV3D_FPCurveSet&) = delete;
  QV3D_FPCurveSet& operator=(const QV3D_FPCurveSet&) = delete;
  ~QV3D_FPCurveSet();

  QV3D_FPCurveSet& Copy(const QV3D_FPCurveSet& other);
  // Appends the curve through the n x c vertices, resampled. No rows adds
  // nothing; a column count other than the stored curves' or a vertex that
  // is not finite raises 44.
  void AddCurve(const ZEPString& name, _mwArray points, const ZEPStringArray& pointNames);
  // Adds the listed curves of the leaf that are set (every set curve, in
  // collection order, for an empty list): width 3 takes (x, y), width 4
  // (x, y, z). A name the collection does not know raises 44.
  void FillFromFPCoords(const QVSG_FPCOORDS& set, int width, ZEPStringArray names);
  // The point-id lists of the named curves, in the order of names; names
  // that are not stored are skipped.
  ZEPStringArrayList SelectCurves(const ZEPStringArray& names) const;

  // The contour fit of one view: the n projected points (n x 2), each
  // named in names and lying on the curves listed for it, moved onto this
  // set's curves (anchors onto their curve, junctions onto the meeting of
  // their first two curves, the rest warped along and snapped onto their
  // first curve, the jaw chain spread along "FCT1"). Returns n x 2; raises
  // 44 on inconsistent counts, a missing or mis-shaped curve, a junction
  // whose curves never meet, or fixed points that all coincide. Points
  // named in loose are never junctions, whatever curves they lie on: they
  // are warped along and snapped like the rest, and do not pin the warp.
  _mwArray FitViewContour(const _mwArray& projected, const ZEPStringArray& names,
                          const ZEPStringArrayList& curves, const ZEPStringArrayList& anchors,
                          const ZEPStringArray& loose = ZEPStringArray()) const;

  int width = 0;
  int curveCount = 0;
  float sampleStep = 1.0f;
  ZEPStringArray curveNames;
  ZEPStringArrayList curvePointNames;
  _mwArray curves;  // cell row

 private:
  void StoreCurve(int m, const _mwArray& samples);
};
