/*
 * Builds one view of a photo by choosing name lists for the view type and loading the matching
 * points and curves from the photo's analysed leaf. The name lists are members because they
 * outlive the loading and are copied along with the view. The bitmap is shared by pointer, so the
 * photo must outlive each view that uses its pixels.
 */
#include "reconstruction/head_image.h"

#include "arraylib/mw_set_builtins.h"
#include "foundation/bitmap.h"
#include "foundation/job_state.h"
#include "job/photo_info.h"
#include "reconstruction/view_name_lists.h"

namespace {

// The distinct rows of a name matrix in byte order, as a name list.
void AssignSortedNames(ZEPStringArray& list, const _mwArray& rows) {
  // Clearing first means an empty matrix leaves an empty list rather than the names of an earlier
  // type.
  list.Clear();
  if (rows.IsEmpty()) return;
  list.Assign(unique(rows, _mwArray("rows")));
}

}  // namespace

QV3D_HeadImage::QV3D_HeadImage() = default;

QV3D_HeadImage::QV3D_HeadImage(ZEPPhotoInfo& photo, int viewType) {
  TickProgress(1);
  imageWidth = static_cast<int16_t>(photo.photo.width);
  imageHeight = static_cast<int16_t>(photo.photo.height);
  photoBitmap = &photo.photo;
  const QVSG_FPCOORDS& source = photo.analysisPoints;
  // Empty lists ask for everything that is set; viewPointNames and viewCurveNames also stay empty
  // in this case.
  if (viewType == 3) {
    points.FillFromFPCoords(source, 3, ZEPStringArray());
    curveSet.FillFromFPCoords(source, 3, ZEPStringArray());
    return;
  }
  // The lists must be filled before the two loads below, which select by them.
  SetViewNameLists(viewType);
  points.FillFromFPCoords(source, 3, viewPointNames);
  curveSet.FillFromFPCoords(source, 3, viewCurveNames);
}

QV3D_HeadImage::~QV3D_HeadImage() {
  viewCurveNames.Clear();
  viewPointNames.Clear();
}

QV3D_HeadImage& QV3D_HeadImage::Copy(const QV3D_HeadImage& other) {
  TickProgress(1);
  imageWidth = other.imageWidth;
  imageHeight = other.imageHeight;
  photoBitmap = other.photoBitmap;
  curveSet.Copy(other.curveSet);
  // A source without table rows is reproduced by emptying the table and its three lists together,
  // so no index is left pointing at a missing row.
  if (other.points.rows > 0) {
    points.Copy(other.points);
  } else {
    points.Assign(MakeEmptyArray());
    points.pointIndices = MakeEmptyArray();
    points.pointNames.Clear();
    points.pointCurves.Clear();
  }
  viewPointNames.Copy(other.viewPointNames);
  viewCurveNames.Copy(other.viewCurveNames);
  return *this;
}

void QV3D_HeadImage::SetViewNameLists(int viewType) {
  TickProgress(1);
  const _mwArray pointRows = ViewPointNameRows(viewType);
  const _mwArray curveRows = ViewCurveNameRows(viewType);
  TickProgress(1);
  AssignSortedNames(viewPointNames, pointRows);
  AssignSortedNames(viewCurveNames, curveRows);
}
