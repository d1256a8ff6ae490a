/*
 * Fits a displacement field to point pairs and evaluates it. The constructor solves one linear
 * system for three right-hand sides, one per axis; Map adds to a point the kernel-weighted sum
 * over the centres and an affine term. Both go through Kernel, so the solved weights stay valid in
 * evaluation.
 */
#include "support/reference/reference_morph.h"

#include <cmath>

#include "support/reference/decompositions.h"
#include "support/reference/eigen_views.h"

namespace qvzep_test {

ReferenceMorph::ReferenceMorph(const Dense& source, const Dense& target)
    : n_(source.rows()), centres_(source) {
  RequireShape(source.cols() == 3 && target.rows() == n_ && target.cols() == 3, "morph",
               source, target);
  Dense system(n_ + 4, n_ + 4);
  Dense rhs(n_ + 4, 3);
  for (int i = 0; i < n_; ++i) {
    for (int j = 0; j < n_; ++j) system(i, j) = Kernel(&centres_(i, 0), j);
    // The constant term is column n_ + 3, but its side condition, weights summing to zero, is row
    // n_; the x, y and z conditions take the next three rows. Their right-hand sides stay zero.
    system(i, n_) = system(n_ + 1, i) = centres_(i, 0);
    system(i, n_ + 1) = system(n_ + 2, i) = centres_(i, 1);
    system(i, n_ + 2) = system(n_ + 3, i) = centres_(i, 2);
    system(i, n_ + 3) = system(n_, i) = 1.0;
    for (int a = 0; a < 3; ++a) rhs(i, a) = target(i, a) - centres_(i, a);
  }
  coefficients_ = SolveFullPivLu(system, rhs);
}

Dense ReferenceMorph::Map(const Dense& p) const {
  RequireShape(p.rows() == 3 && p.cols() == 1, "map", p, p);
  Dense out = p;
  for (int j = 0; j < n_; ++j) {
    const double k = Kernel(p.data(), j);
    for (int a = 0; a < 3; ++a) out(a) += k * coefficients_(j, a);
  }
  for (int a = 0; a < 3; ++a) {
    out(a) += coefficients_(n_, a) * p(0) + coefficients_(n_ + 1, a) * p(1) +
              coefficients_(n_ + 2, a) * p(2) + coefficients_(n_ + 3, a);
  }
  return out;
}

// exp(-|p - centre| / 32)
double ReferenceMorph::Kernel(const double* p, int centre) const {
  const double dx = p[0] - centres_(centre, 0), dy = p[1] - centres_(centre, 1),
               dz = p[2] - centres_(centre, 2);
  return std::exp(-std::sqrt(dx * dx + dy * dy + dz * dz) / 32.0);
}

}  // namespace qvzep_test
