/*
 * Builds a set of named, resampled curves and looks up the points lying on them. FillFromFPCoords
 * reads curves out of a collection and hands each to AddCurve, which checks and resamples the
 * vertices and has StoreCurve put the result in its cell. Names, point lists and cells share one
 * index, drawn from curveCount, so they must change together. sampleStep has to be set before
 * curves are added, since stored samples are not recomputed.
 */
#include "reconstruction/fp_curve_set.h"

#include <cmath>

#include "arraylib/mw_operators.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/curve_resampling.h"
#include "reconstruction/fp_tags.h"
#include "scenegraph/fp_coords.h"

namespace {

bool AllFinite(const _mwArray& a) {
  for (int k = 0; k < a.Numel(); ++k) {
    if (!std::isfinite(a.ElementAt(k))) return false;
  }
  return true;
}

}  // namespace

QV3D_FPCurveSet::QV3D_FPCurveSet() = default;

QV3D_FPCurveSet::~QV3D_FPCurveSet() {
  curves.Release();
  curvePointNames.Clear();
  curveNames.Clear();
}

QV3D_FPCurveSet& QV3D_FPCurveSet::Copy(const QV3D_FPCurveSet& other) {
  width = other.width;
  curveCount = other.curveCount;
  sampleStep = other.sampleStep;
  curveNames.Copy(other.curveNames);
  curvePointNames.Copy(other.curvePointNames);
  curves = other.curves;
  return *this;
}

void QV3D_FPCurveSet::StoreCurve(int m, const _mwArray& samples) {
  const int stored = curves.IsEmpty() ? 0 : curves.Numel();
  // The cell row grows to exactly m + 1 cells, and the earlier cells are carried over one by one.
  if (m >= stored) {
    _mwArray grown = NewCellArray(_mwArray(1), _mwArray(m + 1));
    for (int k = 0; k < stored; ++k) grown.SetCellElement(k, curves.CellAt(k));
    curves = grown;
  }
  curves.SetCellElement(m, samples);
}

void QV3D_FPCurveSet::AddCurve(const ZEPString& name, _mwArray points,
                               const ZEPStringArray& pointNames) {
  TickProgress(1);
  if (points.IsEmpty() || points.rows == 0) return;
  // The first curve fixes the width for those that follow.
  if (curveCount > 0 && points.cols != width) RaiseError(ZEP_ERR_FP_MISMATCH);
  // Must precede the repeat test and the length sum: a NaN differs even from itself and would
  // spread into every later arc length.
  if (!AllFinite(points)) RaiseError(ZEP_ERR_FP_MISMATCH);
  if (points.rows > 1) points = DropRepeatedVertices(points);
  // The same count is tested again in ResampleCurve, but here it fails before any member has
  // changed.
  if (points.rows > 1 && CurveSampleCount(ArcLengths(points, nullptr), sampleStep) < 0) {
    RaiseError(ZEP_ERR_FP_MISMATCH);
  }

  width = points.cols;
  const int m = curveCount++;
  // An entry already present at this index is overwritten; otherwise the list grows by one.
  if (m < curveNames.count) {
    curveNames[m] = name;
  } else {
    curveNames.Append(name);
  }
  if (m < curvePointNames.count) {
    curvePointNames.SetAt(m, pointNames);
  } else {
    curvePointNames.Append(pointNames);
  }
  // A single vertex, also what remains of a curve whose vertices all coincide, has no length to
  // divide and is stored as it is.
  StoreCurve(m, points.rows == 1 ? points : ResampleCurve(points, sampleStep));
}

void QV3D_FPCurveSet::FillFromFPCoords(const QVSG_FPCOORDS& set, int setWidth,
                                       ZEPStringArray names) {
  if (names.count == 0) {
    for (int32_t i = 0; i < set.getNumCurves(); ++i) {
      if (set.isCurveSet(static_cast<uint32_t>(i))) {
        names.Append(TrimmedTag(set.getCurveId(static_cast<uint32_t>(i))));
      }
    }
  }
  for (int32_t i = 0; i < names.count; ++i) {
    TickProgress(1);
    const uint32_t id = PaddedTag(names[i]);
    uint32_t index = 0;
    if (!set.getCurveIndex(id, &index)) RaiseError(ZEP_ERR_FP_MISMATCH);
    const QVSG_SPLINE* curve = set.getCurveAt(index);
    // A known curve without a spline is passed over, unlike an unknown name, which raises.
    if (curve == nullptr) continue;

    // The width counts one column more than the coordinates read. Any other width gives no
    // columns, so the vertices stay empty and AddCurve adds nothing.
    const int columns = setWidth == 3 ? 2 : setWidth == 4 ? 3 : 0;
    const int n = columns > 0 ? curve->getCount() : 0;
    _mwArray vertices = n > 0 ? _mwArray(n, columns) : MakeEmptyArray();
    for (int k = 0; k < n; ++k) {
      QVSG_SPLINEPOINT p{};
      curve->getPoint(k, &p);
      const float xyz[3] = {p.x, p.y, p.z};
      for (int j = 0; j < columns; ++j) vertices.SetFloatElement(k, j, xyz[j]);
    }

    ZEPStringArray onCurve;
    const int32_t pointCount = set.getCurvePointCount(id);
    for (int32_t k = 0; k < pointCount; ++k) {
      uint32_t pointId = 0;
      if (set.getCurvePoint(id, k, &pointId)) onCurve.Append(TrimmedTag(pointId));
    }
    // The stored name comes from the id, so it has at most four characters even if the requested
    // name was longer.
    AddCurve(TrimmedTag(id), vertices, onCurve);
  }
}

ZEPStringArrayList QV3D_FPCurveSet::SelectCurves(const ZEPStringArray& names) const {
  TickProgress(1);
  ZEPStringArrayList selected;
  for (int32_t i = 0; i < names.count; ++i) {
    const int32_t p = curveNames.FindTrimmed(names[i]);
    // Skipped names leave no gap, so positions in the result can differ from those in names.
    if (p >= 0 && p < curvePointNames.count) selected.Append(curvePointNames.At(p));
  }
  return selected;
}
