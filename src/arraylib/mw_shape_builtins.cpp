// Constructor and shape builtins.
#include "arraylib/mw_shape_builtins.h"

#include <algorithm>
#include <initializer_list>

#include "arraylib/mw_array_internal.h"
#include "arraylib/mw_operators.h"

namespace {

// Element (i, j), 0-based, as the read-only Extract (i + 1, j + 1) followed
// by ScalarValue reads it: 0 outside a numeric or character array, a raise
// for any other tag.
float ElementOrZero(const _mwArray& S, int32_t i, int32_t j) {
  if (S.type != mwTypeNumeric && S.type != mwTypeChar) RaiseArrayError();
  // Only the upper bounds are tested; i and j must not be negative.
  if (i >= S.rows || j >= S.cols) return 0.0f;
  return S.ElementAt(i, j);
}

// Linear element k as Extract (k + 1) followed by ScalarValue reads it.
float LinearElementOrZero(const _mwArray& S, int32_t k) {
  if (S.type != mwTypeNumeric && S.type != mwTypeChar) RaiseArrayError();
  if (k >= S.Numel()) return 0.0f;
  return S.ElementAt(k);
}

// Zero is accepted, so callers must cope with a zero size themselves.
int32_t Count(float value) {
  const int32_t n = TruncToInt(value);
  if (n < 0) RaiseArrayError();
  return n;
}

// The size rule of zeros and ones; false when the result is [].
bool SizeRule(const _mwArray& S, const _mwArray& N, int supplied, int32_t& m, int32_t& n) {
  if (supplied == 1) {
    if (S.IsEmpty()) RaiseArrayError();
    if (S.IsScalar()) {
      n = Count(ReadScalarArgument(S));
      m = n;
      // A lone 0 is reported as [], while the forms with two sizes return true even for a zero, so
      // zeros(0, 3) still goes through Filled.
      return n != 0;
    }
    // A row is read as [m n] and further elements are ignored: [2 3 4] means 2 x 3. A lone [m]
    // never gets here, as the scalar branch above makes it square.
    if (S.rows == 1) {
      m = Count(ElementOrZero(S, 0, 0));
      n = Count(ElementOrZero(S, 0, 1));
      return true;
    }
    RaiseArrayError();
  }
  if (supplied == 2) {
    m = Count(ReadScalarArgument(S));
    n = Count(ReadScalarArgument(N));
    return true;
  }
  RaiseArrayError();
}

_mwArray Filled(int32_t m, int32_t n, float value) {
  _mwArray R(m, n);
  std::fill(R.Floats(), R.Floats() + R.Numel(), value);
  return R;
}

_mwArray Identity(int32_t m, int32_t n) {
  _mwArray R(m, n);
  // Stopping at the smaller size keeps the writes inside a non-square result: a 2 x 3 array gets
  // ones at (0, 0) and (1, 1) only.
  for (int32_t i = 0; i < std::min(m, n); ++i) R.SetFloatElement(i, i, 1.0f);
  return R;
}

// The supplied arguments of a builtin, in order.
class SuppliedArguments {
 public:
  // Equals the number of parameters of chararray, the longest list built here. Arguments beyond it
  // would be dropped without an error.
  static constexpr int kMost = 31;
  SuppliedArguments(std::initializer_list<const _mwArray*> args) {
    for (const _mwArray* a : args) {
      // Skipping absent arguments closes the gaps, so positions in the list can differ from
      // parameter positions. Only pointers are kept, and the arrays must outlive the list.
      if (!a->IsNotSupplied() && count_ < kMost) list_[count_++] = a;
    }
  }
  int size() const { return count_; }
  const _mwArray& operator[](int k) const { return *list_[k]; }
  const _mwArray* const* begin() const { return list_; }
  const _mwArray* const* end() const { return list_ + count_; }

