// The radial-basis interpolation equations of QV_RADIALBASIS solved in double
// precision (by Eigen's LU decomposition with full pivoting).
#pragma once

#include "support/reference/dense.h"

namespace qvzep_test {

class ReferenceMorph {
 public:
  // One point a row (x, y, z): each source point maps onto its target.
  ReferenceMorph(const Dense& source, const Dense& target);

  // The point p (3 x 1) moved by the morph.
  Dense Map(const Dense& p) const;

 private:
  double Kernel(const double* p, int centre) const;

  int n_;
  Dense centres_;
  Dense coefficients_;  // n weights, then x, y, z and constant terms
};

}  // namespace qvzep_test
