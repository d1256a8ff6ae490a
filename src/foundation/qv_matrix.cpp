/*
 * Implements a small float matrix whose elements sit inside the object or in a pool block,
 * together with its products, singular value decomposition and inverses. Operations that build a
 * new matrix form it in a local one and swap it in at the end, so the receiver may also be an
 * operand. Storage that cannot be had shows up as a shape other than the one asked for, which is
 * why sizes are compared after a matrix is made or resized. Inversion and least squares rest on
 * the decomposition, except for the closed form for 2 x 2.
 */
#include "foundation/qv_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/float_product.h"
#include "foundation/numeric_vector.h"
#include "foundation/svd_decompose.h"

namespace {

// Relative to the largest singular value: with a largest value of 100, a value of 5e-6 has ratio
// 5e-8 and is dropped, while 1e-3 has ratio 1e-5 and becomes 1000 in the pseudo-inverse.
constexpr float kRelativeCutOff = 1e-7f;

// Keeps a singular value together with its original column number, so that sorting the values also
// tells where their columns are.
struct ValueAndIndex {
  float value;
  int index;
};

// Larger values first; equal values compare equal. A NaN sorts after every
// number so that the order stays consistent for qsort.
int CompareDescending(const void* left, const void* right) {
  const float a = static_cast<const ValueAndIndex*>(left)->value;
  const float b = static_cast<const ValueAndIndex*>(right)->value;
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  // A NaN on the left alone gives 1, on the right alone -1, and on both sides 0.
  if (aNaN || bNaN) return static_cast<int>(aNaN) - static_cast<int>(bNaN);
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

// out = pinv(m) = V diag(Wt) U^T with the relative cut-off.
void BuildPseudoInverse(const QV_MATRIX& m, QV_MATRIX& out) {
  QV_MATRIX u;
  QV_MATRIX w;
  QV_MATRIX v;
  m.SVD(u, w, v);
  const int n = m.Cols();
  QV_MATRIX wt;
  wt.Transpose(w);
  if (u.Rows() != m.Rows() || u.Cols() != n || wt.Rows() != n || wt.Cols() != n ||
      v.Rows() != n || v.Cols() != n) {
    // Memory ran out: the result stays unsized, which callers test.
    out.Resize(0, 0, true);
    return;
  }
  // Without columns there is no element (0, 0) to read.
  if (m.Cols() > 0) {
    // The first pass of the loop overwrites this element with its reciprocal, so later tests could
    // not read it from wt.
    const float w0 = wt(0, 0);  // the largest value, kept for every test
    for (int i = 0; i < m.Cols(); ++i) {
      const float wi = wt(i, i);
      // With w0 = 0 the quotient is NaN, the test fails and 1 / 0 is used.
      wt(i, i) = (Wide(wi) / w0 < Wide(kRelativeCutOff)) ? 0.0f : static_cast<float>(1.0 / wi);
    }
  }
  // Scaling the columns of V replaces a full product with a diagonal matrix. The result is n x n,
  // and multiplying by U^T makes the output n x m.Rows(). The output is written only after m has
  // been read, so both may be the same matrix.
  QV_MATRIX scaled;
  scaled.ScaleColumns(v, wt);
  QV_MATRIX ut;
  ut.Transpose(u);
  out.Multiply(scaled, ut);
}

}  // namespace

QV_MATRIX::QV_MATRIX() = default;

// The shape is recorded only when storage was obtained or none is needed; otherwise the matrix
// stays 0 x 0. The count is formed in 64 bits because 50000 x 50000 would overflow an int.
QV_MATRIX::QV_MATRIX(int rows, int cols) {
  AllocateStorage(static_cast<long long>(rows) * cols);
  if (data_ != nullptr || rows == 0 || cols == 0) {
    rows_ = rows;
    cols_ = cols;
  }
  PoisonUnusedInlineElements();
}

// The member initialisers have already made this matrix 0 x 0, so the Resize inside CopyFrom finds
// no old storage to release.
QV_MATRIX::QV_MATRIX(const QV_MATRIX& other) : PoolObject() { CopyFrom(other); }

QV_MATRIX& QV_MATRIX::operator=(const QV_MATRIX& other) {
  CopyFrom(other);
  return *this;
}

QV_MATRIX::~QV_MATRIX() {
  ReleaseStorage();
  UnpoisonBytes(inline_, sizeof inline_);  // the bytes may be used again
}

// Overwrites data_ without freeing it, so earlier storage must be released first. A 3 x 3 matrix
// fits inside the object; 3 x 4 takes a pool block.
void QV_MATRIX::AllocateStorage(long long count) {
  if (count <= 0) {
    data_ = nullptr;
    usesInlineBuffer_ = false;
  } else if (count <= kInlineElements) {
    data_ = inline_;
    usesInlineBuffer_ = true;
  } else {
    data_ = PoolNewArray<float>(static_cast<size_t>(count));
    usesInlineBuffer_ = false;
  }
}

void QV_MATRIX::ReleaseStorage() {
  if (!usesInlineBuffer_ && data_ != nullptr) PoolDeleteArray(data_);
  data_ = nullptr;
  usesInlineBuffer_ = false;
}

// Goes by where the elements are, not by how many there are: an inline 2 x 2 has 16 bytes in use,
// but a matrix shrunk to 2 x 2 while in a pool block has none.
void QV_MATRIX::PoisonUnusedInlineElements() {
  const long long count = static_cast<long long>(rows_) * cols_;
  const size_t used = usesInlineBuffer_ && count > 0
                          ? static_cast<size_t>(std::min<long long>(count, kInlineElements))
                          : 0;
  MarkBytesInUse(inline_, sizeof inline_, sizeof(float) * used);
}

void QV_MATRIX::Resize(int rows, int cols, bool zero) {
  const long long newCount = static_cast<long long>(rows) * cols;
  const long long oldCount = static_cast<long long>(rows_) * cols_;
  // The comparison is with the present count, not with the block's capacity. A 4 x 4 shrunk to 2 x
  // 2 keeps its block, and growing it to 3 x 3 then frees that block and moves the elements
  // inline. The old storage is released before the new is requested, so a failure loses the old
  // contents.
  if (newCount > oldCount) {
    ReleaseStorage();
    AllocateStorage(newCount);
    if (data_ == nullptr) {
      rows_ = cols_ = 0;
      return;
    }
  }
  rows_ = rows;
  cols_ = cols;
  // Must come before Zero, which may write inline elements that were marked unused under the
  // previous shape.
  PoisonUnusedInlineElements();
  if (zero) Zero();
}

void QV_MATRIX::Zero() {
  const long long count = static_cast<long long>(rows_) * cols_;
  for (long long e = 0; e < count; ++e) data_[e] = 0.0f;
}

void QV_MATRIX::CopyFrom(const QV_MATRIX& m) {
  if (&m == this) return;
  Resize(m.rows_, m.cols_, false);
  // After a failed Resize the receiver is 0 x 0, and copying would write through a null pointer.
  if (rows_ != m.rows_ || cols_ != m.cols_) return;  // storage unobtainable
  const long long count = static_cast<long long>(rows_) * cols_;
  if (count > 0) std::memcpy(data_, m.data_, static_cast<size_t>(count) * sizeof(float));
}

void QV_MATRIX::Swap(QV_MATRIX& m) {
  if (&m == this) return;
  // The inline arrays are exchanged or copied whole, including elements past the counts, so both
  // must be fully accessible first.
  UnpoisonBytes(inline_, sizeof inline_);
  UnpoisonBytes(m.inline_, sizeof m.inline_);
  // An inline matrix must point at its own buffer, so pointers can be exchanged only when neither
  // side is inline. An empty matrix counts as not inline, and its null pointer moves across like a
  // block's.
  if (usesInlineBuffer_ && m.usesInlineBuffer_) {
    for (int e = 0; e < kInlineElements; ++e) {
      const float t = inline_[e];
      inline_[e] = m.inline_[e];
      m.inline_[e] = t;
    }
  } else if (!usesInlineBuffer_ && !m.usesInlineBuffer_) {
    float* const t = data_;
    data_ = m.data_;
    m.data_ = t;
  } else if (usesInlineBuffer_) {
    std::memcpy(m.inline_, inline_, sizeof inline_);
    // The other side's pointer is taken before it is redirected to its own buffer; in the reverse
    // order the block would be lost.
    data_ = m.data_;
    m.data_ = m.inline_;
  } else {
    std::memcpy(inline_, m.inline_, sizeof inline_);
    m.data_ = data_;
    data_ = inline_;
  }
  const bool flag = usesInlineBuffer_;
  usesInlineBuffer_ = m.usesInlineBuffer_;
  m.usesInlineBuffer_ = flag;
  const int rows = rows_;
  rows_ = m.rows_;
  m.rows_ = rows;
  const int cols = cols_;
  cols_ = m.cols_;
  m.cols_ = cols;
  // Depends on the shapes and flags just exchanged, so it has to come last.
  PoisonUnusedInlineElements();
  m.PoisonUnusedInlineElements();
}

// The loops run over the result's own shape, so a result that got no storage is left alone and the
// receiver ends up 0 x 0.
void QV_MATRIX::ScaleRows(const QV_MATRIX& d, const QV_MATRIX& m) {
  QV_MATRIX result(d.rows_, m.cols_);
  for (int i = 0; i < result.rows_; ++i) {
    const float scale = d(i, i);
    for (int j = 0; j < result.cols_; ++j) result(i, j) = static_cast<float>(Wide(m(i, j)) * scale);
  }
  Swap(result);
}

// Each column j is multiplied by the diagonal element j: the row (2, 3) with diagonal (10, 0.5)
// becomes (20, 1.5). Other elements of d are not read.
void QV_MATRIX::ScaleColumns(const QV_MATRIX& m, const QV_MATRIX& d) {
  QV_MATRIX result(m.rows_, d.cols_);
  for (int i = 0; i < result.rows_; ++i) {
    for (int j = 0; j < result.cols_; ++j) {
      result(i, j) = static_cast<float>(Wide(m(i, j)) * d(j, j));
    }
  }
  Swap(result);
}

void QV_MATRIX::Transpose(const QV_MATRIX& m) {
  QV_MATRIX result(m.cols_, m.rows_);
  // These loops follow the shape of m, so a result without storage has to be excluded first.
  if (result.rows_ == m.cols_ && result.cols_ == m.rows_) {
    for (int i = 0; i < m.rows_; ++i) {
      for (int j = 0; j < m.cols_; ++j) result(j, i) = m(i, j);
    }
  }
  Swap(result);
}

// The inner size comes from a alone; b is not checked against it.
void QV_MATRIX::Multiply(const QV_MATRIX& a, const QV_MATRIX& b) {
  const int rows = a.rows_;
  const int cols = b.cols_;
  const int inner = a.cols_;
  QV_MATRIX result(rows, cols);
  if (result.rows_ == rows && result.cols_ == cols) {
    MultiplyFloatRowMajor(a.data_, b.data_, result.data_, rows, inner, cols);
  }
  Swap(result);
}

int QV_MATRIX::SVD(QV_MATRIX& u, QV_MATRIX& w, QV_MATRIX& v) const {
  const int m = rows_;
  const int n = cols_;
  const long long uCount = static_cast<long long>(m) * n;
  const long long vCount = static_cast<long long>(n) * n;

  // The decomposition works on column-major copies of U and V (the same
  // arithmetic as on the rows, with its column operations on contiguous
  // memory); tables are sized to the matrix.
  float* uWork = static_cast<float*>(std::malloc(sizeof(float) * (uCount + 1)));
  // The extra element keeps the request above zero bytes for an empty matrix, since malloc(0) may
  // return null and would look like a failure.
  float* vWork = static_cast<float*>(std::malloc(sizeof(float) * (vCount + 1)));
  float* values = AllocVector(1, n);
  ValueAndIndex* order =
      static_cast<ValueAndIndex*>(std::malloc(sizeof(ValueAndIndex) * (n + 1)));
  bool decomposed = false;
  if (uWork && vWork && values && order) {
    for (int i = 0; i < m; ++i) {
      // Column j starts at j * m: with 4 rows, element (1, 2) goes to index 2 * 4 + 1 = 9.
      for (int j = 0; j < n; ++j) uWork[static_cast<long long>(j) * m + i] = (*this)(i, j);
    }
    for (long long e = 0; e < vCount; ++e) vWork[e] = 0.0f;
    decomposed = DecomposeSVDColumnMajor(uWork, m, n, values, vWork);
  }

  w.Resize(n, n, true);
  v.Resize(n, n, true);
  if (!decomposed) {
    u.CopyFrom(*this);  // a no-op when u is this matrix
    std::free(uWork);
    std::free(vWork);
    FreeVector(values, 1, n);
    std::free(order);
    return 0;
  }
  // u may be this matrix: its elements are already in uWork and its shape in m and n, so clearing
  // it loses nothing.
  u.Resize(m, n, true);
  // Outputs that could not be sized report failure like a decomposition
  // that did not run: callers read n x n values from w and v on success.
  const bool sized = u.rows_ == m && u.cols_ == n && w.rows_ == n && v.rows_ == n;
  if (sized) {
    // A value that did not converge may be negative.
    for (int i = 0; i < n; ++i) {
      if (values[i] < 0.0f) {
        // Negating both the value and its column of U leaves their product, and so u w v^T,
        // unchanged.
        values[i] = -values[i];
        float* column = uWork + static_cast<long long>(i) * m;
        for (int r = 0; r < m; ++r) column[r] = -column[r];
      }
    }
    for (int i = 0; i < n; ++i) order[i] = ValueAndIndex{values[i], i};
    // Values 1, 5, 3 sort to 5, 3, 1 with indices 1, 2, 0, so output column 0 comes from work
    // column 1 in both U and V. qsort promises no order among equal values.
    std::qsort(order, static_cast<size_t>(n), sizeof(ValueAndIndex), CompareDescending);

    // Columns in the sorted order.
    for (int j = 0; j < n; ++j) {
      const float* uColumn = uWork + static_cast<long long>(order[j].index) * m;
      const float* vColumn = vWork + static_cast<long long>(order[j].index) * n;
      for (int r = 0; r < m; ++r) u(r, j) = uColumn[r];
      for (int r = 0; r < n; ++r) v(r, j) = vColumn[r];
      // Off-diagonal elements keep the zeros that Resize wrote.
      w(j, j) = order[j].value;
    }
  }

  std::free(uWork);
  std::free(vWork);
  FreeVector(values, 1, n);
  std::free(order);
  return sized ? 1 : 0;
}

void QV_MATRIX::Invert(const QV_MATRIX& m) {
  if (m.rows_ == 2 && m.cols_ == 2) {
    // The elements are read before Resize clears the receiver, which may be m itself.
    const float m00 = m(0, 0);
    const float m01 = m(0, 1);
    const float m10 = m(1, 0);
    const float m11 = m(1, 1);
    Resize(2, 2, true);
    if (rows_ != 2) return;
    // No test for a zero determinant: a singular matrix gives elements that
    // are not finite.
    const float det = static_cast<float>(Wide(m00) * m11 - Wide(m01) * m10);
    // For rows (4, 7) and (2, 6) the determinant is 10 and the factor 0.1, giving rows (0.6, -0.7)
    // and (-0.2, 0.4) up to rounding.
    const float f = static_cast<float>(1.0 / det);
    (*this)(0, 0) = static_cast<float>(Wide(m11) * f);
    (*this)(0, 1) = static_cast<float>(-Wide(m01) * f);
    (*this)(1, 0) = static_cast<float>(-Wide(m10) * f);
    (*this)(1, 1) = static_cast<float>(Wide(m00) * f);
    return;
  }
  BuildPseudoInverse(m, *this);
}

// b needs as many rows as a, and the result is a.Cols() x b.Cols(). The pseudo-inverse is held in
// a local matrix, so the receiver may be either operand. If it could not be formed, the result has
// no rows.
void QV_MATRIX::SolveLeastSquares(const QV_MATRIX& a, const QV_MATRIX& b) {
  QV_MATRIX pseudoInverse;
  BuildPseudoInverse(a, pseudoInverse);
  Multiply(pseudoInverse, b);
}

// Counts elements by shape wherever they are stored: 3 x 4 gives 56.
int QV_MATRIX::ByteSize() const { return rows_ * cols_ * 4 + 8; }

void QV_MATRIX::Dump(const char* /*label*/) const {}
