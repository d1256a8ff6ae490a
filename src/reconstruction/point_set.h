// QV3D_PSet: a plain point set, one point per row of the array, homogeneous
// columns: (x, y, w) for image points, (x, y, z, w) for head points.
#pragma once

#include "arraylib/mw_array.h"
#include "foundation/qv_matrix.h"

class QV3D_PSet : public _mwArray {
 public:
  // Empty; one progress checkpoint.
  QV3D_PSet();
  explicit QV3D_PSet(const _mwArray& a) : _mwArray(a) {}
  explicit QV3D_PSet(const QV_MATRIX& m) { SetFromMatrix(m); }
  QV3D_PSet(const QV3D_PSet& other) : _mwArray(other) {}
  ~QV3D_PSet() override = default;

  // The assignment rule of the array library.
  QV3D_PSet& operator=(const _mwArray& value) {
    _mwArray::operator=(value);
    return *this;
  }
  QV3D_PSet& operator=(const QV3D_PSet& value) {
    _mwArray::operator=(value);
    return *this;
  }

  // rows(m) x cols(m) numeric, row i from row i of m.
  void SetFromMatrix(const QV_MATRIX& m);
};
