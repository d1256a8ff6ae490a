// Reductions: sum, mean, min, max, minWithIndex and diff.
#include "arraylib/mw_reductions.h"

#include "arraylib/mw_array_internal.h"
#include "arraylib/mw_shape_builtins.h"

namespace {

// Folds array elements into sums, means and extremes, and takes differences between neighbouring
// rows. The public functions count their supplied arguments, choose a direction (the whole vector,
// each column or each row) and pass the work to Reduce, Elementwise or ScanMinimum; mean sums
// first and then divides the sums in place. Elements lie column by column, so (i, j) is read at i
// + j * rows. No state is kept between calls, but the running extremes depend on the two start
// values here.
constexpr float kMinimumStart = 1e30f;
constexpr float kMaximumStart = -1e30f;

enum class Along { kVector, kColumns, kRows };

enum class Fold { kSum, kMin, kMax };

// A sum is formed in double but rounded back to float at each step, so the result can depend on
// element order. For the extremes, a comparison with NaN is false and leaves acc as it was.
float Step(Fold fold, float acc, float x) {
  switch (fold) {
    case Fold::kSum:
      return static_cast<float>(static_cast<double>(acc) + x);
    case Fold::kMin:
      return x < acc ? x : acc;
    case Fold::kMax:
      break;
  }
  return x > acc ? x : acc;
}

// A fold over no elements returns this value untouched: 0 for a sum, but 1e30 or -1e30 for an
// extreme. That is why min and max return [] for an empty A before they reach Reduce.
float Start(Fold fold) {
  switch (fold) {
    case Fold::kSum:
      return 0.0f;
    case Fold::kMin:
      return kMinimumStart;
    case Fold::kMax:
      break;
  }
  return kMaximumStart;
}

bool IsVector(const _mwArray& A) { return A.rows == 1 || A.cols == 1; }

// The fold of every element (kVector, a 1 x 1 result), of each column (a
// 1 x cols row) or of each row (a rows x 1 column), in increasing index
// order.
_mwArray Reduce(const _mwArray& A, Along along, Fold fold) {
  const FloatElements a(A);
  if (along == Along::kVector) {
    float acc = Start(fold);
    for (int32_t k = 0; k < A.Numel(); ++k) acc = Step(fold, acc, a[k]);
    return _mwArray(acc);
  }
  if (along == Along::kColumns) {
    // For [1 2; 3 4], stored as 1 3 2 4, this loop adds neighbours and gives 1 + 3 = 4 and 2 + 4 =
    // 6. The row loop further down strides by A.rows instead and gives 1 + 2 = 3 and 3 + 4 = 7.
    _mwArray R(1, A.cols);
    for (int32_t j = 0; j < A.cols; ++j) {
      float acc = Start(fold);
      for (int32_t i = 0; i < A.rows; ++i) acc = Step(fold, acc, a[i + j * A.rows]);
      R.Floats()[j] = acc;
    }
    return R;
  }
  _mwArray R(A.rows, 1);
  for (int32_t i = 0; i < A.rows; ++i) {
    float acc = Start(fold);
    for (int32_t j = 0; j < A.cols; ++j) acc = Step(fold, acc, a[i + j * A.rows]);
    R.Floats()[i] = acc;
  }
  return R;
}

// Along from a dimension argument: 1 columns, 2 rows; false otherwise.
bool AlongDimension(const _mwArray& dim, Along& along) {
  const int32_t d = TruncToInt(ReadScalarArgument(dim));
  if (d == 1) {
    along = Along::kColumns;
    return true;
  }
  if (d == 2) {
    along = Along::kRows;
    return true;
  }
  // along is not written on this path, so a caller must return or raise before using it.
  return false;
}

// The elementwise minimum or maximum of two arrays.
_mwArray Elementwise(const _mwArray& A, const _mwArray& B, Fold fold) {
  // An empty operand gives [] when the other one is empty or 1 x 1, and raises when the other one
  // is larger.
  if (A.IsEmpty()) {
    if (!B.IsEmpty() && !B.IsScalar()) RaiseArrayError();
    return mwEmptyArray;
  }
  if (B.IsEmpty()) {
    if (!A.IsScalar()) RaiseArrayError();
    return mwEmptyArray;
  }
  // a is taken when it is strictly smaller (larger), b otherwise.
  auto pick = [fold](float a, float b) { return (fold == Fold::kMin ? a < b : a > b) ? a : b; };
  // A stays the left argument of pick in each branch, because a tie or a NaN yields the right one:
  // A = NaN with B = 5 gives 5, while A = 5 with B = NaN gives NaN.
  if (A.IsScalar()) {
    const float a = A.ElementAt(0);
    const FloatElements b(B);
    _mwArray R(B.rows, B.cols);
    for (int32_t k = 0; k < B.Numel(); ++k) R.Floats()[k] = pick(a, b[k]);
    return R;
  }
  const FloatElements a(A);
  _mwArray R(A.rows, A.cols);
  if (B.IsScalar()) {
    const float b = B.ElementAt(0);
    for (int32_t k = 0; k < A.Numel(); ++k) R.Floats()[k] = pick(a[k], b);
    return R;
  }
  // The minimum insists on equal shapes. The maximum checks only the type of B and lets its shape
  // differ: A = [-2 5 -1] with B = [1 2] gives [1 5 0], the last element from comparing -1 with 0.
  if (fold == Fold::kMin) {
    if (A.rows != B.rows || A.cols != B.cols) RaiseArrayError();
  } else if (B.type != mwTypeNumeric && B.type != mwTypeChar) {
    RaiseArrayError();
  }
  for (int32_t j = 0; j < A.cols; ++j) {
    for (int32_t i = 0; i < A.rows; ++i) {
      // max reads B as the read-only Extract does: 0 outside B.
      const float b = (i < B.rows && j < B.cols) ? B.ElementAt(i, j) : 0.0f;
      R.Floats()[i + j * A.rows] = pick(a[i + j * A.rows], b);
    }
  }
  return R;
}

// The minimum of count elements of a, starting at first and stepping by
// stride; position receives the 0-based step of the minimum (0 when none is
// below 1e30).
float ScanMinimum(const FloatElements& a, int32_t first, int32_t stride, int32_t count,
                  int32_t& position) {
  float best = kMinimumStart;
  position = 0;
  for (int32_t k = 0; k < count; ++k) {
    // Column j of a matrix is scanned with first = j * rows and stride 1, row i with first = i and
    // stride = rows. In a 2 x 3 array, row 1 therefore reads elements 1, 3 and 5.
    const float v = a[first + k * stride];
    if (v < best) {
      best = v;
      position = k;
    }
  }
  return best;
}

// R(i, j) = A(i + 1, j) - A(i, j): (rows - 1) x cols.
_mwArray RowDifferences(const _mwArray& A) {
  const FloatElements a(A);
  // A must have at least one row, which diff ensures by returning early for an empty array. The
  // result has one row fewer, so its column stride is A.rows - 1 while the reads keep A.rows: the
  // column [1 4 9] gives [3 5].
  _mwArray R(A.rows - 1, A.cols);
  for (int32_t j = 0; j < A.cols; ++j) {
    for (int32_t i = 0; i + 1 < A.rows; ++i) {
      R.Floats()[i + j * (A.rows - 1)] =
          static_cast<float>(static_cast<double>(a[i + 1 + j * A.rows]) - a[i + j * A.rows]);
    }
  }
  return R;
}

}  // namespace

