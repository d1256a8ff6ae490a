/*
 * Links feature points to the curves through them and projects reconstructed points into a view.
 * IndexTemplateCurves does the linking for the template, while FilterViewPoints does it for a view
 * and drops points that lie on none of the view's curves. Both take curve membership from
 * templateCurves, which must therefore be filled before either runs. ProjectOutput reads
 * outputPoints and changes nothing.
 */
#include "reconstruction/head_rec.h"

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/fp_tags.h"
#include "reconstruction/index_rows.h"

namespace {

// Curves that outline masks rather than run through feature points.
const char* const kMaskCurves[] = {"MASK", "FMSK", "SMSK", "CMSK"};

ZEPString NameOf(const char* text) {
  ZEPString name;
  name.Set(text, 0);
  return name;
}

}  // namespace

QV3D_HeadRec::QV3D_HeadRec() {
  TickProgress(1);
  flags = head_rec_flags::kInitial;
}

QV3D_HeadRec::~QV3D_HeadRec() = default;

void QV3D_HeadRec::IndexTemplateCurves() {
  TickProgress(1);
  ZEPStringArray excluded;
  for (const char* name : kMaskCurves) excluded.Append(NameOf(name));
  ZEPStringArray kept;
  for (int32_t i = 0; i < templateCurves.curveCount && i < templateCurves.curveNames.count; ++i) {
    if (excluded.FindTrimmed(templateCurves.curveNames[i]) < 0) {
      kept.Append(templateCurves.curveNames[i]);
    }
  }
  // The selection is read in step with kept: keptPoints at k lists the points of the curve
  // kept[k].
  const ZEPStringArrayList keptPoints = templateCurves.SelectCurves(kept);
  TickProgress(1);
  ZEPStringArrayList lists;
  // One list per template point keeps pointCurves parallel to pointNames; a point on no kept curve
  // has an empty list.
  lists.Resize(templatePoints.pointNames.count);
  for (int32_t j = 0; j < templatePoints.pointNames.count; ++j) {
    ZEPStringArray& list = lists.At(j);
    for (int32_t k = 0; k < keptPoints.count; ++k) {
      if (keptPoints.At(k).FindTrimmed(templatePoints.pointNames[j]) >= 0) {
        list.Append(kept[k]);
      }
    }
  }
  templatePoints.pointCurves.Copy(lists);
}

void QV3D_HeadRec::FilterViewPoints(QV3D_HeadImage& view) {
  TickProgress(1);
  QV3D_HeadFP& points = view.points;
  _mwArray keptIndices = MakeEmptyArray();
  ZEPStringArray keptNames;
  for (int32_t i = 0; i < points.pointNames.count; ++i) {
    // An empty name list means no restriction, as in a view made for all points.
    if (view.viewPointNames.count > 0 && view.viewPointNames.Find(points.pointNames[i]) < 0) {
      continue;
    }
    AppendToRow(keptIndices, points.pointIndices.ElementAt(i));
    keptNames.Append(points.pointNames[i]);
  }
  TickProgress(1);
  // The minimum applies to the points that pass the name test, before the curve test below, so
  // fewer than six can remain at the end. Raising here leaves the view as it was.
  if (keptNames.count < 6) RaiseError(ZEP_ERR_FP_MISMATCH);

  // The template's definition of each view curve, paired by name: a curve
  // the template lacks gets an empty definition, so the pairing holds.
  const QV3D_FPCurveSet& viewCurves = view.curveSet;
  ZEPStringArrayList definitions;
  definitions.Resize(viewCurves.curveCount);
  for (int32_t c = 0; c < viewCurves.curveCount; ++c) {
    ZEPStringArray one;
    one.Append(viewCurves.curveNames[c]);
    const ZEPStringArrayList selected = templateCurves.SelectCurves(one);
    if (selected.count > 0) definitions.SetAt(c, selected.At(0));
  }

  _mwArray indices = MakeEmptyArray();
  ZEPStringArray names;
  ZEPStringArrayList curves;
  for (int32_t i = 0; i < keptNames.count; ++i) {
    ZEPStringArray through;
    for (int32_t c = 0; c < viewCurves.curveCount; ++c) {
      if (definitions.At(c).FindTrimmed(keptNames[i]) >= 0) through.Append(viewCurves.curveNames[c]);
    }
    // A point on none of the view's curves is dropped from all three lists at once, which keeps
    // them parallel.
    if (through.count == 0) continue;
    AppendToRow(indices, keptIndices.ElementAt(i));
    names.Append(keptNames[i]);
    curves.Append(through);
  }
  // The lists are replaced together after the loops have finished reading the old ones. The
  // coordinate table is not trimmed, so row numbers remain valid.
  points.pointIndices = indices;
  points.pointNames.Copy(names);
  points.pointCurves.Copy(curves);
  TickProgress(1);
}

_mwArray QV3D_HeadRec::ProjectOutput(const QV3D_SoCam& camera, const _mwArray& rowsR) const {
  const int n = IndexCount(rowsR);
  _mwArray result(n, 3);
  for (int i = 0; i < n; ++i) {
    const int r = IndexAt(rowsR, i) - 1;
    for (int a = 0; a < 3; ++a) {
      double sum = 0.0;
      for (int b = 0; b < 4; ++b) {
        // A row or column outside the output table counts as zero, so an index beyond the table
        // projects to (0, 0, 0).
        const double x = r >= 0 && r < outputPoints.rows && b < outputPoints.cols
                             ? outputPoints.ElementAt(r, b)
                             : 0.0;
        // Camera row (10, 0, 0, 100) and point (3, 5, 7, 1) give 30 + 100 = 130. The result is not
        // divided by w.
        sum += static_cast<double>(camera.ElementAt(a, b)) * x;
      }
      result.SetFloatElement(i, a, static_cast<float>(sum));
    }
  }
  return result;
}
