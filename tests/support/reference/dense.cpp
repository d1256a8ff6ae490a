/*
 * Implements the matrix over Eigen: the arithmetic wraps its operands' storage in Eigen views, and
 * FromView evaluates the resulting expression into a newly allocated Dense. Sums, differences and
 * products first pass RequireShape, which aborts on operands that do not fit, so Eigen never
 * computes with mismatched shapes. Element access goes through the two Index overloads, which
 * abort on a position outside the matrix.
 */
#include "support/reference/dense.h"

#include <Eigen/Dense>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "support/reference/eigen_views.h"

namespace qvzep_test {

Dense::Dense(int rows, int cols)
    : rows_(rows), cols_(cols), values_(static_cast<size_t>(rows) * static_cast<size_t>(cols)) {
  if (rows < 0 || cols < 0) {
    std::fprintf(stderr, "Dense: %d x %d is no shape\n", rows, cols);
    std::abort();
  }
}

Dense Dense::Identity(int n) {
  Dense out(n, n);
  // The constructor leaves zeros, so only the diagonal needs writing.
  for (int i = 0; i < n; ++i) out(i, i) = 1.0;
  return out;
}

Dense Dense::Vector(std::initializer_list<double> values) {
  Dense out(static_cast<int>(values.size()), 1);
  int e = 0;
  for (double value : values) out(e++) = value;
  return out;
}

Dense Dense::Diagonal(const Dense& vector) {
  // size() is rows times columns, so a single row serves as well as a column: three elements give
  // a 3 x 3 matrix.
  Dense out(vector.size(), vector.size());
  for (int i = 0; i < vector.size(); ++i) out(i, i) = vector(i);
  return out;
}

int Dense::Index(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) {
    std::fprintf(stderr, "Dense: element (%d, %d) of a %d x %d matrix\n", row, col, rows_, cols_);
    std::abort();
  }
  // Rows lie one after another: in a 3 x 4 matrix, element (1, 2) is at 1 * 4 + 2 = 6.
  return row * cols_ + col;
}

int Dense::Index(int element) const {
  if (element < 0 || element >= size()) {
    std::fprintf(stderr, "Dense: element %d of a %d x %d matrix\n", element, rows_, cols_);
    std::abort();
  }
  return element;
}

// The result has storage of its own, so assigning a matrix its own transpose overwrites no element
// still to be read.
Dense Dense::transpose() const { return FromView(View(*this).transpose()); }
Dense Dense::cwiseAbs() const { return FromView(View(*this).cwiseAbs()); }
Dense Dense::cwiseInverse() const { return FromView(View(*this).cwiseInverse()); }
double Dense::norm() const { return View(*this).norm(); }
double Dense::maxCoeff() const { return View(*this).maxCoeff(); }

namespace {

bool SameShape(const Dense& a, const Dense& b) {
  return a.rows() == b.rows() && a.cols() == b.cols();
}

}  // namespace

Dense& Dense::operator+=(const Dense& other) {
  RequireShape(SameShape(*this, other), "sum", *this, other);
  View(*this) += View(other);
  return *this;
}

Dense& Dense::operator-=(const Dense& other) {
  RequireShape(SameShape(*this, other), "difference", *this, other);
  View(*this) -= View(other);
  return *this;
}

Dense operator+(const Dense& a, const Dense& b) {
  RequireShape(SameShape(a, b), "sum", a, b);
  return FromView(View(a) + View(b));
}

Dense operator-(const Dense& a, const Dense& b) {
  RequireShape(SameShape(a, b), "difference", a, b);
  return FromView(View(a) - View(b));
}

Dense operator*(const Dense& a, const Dense& b) {
  RequireShape(a.cols() == b.rows(), "product", a, b);
  return FromView(View(a) * View(b));
}

Dense operator*(double s, const Dense& a) { return FromView(s * View(a)); }
Dense operator*(const Dense& a, double s) { return FromView(View(a) * s); }

}  // namespace qvzep_test