_mwArray sum(const _mwArray& A, const _mwArray& dim) {
  const _mwArray* args[] = {&A, &dim};
  const int supplied = CountSupplied(args, 2);
  if (supplied == 1) {
    return Reduce(A, IsVector(A) ? Along::kVector : Along::kColumns, Fold::kSum);
  }
  if (supplied == 2) {
    Along along;
    // An unknown dimension yields an empty array here, whereas mean and max raise for it.
    if (!AlongDimension(dim, along)) return _mwArray();
    return Reduce(A, along, Fold::kSum);
  }
  return _mwArray();
}

_mwArray mean(const _mwArray& A, const _mwArray& dim) {
  const _mwArray* args[] = {&A, &dim};
  const int supplied = CountSupplied(args, 2);
  Along along;
  if (supplied == 1) {
    along = IsVector(A) ? Along::kVector : Along::kColumns;
  } else if (supplied == 2) {
    if (!AlongDimension(dim, along)) RaiseArrayError();
  } else {
    RaiseArrayError();
  }
  // The count has to match the direction given to Reduce: the length of the vector, the rows for
  // column means or the columns for row means.
  int32_t count;
  switch (along) {
    case Along::kVector:
      count = A.rows == 1 ? A.cols : A.rows;
      break;
    case Along::kColumns:
      count = A.rows;
      break;
    default:
      count = A.cols;
      break;
  }
  _mwArray R = Reduce(A, along, Fold::kSum);
  // The count passes through float, so one above 2^24 may be rounded before the division. A 1 x 0
  // array sums to 0 and is divided by 0, which gives NaN.
  const double divisor = static_cast<float>(count);
  for (int32_t k = 0; k < R.Numel(); ++k) {
    R.Floats()[k] = static_cast<float>(static_cast<double>(R.Floats()[k]) / divisor);
  }
  return R;
}

