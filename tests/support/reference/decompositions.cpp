/*
 * Computes reference inverses, singular values and linear solutions with Eigen in double
 * precision, converting from Dense through View and back through FromView.
 */
#include "support/reference/decompositions.h"

#include <Eigen/Dense>

#include "support/reference/eigen_views.h"

namespace qvzep_test {

Dense Inverse(const Dense& a) {
  RequireShape(a.rows() == a.cols(), "inverse", a, a);
  return FromView(Eigen::MatrixXd(View(a)).inverse());
}

Dense PseudoInverse(const Dense& a) {
  // Unlike Inverse, this also takes rectangular and rank-deficient matrices.
  return FromView(Eigen::MatrixXd(View(a)).completeOrthogonalDecomposition().pseudoInverse());
}

Dense SingularValues(const Dense& a) {
  return FromView(Eigen::JacobiSVD<Eigen::MatrixXd>(Eigen::MatrixXd(View(a))).singularValues());
}

ThinSvd JacobiThinSvd(const Dense& a) {
  // Thin factors keep min(rows, cols) columns: a 5 x 3 input gives a 5 x 3 U and a 3 x 3 V.
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(Eigen::MatrixXd(View(a)),
                                              Eigen::ComputeThinU | Eigen::ComputeThinV);
  return ThinSvd{FromView(svd.matrixU()), FromView(svd.singularValues()), FromView(svd.matrixV())};
}

Dense SolveFullPivLu(const Dense& a, const Dense& b) {
  RequireShape(a.rows() == b.rows(), "solution", a, b);
  return FromView(Eigen::MatrixXd(View(a)).fullPivLu().solve(Eigen::MatrixXd(View(b))));
}

}  // namespace qvzep_test
