// QV3D_HeadImage: one view of the head for the reconstruction: its photo's
// size, its feature points (3 columns x, y, w) and curves (x, y) in pixels,
// and the point and curve names its kind of view uses.
//
// View types: 0 right profile, 1 front, 2 left profile, 3 all points (any
// other type behaves like 3).
#pragma once

#include <cstdint>

#include "arraylib/zep_string_array.h"
#include "reconstruction/fp_curve_set.h"
#include "reconstruction/head_fp.h"

class QV_Bitmap;
class ZEPPhotoInfo;

class QV3D_HeadImage {
 public:
  QV3D_HeadImage();
  // The view of the photo's analysed points and curves (pixels): those the
  // type names, or every set point and curve for type 3 and other types.
  // A listed name the collection does not know raises 44.
  QV3D_HeadImage(ZEPPhotoInfo& photo, int viewType);
  QV3D_HeadImage(const QV3D_HeadImage&) = delete;
  QV3D_HeadImage& operator=(const QV3D_HeadImage&) = delete;
  virtual ~QV3D_HeadImage();

  QV3D_HeadImage& Copy(const QV3D_HeadImage& other);
  // The fixed name lists of the type, sorted by their bytes, each name
  // once; two empty lists for types other than 0, 1 and 2.
  void SetViewNameLists(int viewType);

  int16_t imageWidth = 0;
  int16_t imageHeight = 0;
  QV_Bitmap* photoBitmap = nullptr;  // not owned
  QV3D_HeadFP points;
  QV3D_FPCurveSet curveSet;
  ZEPStringArray viewPointNames;
  ZEPStringArray viewCurveNames;
};