_mwArray min(const _mwArray& A, const _mwArray& B) {
  const _mwArray* args[] = {&A, &B};
  const int supplied = CountSupplied(args, 2);
  if (supplied == 1) {
    if (A.IsEmpty()) return mwEmptyArray;
    return Reduce(A, IsVector(A) ? Along::kVector : Along::kColumns, Fold::kMin);
  }
  if (supplied == 2) return Elementwise(A, B, Fold::kMin);
  RaiseArrayError();
}

_mwArray max(const _mwArray& A, const _mwArray& B, const _mwArray& dim) {
  const _mwArray* args[] = {&A, &B, &dim};
  const int supplied = CountSupplied(args, 3);
  if (supplied == 1) {
    if (A.IsEmpty()) return mwEmptyArray;
    return Reduce(A, IsVector(A) ? Along::kVector : Along::kColumns, Fold::kMax);
  }
  if (supplied == 2) return Elementwise(A, B, Fold::kMax);
  // B only holds the middle place in this form, so that dim can be passed third.
  if (supplied == 3) {
    if (A.IsEmpty()) return mwEmptyArray;
    Along along;
    if (!AlongDimension(dim, along)) RaiseArrayError();
    return Reduce(A, along, Fold::kMax);
  }
  RaiseArrayError();
}

_mwArray minWithIndex(_mwArray& idx, const _mwArray& A, const _mwArray& B, const _mwArray& dim) {
  const _mwArray* args[] = {&A, &B, &dim};
  const int supplied = CountSupplied(args, 3);
  if (A.IsEmpty()) {
    idx = MakeEmptyArray();
    return mwEmptyArray;
  }
  Along along = Along::kVector;
  if (supplied == 1) {
    along = IsVector(A) ? Along::kVector : Along::kColumns;
  } else if (!AlongDimension(dim, along)) {
    RaiseArrayError();
  }

  const FloatElements a(A);
  int32_t position = 0;
  switch (along) {
    case Along::kVector: {
      // idx gets its final shape first and is then filled element by element. ScanMinimum reports
      // a 0-based step, hence the + 1; if no element is below 1e30, the value is 1e30 and the
      // index 1.
      idx = ones(1, 1);
      const float m = ScanMinimum(a, 0, 1, A.Numel(), position);
      idx.SetFloatElement(0, static_cast<float>(position + 1));
      return _mwArray(m);
    }
    case Along::kColumns: {
      idx = ones(1, A.cols);
      _mwArray R(1, A.cols);
      for (int32_t j = 0; j < A.cols; ++j) {
        R.Floats()[j] = ScanMinimum(a, j * A.rows, 1, A.rows, position);
        idx.SetFloatElement(j, static_cast<float>(position + 1));
      }
      return R;
    }
    case Along::kRows:
      break;
  }
  idx = ones(A.rows, 1);
  _mwArray R(A.rows, 1);
  for (int32_t i = 0; i < A.rows; ++i) {
    R.Floats()[i] = ScanMinimum(a, i, A.rows, A.cols, position);
    idx.SetFloatElement(i, static_cast<float>(position + 1));
  }
  return R;
}

_mwArray diff(const _mwArray& A, const _mwArray&, const _mwArray&) {
  if (A.IsEmpty()) return mwEmptyArray;
  // A row vector is turned into a column so that its neighbours lie in successive rows, and the
  // differences are turned back: [1 4 9] gives [3 5] as a row.
  if (A.rows == 1) return transpose(RowDifferences(transpose(A)));
  return RowDifferences(A);
}