 private:
  const _mwArray* list_[kMost] = {};
  int count_ = 0;
};

_mwArray ConcatenatePair(const _mwArray& A, const _mwArray& B, bool sideBySide) {
  if (A.IsEmpty() && B.IsEmpty()) {
    // Called only for its check: two empty arrays of different types raise even though there is
    // nothing to copy.
    ConcatTypeCode(A, B);
    return A;
  }
  // A single empty operand drops out with no check of type or shape, so [] can be joined to any
  // array.
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  const int typeCode = ConcatTypeCode(A, B);
  // B contributes its first A.rows rows (A.cols columns); it must have them.
  if (sideBySide ? B.rows < A.rows : B.cols < A.cols) RaiseArrayError();
  const int32_t rows = sideBySide ? A.rows : A.rows + B.rows;
  const int32_t cols = sideBySide ? A.cols + B.cols : A.cols;
  // The returned count is not needed; the call is made so that an oversized result is rejected
  // before it is allocated.
  CheckedElementCount(rows, cols);
  _mwArray R;
  R.InitWithTypeCode(rows, cols, typeCode);
  for (int32_t j = 0; j < A.cols; ++j) {
    for (int32_t i = 0; i < A.rows; ++i) CopyElement(R, i + j * rows, A, i + j * A.rows);
  }
  // These bounds limit what is copied from B, but reads still stride by B.rows, its real height.
  // Joining a 2 x 2 A with a 3 x 1 B side by side takes the first two rows of B.
  const int32_t bRows = sideBySide ? A.rows : B.rows;
  const int32_t bCols = sideBySide ? B.cols : A.cols;
  const int32_t rowOffset = sideBySide ? 0 : A.rows;
  const int32_t colOffset = sideBySide ? A.cols : 0;
  for (int32_t j = 0; j < bCols; ++j) {
    for (int32_t i = 0; i < bRows; ++i) {
      // Side by side with a 2 x 2 A, B(1, 0) lands at (1 + 0) + (0 + 2) * 2 = 5. Stacked under the
      // same A, a 1 x 2 B makes rows = 3, and B(0, 1) lands at (0 + 2) + (1 + 0) * 3 = 5.
      CopyElement(R, (i + rowOffset) + (j + colOffset) * rows, B, i + j * B.rows);
    }
  }
  return R;
}

_mwArray Concatenate(const SuppliedArguments& operands, bool sideBySide) {
  if (operands.size() == 0) return _mwArray();
  _mwArray R = operands[0];
  // Joins from left to right, so each operand is checked against everything joined before it and
  // not only against its neighbour. Elements gathered earlier are copied again at each step.
  for (int k = 1; k < operands.size(); ++k) R = ConcatenatePair(R, operands[k], sideBySide);
  return R;
}

}  // namespace

// --- Type codes ---------------------------------------------------------------------------
int TypeCode(const _mwArray& A) {
  if (A.IsChar()) return 1;
  if (A.IsNumeric()) return 0;
  if (A.IsCell()) return 2;
  RaiseArrayError();
}

// Both operands must be of the same kind; numbers and characters are not converted into one
// another.
int ConcatTypeCode(const _mwArray& A, const _mwArray& B) {
  if (A.IsChar() && B.IsChar()) return 1;
  if (A.IsNumeric() && B.IsNumeric()) return 0;
  if (A.IsCell() && B.IsCell()) return 2;
  RaiseArrayError();
}

// --- Sized arrays --------------------------------------------------------------------------
_mwArray zeros(const _mwArray& S, const _mwArray& N) {
  const _mwArray* args[] = {&S, &N};
  int32_t m = 0, n = 0;
  if (!SizeRule(S, N, CountSupplied(args, 2), m, n)) return mwEmptyArray;
  return Filled(m, n, 0.0f);
}

_mwArray ones(const _mwArray& S, const _mwArray& N, const _mwArray& P) {
  const _mwArray* args[] = {&S, &N, &P};
  int32_t m = 0, n = 0;
  // P is counted but not used as a size: supplying all three arguments makes SizeRule raise.
  if (!SizeRule(S, N, CountSupplied(args, 3), m, n)) return mwEmptyArray;
  return Filled(m, n, 1.0f);
}

