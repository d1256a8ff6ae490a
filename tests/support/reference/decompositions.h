// Decompositions in double precision (Eigen's), the references of the
// tests of our own.
#pragma once

#include "support/reference/dense.h"

namespace qvzep_test {

Dense Inverse(const Dense& a);
// By complete orthogonal decomposition.
Dense PseudoInverse(const Dense& a);
// Jacobi SVD: the min(rows, cols) singular values, largest first.
Dense SingularValues(const Dense& a);

// The thin Jacobi SVD a = u diag(values) v^T.
struct ThinSvd {
  Dense u, values, v;
};
ThinSvd JacobiThinSvd(const Dense& a);

// The solution x of a x = b by LU decomposition with full pivoting.
Dense SolveFullPivLu(const Dense& a, const Dense& b);

}  // namespace qvzep_test
