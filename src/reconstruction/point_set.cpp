/*
 * Fills a point set from a matrix, taking on its shape before copying the elements.
 */
#include "reconstruction/point_set.h"

#include "foundation/job_state.h"

QV3D_PSet::QV3D_PSet() { TickProgress(1); }

void QV3D_PSet::SetFromMatrix(const QV_MATRIX& m) {
  Assign(_mwArray(m.Rows(), m.Cols()));
  for (int i = 0; i < m.Rows(); ++i) {
    for (int j = 0; j < m.Cols(); ++j) SetFloatElement(i, j, m(i, j));
  }
}