_mwArray eye(const _mwArray& S, const _mwArray& N) {
  const _mwArray* args[] = {&S, &N};
  const int supplied = CountSupplied(args, 2);
  if (supplied == 1) {
    if (S.IsScalar()) {
      const int32_t n = Count(ReadScalarArgument(S));
      return Identity(n, n);
    }
    // Elements that are not there read as 0, so eye([]) on a numeric empty array asks for a 0 x 0
    // identity and does not raise, unlike zeros([]).
    return Identity(Count(ElementOrZero(S, 0, 0)), Count(ElementOrZero(S, 0, 1)));
  }
  return Identity(Count(ReadScalarArgument(S)), Count(ReadScalarArgument(N)));
}

_mwArray cell(const _mwArray& S, const _mwArray& N) {
  const _mwArray* args[] = {&S, &N};
  const int supplied = CountSupplied(args, 2);
  if (supplied == 1) {
    // A single size makes a square cell array, as it does for zeros and eye.
    if (S.IsScalar()) return NewCellArray(S, S);
    return NewCellArray(_mwArray(ElementOrZero(S, 0, 0)), _mwArray(ElementOrZero(S, 0, 1)));
  }
  if (supplied == 2) return NewCellArray(S, N);
  RaiseArrayError();
}

_mwArray linspace(const _mwArray& a, const _mwArray& b, const _mwArray& n) {
  const float first = ReadScalarArgument(a);
  const float last = ReadScalarArgument(b);
  int32_t count = 100;
  if (!n.IsNotSupplied()) {
    count = TruncToInt(ReadScalarArgument(n));
    // Returning here also keeps the divisor count - 1 at 1 or more.
    if (count < 2) return _mwArray(last);
  }
  // The step is rounded to float before it is used, so the products in the loop carry that
  // rounding. From 0 to 1 with 5 points it is 0.25, giving 0, 0.25, 0.5 and 0.75.
  const float step = static_cast<float>((static_cast<double>(last) - first) /
                                        static_cast<double>(static_cast<float>(count - 1)));
  _mwArray R(1, count);
  float* r = R.Floats();
  for (int32_t i = 0; i < count - 1; ++i) {
    r[i] = static_cast<float>(static_cast<double>(static_cast<float>(i)) * step + first);
  }
  // The end point is stored directly, so rounding in the step cannot move it.
  r[count - 1] = last;
  return R;
}

// --- Shape ----------------------------------------------------------------------------------
_mwArray size(const _mwArray& A, const _mwArray& dim) {
  if (A.IsNotSupplied()) RaiseArrayError();
  if (dim.IsNotSupplied()) {
    const float shape[] = {static_cast<float>(A.rows), static_cast<float>(A.cols)};
    return _mwArray(1, 2, shape);
  }
  const int32_t d = TruncToInt(ReadScalarArgument(dim));
  if (d == 1) return _mwArray(static_cast<float>(A.rows));
  if (d == 2) return _mwArray(static_cast<float>(A.cols));
  RaiseArrayError();
}

_mwArray length(const _mwArray& A) {
  // An empty array has length 0 even when one of its sizes is not, such as 0 x 3.
  if (A.IsEmpty()) return _mwArray(0.0f);
  return _mwArray(static_cast<float>(std::max(A.rows, A.cols)));
}

