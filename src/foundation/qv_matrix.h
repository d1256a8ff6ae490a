// QV_MATRIX: the small dense single-precision matrix of the system.
//
// Elements are row-major: element (i, j) is Data()[i * Cols() + j]. Up to nine
// elements live inside the object; larger matrices use a block from the
// small-block pool. Products and decompositions keep the float discipline of
// the numeric routines: each step on operands widened to double, rounded back
// to float where stored, sums in ascending index order.
#pragma once

#include "foundation/small_block_pool.h"

class QV_MATRIX : public PoolObject {
 public:
  static constexpr int kInlineElements = 9;

  // 0 x 0, no storage.
  QV_MATRIX();
  // Storage by the storage rule; the elements are not cleared.
  QV_MATRIX(int rows, int cols);
  // Deep copies.
  QV_MATRIX(const QV_MATRIX& other);
  QV_MATRIX& operator=(const QV_MATRIX& other);
  virtual ~QV_MATRIX();

  // New shape. Only a growing element count replaces the storage (contents
  // then undefined); otherwise the block and its values stay as they are.
  // With zero set, all rows x cols elements become 0. Should a heap block be
  // unobtainable, the matrix becomes 0 x 0.
  virtual void Resize(int rows, int cols, bool zero);
  // this = a b; a.Cols() must equal b.Rows(). The receiver may be an operand.
  virtual void Multiply(const QV_MATRIX& a, const QV_MATRIX& b);
  // this = m^T. The receiver may be m.
  virtual void Transpose(const QV_MATRIX& m);

  void Zero();
  // Resize (through the virtual slot) and copy of the elements.
  void CopyFrom(const QV_MATRIX& m);
  // Exchanges shapes and elements with m.
  void Swap(QV_MATRIX& m);
  // this = diag(d) m: element (i, j) = m(i, j) d(i, i); d.Rows() x m.Cols().
  void ScaleRows(const QV_MATRIX& d, const QV_MATRIX& m);
  // this = m diag(d): element (i, j) = m(i, j) d(j, j); m.Rows() x d.Cols().
  void ScaleColumns(const QV_MATRIX& m, const QV_MATRIX& d);

  // this = u w v^T for an m x n matrix: u m x n, w and v n x n, the singular
  // values non-negative on w's diagonal in descending order with the columns
  // of u and v in the same order. Returns 1 (0 only when memory cannot be had:
  // for the work, when u then holds the matrix and w and v zeros, or for
  // the outputs, which are then not all sized).
  int SVD(QV_MATRIX& u, QV_MATRIX& w, QV_MATRIX& v) const;
  // this = m^-1 in closed form for 2 x 2 (a singular one gives elements that
  // are not finite), otherwise the pseudo-inverse with singular values below
  // 1e-7 of the largest treated as zero (m.Cols() x m.Rows()).
  void Invert(const QV_MATRIX& m);
  // this = pinv(a) b, the least-norm least-squares solution of a x = b; the
  // pseudo-inverse of Invert, for every shape of a (2 x 2 included).
  void SolveLeastSquares(const QV_MATRIX& a, const QV_MATRIX& b);

  // Resampling of the polyline held one point a row, at equal arc-length
  // steps, is written on the array library: ResampleBySpacing and
  // ResampleByCount in arraylib/polyline_resampling.h.

  // rows x cols x 4 + 8: the size the morphs report for a matrix.
  int ByteSize() const;
  // Diagnostic listing; produces nothing in this build.
  void Dump(const char* label) const;

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  float* Data() { return data_; }
  const float* Data() const { return data_; }
  bool UsesInlineBuffer() const { return usesInlineBuffer_; }
  // The matrix itself, for every copy of it.
  QV_MATRIX* Self() { return this; }
  const QV_MATRIX* Self() const { return this; }

  float& operator()(int row, int col) { return data_[row * cols_ + col]; }
  float operator()(int row, int col) const { return data_[row * cols_ + col]; }

 private:
  void AllocateStorage(long long count);
  void ReleaseStorage();
  // Under AddressSanitizer the inline elements past the count (all of them
  // while the elements are in a block) are poisoned, so that an access past
  // the end of a small matrix is reported like one past a block's end.
  void PoisonUnusedInlineElements();

  int rows_ = 0;
  int cols_ = 0;
  float* data_ = nullptr;
  bool usesInlineBuffer_ = false;
  float inline_[kInlineElements] = {};
};
