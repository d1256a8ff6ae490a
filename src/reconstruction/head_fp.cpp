/*
 * Holds a table of feature points together with parallel lists that say which rows are in use.
 * Data enters from a scene leaf through FillFromFPCoords or from another set through Copy and the
 * subset constructor, and WriteToFPCoords carries coordinates back to a leaf. Entry i of
 * pointNames and entry i of pointIndices describe the same point, so code that adds a point must
 * append to both. Stored indices are 1-based while table rows and leaf indices are 0-based, hence
 * the steps of one at each crossing.
 */
#include "reconstruction/head_fp.h"

#include "arraylib/mw_shape_builtins.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/fp_tags.h"
#include "reconstruction/index_rows.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

constexpr uint32_t kNoCollection = MakeTag("????");

}  // namespace

QV3D_HeadFP::QV3D_HeadFP() : collectionType(kNoCollection) { TickProgress(1); }

QV3D_HeadFP::QV3D_HeadFP(const QV3D_HeadFP& src, const ZEPStringArray& names)
    : collectionType(kNoCollection) {
  Assign(src);
  TickProgress(1);
  for (int32_t i = 0; i < names.count; ++i) {
    // The search ignores padding, so p is a position in the lists of src, not a table row; the row
    // comes from pointIndices at p.
    const int32_t p = src.pointNames.FindTrimmed(names[i]);
    if (p < 0) continue;
    AppendToRow(pointIndices, src.pointIndices.ElementAt(p));
    pointNames.Append(src.pointNames[p]);
    // pointCurves may be empty while names exist, so an entry is taken only where src has one.
    if (p < src.pointCurves.count) pointCurves.Append(src.pointCurves.At(p));
  }
  TickProgress(1);
  collectionType = src.collectionType;
  // Replaces the table with a blank one of the same size, so that just the rows picked above
  // receive coordinates. Row numbers stay those of the collection.
  Assign(_mwArray(src.rows, src.cols));
  const int n = pointIndices.IsEmpty() ? 0 : pointIndices.Numel();
  for (int i = 0; i < n; ++i) {
    const int row = static_cast<int>(pointIndices.ElementAt(i)) - 1;
    for (int j = 0; j < cols; ++j) SetFloatElement(row, j, src.ElementAt(row, j));
  }
}

QV3D_HeadFP::~QV3D_HeadFP() {
  pointCurves.Clear();
  pointNames.Clear();
  pointIndices.Release();
}

QV3D_HeadFP& QV3D_HeadFP::Copy(const QV3D_HeadFP& other) {
  TickProgress(1);
  Assign(other);
  collectionType = other.collectionType;
  pointNames.Copy(other.pointNames);
  pointIndices = other.pointIndices;
  pointCurves.Copy(other.pointCurves);
  TickProgress(1);
  return *this;
}

void QV3D_HeadFP::FillFromFPCoords(const QVSG_FPCOORDS& set, int width, ZEPStringArray names) {
  TickProgress(1);
  collectionType = set.getCollectionType();
  const int32_t n = set.getNumPoints();
  Assign(zeros(_mwArray(n), _mwArray(width)));
  pointIndices = MakeEmptyArray();
  pointNames.Clear();
  pointCurves.Clear();
  TickProgress(1);
  // names is passed by value, so filling it here leaves the caller's list alone.
  if (names.count == 0) {
    for (int32_t i = 0; i < n; ++i) {
      if (set.isPointSet(static_cast<uint32_t>(i))) {
        names.Append(TrimmedTag(set.getPointId(static_cast<uint32_t>(i))));
      }
    }
  }
  for (int32_t i = 0; i < names.count; ++i) {
    TickProgress(1);
    uint32_t k = 0;
    // The table and lists have already been cleared by now, so an unknown name does not bring back
    // the earlier contents.
    if (!set.getPointIndex(PaddedTag(names[i]), &k)) RaiseError(ZEP_ERR_FP_MISMATCH);
    // A name that is known but not set in the leaf is skipped without an error: its row stays zero
    // and it enters neither list.
    if (!set.isPointSet(k)) continue;
    // Leaf index 4 is stored as 5 and its coordinates go to table row 4.
    AppendToRow(pointIndices, static_cast<float>(k + 1));
    pointNames.Append(TrimmedTag(PaddedTag(names[i])));
    float x = 0, y = 0, z = 0, w = 0;
    set.getPointAt(k, &x, &y, &z, &w);
    const int row = static_cast<int>(k);
    if (width == 3) {
      SetFloatElement(row, 0, x);
      SetFloatElement(row, 1, y);
      // The last column holds w in both layouts; with three columns z is dropped.
      SetFloatElement(row, 2, w);
    } else if (width == 4) {
      SetFloatElement(row, 0, x);
      SetFloatElement(row, 1, y);
      SetFloatElement(row, 2, z);
      SetFloatElement(row, 3, w);
    }
  }
}

void QV3D_HeadFP::WriteToFPCoords(QVSG_FPCOORDS& set) const {
  TickProgress(1);
  if (cols != 3 && cols != 4) return;
  const int n = pointIndices.IsEmpty() ? 0 : pointIndices.Numel();
  for (int i = 0; i < n; ++i) {
    const int row = static_cast<int>(pointIndices.ElementAt(i)) - 1;
    // The leaf decides which points exist, so one it has not set is passed over even when this
    // table holds coordinates for it.
    if (!set.isPointSet(static_cast<uint32_t>(row))) continue;
    const float x = ElementAt(row, 0), y = ElementAt(row, 1);
    if (cols == 3) {
      set.updatePointAt(static_cast<uint32_t>(row), x, y, 0.0f, ElementAt(row, 2));
    } else {
      set.updatePointAt(static_cast<uint32_t>(row), x, y, ElementAt(row, 2), ElementAt(row, 3));
    }
  }
}

void QV3D_HeadFP::Reset(uint32_t tag, int rowCount, int colCount) {
  TickProgress(1);
  collectionType = tag;
  Assign(zeros(_mwArray(rowCount), _mwArray(colCount)));
  pointIndices = MakeEmptyArray();
  pointNames.Clear();
  pointCurves.Clear();
}

_mwArray QV3D_HeadFP::MirrorIndices(_mwArray indices) const {
  TickProgress(1);
  QVSG_FPCOORDS marked;
  // Both scratch leaves use this set's collection, so an index means the same point in each.
  marked.setCollection(collectionType);
  if (indices.rows >= 2) RaiseError(ZEP_ERR_FP_MISMATCH);
  const int32_t n = marked.getNumPoints();
  const int count = indices.IsEmpty() ? 0 : indices.Numel();
  for (int i = 0; i < count; ++i) {
    const float v = indices.ElementAt(i);
    // The negated test also drops NaN. The upper bound lets a fraction through to be truncated:
    // with n = 10, 10.5 counts as 10 and 11 is skipped.
    if (!(v >= 1.0f && v < static_cast<float>(n) + 1.0f)) continue;
    // The coordinates are irrelevant here: being set is the mark, and a repeated index marks the
    // same point again.
    marked.setPointAt(static_cast<uint32_t>(static_cast<int>(v) - 1), 0, 0, 0, 0);
  }
  TickProgress(1);
  QVSG_FPCOORDS mirrored;
  mirrored.setCollection(collectionType);
  mirrored.copyMirrored(marked);
  _mwArray result = MakeEmptyArray();
  // Scanning the leaf in index order is what makes the result ascending and free of repeats.
  for (int32_t j = 0; j < n; ++j) {
    if (mirrored.isPointSet(static_cast<uint32_t>(j))) AppendToRow(result, static_cast<float>(j + 1));
  }
  return result;
}