_mwArray diag(const _mwArray& A, const _mwArray& k) {
  if (A.IsEmpty()) return mwEmptyArray;
  if (!k.IsNotSupplied()) RaiseArrayError();
  const FloatElements a(A);
  // A vector is spread over the diagonal of a square array, while a matrix gives up its diagonal
  // as a column. A 1 x 1 array takes the first path and keeps its shape.
  if (A.rows == 1 || A.cols == 1) {
    const int32_t n = A.Numel();
    _mwArray R(n, n);
    for (int32_t i = 0; i < n; ++i) R.SetFloatElement(i, i, a[i]);
    return R;
  }
  const int32_t n = std::min(A.rows, A.cols);
  _mwArray R(n, 1);
  // Moving down the diagonal advances by rows + 1 elements: a 2 x 3 array yields elements 0 and 3.
  for (int32_t i = 0; i < n; ++i) R.SetFloatElement(i, a[i + i * A.rows]);
  return R;
}

_mwArray transpose(const _mwArray& A) {
  if (A.IsEmpty()) return A;
  const int typeCode = TypeCode(A);
  _mwArray R;
  R.InitWithTypeCode(A.cols, A.rows, typeCode);
  for (int32_t j = 0; j < A.cols; ++j) {
    // The result has A.cols rows, so that is its stride. For a 2 x 3 A, element (1, 2) moves from
    // 1 + 2 * 2 = 5 to 2 + 1 * 3 = 5, and (1, 0) moves from 1 to 3.
    for (int32_t i = 0; i < A.rows; ++i) CopyElement(R, j + i * A.cols, A, i + j * A.rows);
  }
  return R;
}

_mwArray repmat(const _mwArray& A, const _mwArray& M, const _mwArray& N) {
  if (A.IsEmpty()) return A;
  int32_t m, n;
  if (!N.IsNotSupplied()) {
    m = Count(ReadScalarArgument(M));
    n = Count(ReadScalarArgument(N));
  } else {
    // Without N, both counts come from M by linear position, so [m n] may be a row or a column.
    m = Count(LinearElementOrZero(M, 0));
    n = Count(LinearElementOrZero(M, 1));
  }
  if (m == 0 || n == 0) return mwEmptyArray;
  const int typeCode = TypeCode(A);
  // CheckedElementCount serves here as a checked product for each side; the next call but one
  // checks the two sides together.
  const int32_t rows = CheckedElementCount(m, A.rows);
  const int32_t cols = CheckedElementCount(n, A.cols);
  CheckedElementCount(rows, cols);
  _mwArray R;
  R.InitWithTypeCode(rows, cols, typeCode);
  for (int32_t q = 0; q < n; ++q) {
    for (int32_t p = 0; p < m; ++p) {
      for (int32_t j = 0; j < A.cols; ++j) {
        for (int32_t i = 0; i < A.rows; ++i) {
          // p and q select the tile, i and j the element within it. Tiling a 2 x 1 A as 2 x 2
          // gives rows = 4, and the top of the last tile lands at (1 * 2 + 0) + (1 * 1 + 0) * 4 =
          // 6.
          CopyElement(R, (p * A.rows + i) + (q * A.cols + j) * rows, A, i + j * A.rows);
        }
      }
    }
  }
  return R;
}

// --- Concatenation ------------------------------------------------------------------------
_mwArray horzcat(const _mwArray& A1, const _mwArray& A2, const _mwArray& A3, const _mwArray& A4,
                 const _mwArray& A5, const _mwArray& A6, const _mwArray& A7, const _mwArray& A8,
                 const _mwArray& A9, const _mwArray& A10, const _mwArray& A11) {
  return Concatenate(SuppliedArguments({&A1, &A2, &A3, &A4, &A5, &A6, &A7, &A8, &A9, &A10, &A11}), true);
}

_mwArray vertcat(const _mwArray& A1, const _mwArray& A2, const _mwArray& A3, const _mwArray& A4) {
  return Concatenate(SuppliedArguments({&A1, &A2, &A3, &A4}), false);
}

_mwArray MakeCellRow(const _mwArray& a, const _mwArray& b, const _mwArray& c, const _mwArray& d) {
  _mwArray R = cell(1, 1);
  int j = 1;
  // The loop keeps the temporary list alive until it ends. Since j advances only for supplied
  // elements, leaving out b puts c in column 2; the 1 x 1 cell grows through the assignments.
  for (const _mwArray* element : SuppliedArguments({&a, &b, &c, &d})) {
    R.CellSubscript(1, j++) = *element;
  }
  return R;
}

