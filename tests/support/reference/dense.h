// A matrix of doubles for reference results. Its arithmetic and the
// decompositions of decompositions.h are computed by Eigen in the reference
// library (library.cmake), so that a test source needs no Eigen header.
#pragma once

#include <initializer_list>
#include <vector>

namespace qvzep_test {

// Row-major storage; a vector is a matrix of one column. The names follow
// Eigen's, so that a reference expression reads as it would with Eigen.
class Dense {
 public:
  Dense() = default;
  Dense(int rows, int cols);  // zeros
  static Dense Zero(int rows, int cols) { return Dense(rows, cols); }
  static Dense Identity(int n);
  static Dense Vector(std::initializer_list<double> values);
  // The square matrix with the elements of `vector` on its diagonal.
  static Dense Diagonal(const Dense& vector);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int size() const { return rows_ * cols_; }
  // Checked: an element outside the matrix stops the program.
  double& operator()(int row, int col) { return values_[Index(row, col)]; }
  double operator()(int row, int col) const { return values_[Index(row, col)]; }
  double& operator()(int element) { return values_[Index(element)]; }
  double operator()(int element) const { return values_[Index(element)]; }
  double* data() { return values_.data(); }
  const double* data() const { return values_.data(); }

  Dense transpose() const;
  Dense cwiseAbs() const;
  Dense cwiseInverse() const;
  double norm() const;  // Frobenius
  double maxCoeff() const;

  Dense& operator+=(const Dense& other);
  Dense& operator-=(const Dense& other);

 private:
  int Index(int row, int col) const;
  int Index(int element) const;

  int rows_ = 0, cols_ = 0;
  std::vector<double> values_;
};

Dense operator+(const Dense& a, const Dense& b);
Dense operator-(const Dense& a, const Dense& b);
Dense operator*(const Dense& a, const Dense& b);
Dense operator*(double s, const Dense& a);
Dense operator*(const Dense& a, double s);

}  // namespace qvzep_test