// --- Character matrices -------------------------------------------------------------------
_mwArray PadCharRows(const _mwArray& A, int width) {
  _mwArray R;
  R.Init(A.rows, width, mwTypeChar);
  for (int32_t i = 0; i < A.rows; ++i) {
    for (int32_t j = 0; j < width; ++j) {
      // Columns past the end of A become blanks, and a width smaller than A.cols would cut the
      // rows.
      R.SetCharElement(i, j, j < A.cols ? A.ElementAsInt(i, j) : ' ');
    }
  }
  return R;
}

_mwArray chararray(const _mwArray& s1, const _mwArray& s2, const _mwArray& s3, const _mwArray& s4,
                   const _mwArray& s5, const _mwArray& s6, const _mwArray& s7, const _mwArray& s8,
                   const _mwArray& s9, const _mwArray& s10, const _mwArray& s11,
                   const _mwArray& s12, const _mwArray& s13, const _mwArray& s14,
                   const _mwArray& s15, const _mwArray& s16, const _mwArray& s17,
                   const _mwArray& s18, const _mwArray& s19, const _mwArray& s20,
                   const _mwArray& s21, const _mwArray& s22, const _mwArray& s23,
                   const _mwArray& s24, const _mwArray& s25, const _mwArray& s26,
                   const _mwArray& s27, const _mwArray& s28, const _mwArray& s29,
                   const _mwArray& s30, const _mwArray& s31) {
  // Numeric input is converted code by code in its own shape, and the other arguments are not
  // read.
  if (s1.IsNumeric()) {
    _mwArray R;
    R.Init(s1.rows, s1.cols, mwTypeChar);
    for (int32_t k = 0; k < s1.Numel(); ++k) R.Chars()[k] = static_cast<unsigned char>(s1.ElementAsInt(k));
    return R;
  }

  // The texts, one block of rows each: the supplied arguments, or the
  // contents of a cell's elements.
  _mwArray texts;
  if (s1.IsChar()) {
    const SuppliedArguments blocks({&s1,  &s2,  &s3,  &s4,  &s5,  &s6,  &s7,  &s8,
                                    &s9,  &s10, &s11, &s12, &s13, &s14, &s15, &s16,
                                    &s17, &s18, &s19, &s20, &s21, &s22, &s23, &s24,
                                    &s25, &s26, &s27, &s28, &s29, &s30, &s31});
    // Both input forms end up as one row of cells, so the width search and the padding below need
    // only one version.
    texts.Init(1, blocks.size(), mwTypeCell);
    for (int k = 0; k < blocks.size(); ++k) CopyArray(texts.Cells()[k], blocks[k]);
  } else if (s1.IsCell()) {
    texts.Init(1, s1.Numel(), mwTypeCell);
    for (int32_t k = 0; k < s1.Numel(); ++k) {
      CopyArray(texts.Cells()[k], s1.ExtractContents(k + 1));
    }
  } else {
    RaiseArrayError();
  }
  const int32_t n = texts.Numel();
  // This must precede the read of Cells()[0], as a cell without elements supplies no texts.
  if (n == 0) return _mwArray(0, 0, 1);

  int32_t width = 1;
  // Each text is padded to the widest one, because vertcat raises if a lower block is narrower and
  // cuts it if it is wider. For 'ab' and 'c' the width is 2, and the second row becomes 'c' and a
  // blank.
  for (int32_t k = 0; k < n; ++k) width = std::max(width, texts.Cells()[k].cols);
  _mwArray R = PadCharRows(texts.Cells()[0], width);
  for (int32_t k = 1; k < n; ++k) R = vertcat(R, PadCharRows(texts.Cells()[k], width));
  return R;
}
