// Operators of the matrix language: arithmetic and comparison cores, their
// wrappers, ranges and new cell arrays.
#include "arraylib/mw_operators.h"

#include <cmath>

#include "arraylib/mw_array_internal.h"
#include "foundation/float_product.h"

namespace {

enum class Arith { kAdd, kSubtract, kDivide };

// Both operands are widened first, so each operation is rounded to float once. Division has no
// zero check: x / 0 gives an infinity or NaN, where rdivide raises.
float Apply(Arith op, float a, float b) {
  const double x = a;
  const double y = b;
  switch (op) {
    case Arith::kAdd:
      return static_cast<float>(x + y);
    case Arith::kSubtract:
      return static_cast<float>(x - y);
    case Arith::kDivide:
      break;
  }
  return static_cast<float>(x / y);
}

// AddArrays, SubtractArrays and DivideArrays.
_mwArray ArithmeticCore(const _mwArray& A, const _mwArray& B, Arith op) {
  if (A.IsEmpty() || B.IsEmpty()) return mwEmptyArray;
  // A 1 x 1 A gives a 1 x 1 result from B's first element alone. The core takes its shape from A,
  // so wrappers that must keep a matrix shape pass the matrix first and the scalar second.
  if (A.IsScalar()) return _mwArray(Apply(op, A.ElementAt(0), B.ElementAt(0)));

  _mwArray R;
  R.Init(A.rows, A.cols, A.type);
  if (A.type != mwTypeNumeric) return R;
  const int32_t n = A.Numel();
  const float* a = A.Floats();
  float* r = R.Floats();
  if (B.IsScalar()) {
    const float b = B.ScalarValue();
    for (int32_t k = 0; k < n; ++k) r[k] = Apply(op, a[k], b);
  } else if (B.rows == A.rows && B.cols == A.cols) {
    const FloatElements b(B);
    for (int32_t k = 0; k < n; ++k) r[k] = Apply(op, a[k], b[k]);
  }
  return R;
}

_mwArray ScalarArray(int n) { return _mwArray(n); }

enum class Relation { kGreater, kLess, kEqual, kNotEqual };

// If either value is NaN, the first three relations are false and kNotEqual is true.
bool Holds(Relation rel, float a, float b) {
  switch (rel) {
    case Relation::kGreater:
      return a > b;
    case Relation::kLess:
      return a < b;
    case Relation::kEqual:
      return a == b;
    case Relation::kNotEqual:
      break;
  }
  return a != b;
}

// Covers an empty operand against an empty or 1 x 1 one. An empty array against a larger one is
// not settled here and goes on to CompareCore.
bool YieldsEmptyResult(const _mwArray& A, const _mwArray& B) {
  if (A.IsEmpty() && B.IsEmpty()) return true;
  return (A.IsEmpty() && B.IsScalar()) || (B.IsEmpty() && A.IsScalar());
}

// Steps shared by the four comparisons once the empty cases are settled.
_mwArray CompareCore(const _mwArray& A, const _mwArray& B, Relation rel) {
  // The relation is not symmetric, so a stays on the left while the result takes B's shape: 3 > [1
  // 5] gives [1 0].
  if (A.IsScalar()) {
    _mwArray R(B.rows, B.cols);
    const float a = A.ElementAt(0);
    const FloatElements b(B);
    float* r = R.Floats();
    for (int32_t k = 0; k < B.Numel(); ++k) r[k] = Holds(rel, a, b[k]) ? 1.0f : 0.0f;
    return R;
  }
  _mwArray R(A.rows, A.cols);
  const int32_t n = A.Numel();
  // With no element in A the result is returned before B is examined. In the opposite case, a
  // larger A against a B with no elements, the count check below raises.
  if (n == 0) return R;
  const FloatElements a(A);
  float* r = R.Floats();
  if (B.IsScalar()) {
    const float b = B.ElementAt(0);
    for (int32_t k = 0; k < n; ++k) r[k] = Holds(rel, a[k], b) ? 1.0f : 0.0f;
    return R;
  }
  // B is read at A's positions; it must have at least as many elements.
  if (B.Numel() < n) RaiseArrayError();
  // Pairs are formed by linear position, so shapes may differ as long as B has enough elements;
  // the result keeps A's shape.
  const FloatElements b(B);
  for (int32_t k = 0; k < n; ++k) r[k] = Holds(rel, a[k], b[k]) ? 1.0f : 0.0f;
  return R;
}

// R(k) = X(k) * s for every element of X.
_mwArray Scale(const _mwArray& X, float s) {
  _mwArray R(X.rows, X.cols);
  const FloatElements x(X);
  float* r = R.Floats();
  // Widening the factor makes each product exact in double, so the cast back to float is the only
  // rounding.
  const double factor = s;
  for (int32_t k = 0; k < X.Numel(); ++k) r[k] = static_cast<float>(x[k] * factor);
  return R;
}

}  // namespace

// --- Cores ----------------------------------------------------------------------------
_mwArray NegateArray(const _mwArray& A) {
  if (A.IsEmpty()) return mwEmptyArray;
  _mwArray R(A.rows, A.cols);
  const FloatElements a(A);
  float* r = R.Floats();
  for (int32_t k = 0; k < A.Numel(); ++k) r[k] = -a[k];
  return R;
}

_mwArray AddArrays(const _mwArray& A, const _mwArray& B) {
  return ArithmeticCore(A, B, Arith::kAdd);
}

_mwArray SubtractArrays(const _mwArray& A, const _mwArray& B) {
  return ArithmeticCore(A, B, Arith::kSubtract);
}

_mwArray DivideArrays(const _mwArray& A, const _mwArray& B) {
  return ArithmeticCore(A, B, Arith::kDivide);
}

_mwArray MultiplyArrays(const _mwArray& A, const _mwArray& B) {
  // The order of these tests matters: empties must be gone before element 0 is read, and the 1 x 1
  // cases must be taken before the inner dimensions are compared, since a scalar multiplies any
  // shape.
  if (A.IsEmpty() || B.IsEmpty()) return mwEmptyArray;
  if (A.IsScalar()) return Scale(B, A.ElementAt(0));
  if (B.IsScalar()) return Scale(A, B.ElementAt(0));
  if (A.cols != B.rows) RaiseArrayError();

  // For a 2 x 3 A and a 3 x 4 B these are 2, 3 and 4. R is 2 x 4, and the kernel is called with 4,
  // 3, 2 because it computes the transposed product.
  const int32_t m = A.rows;
  const int32_t inner = A.cols;
  const int32_t n = B.cols;
  _mwArray R(m, n);
  const FloatElements a(A);
  const FloatElements b(B);
  // R(j, i) = float(R(j, i) + B(l, i) * A(j, l)) for l ascending: one
  // rounding per multiply-add (the product of two floats is exact in double).
  // Column-major R = A B is row-major R' = B' A', with B' and A' the
  // operands' own element orders.
  MultiplyFloatRowMajor(b.data(), a.data(), R.Floats(), n, inner, m);
  return R;
}

_mwArray _mwArray::GreaterThan(const _mwArray& B) const {
  // An empty result counts as false in IsTrue, so an ordering test against an empty array does not
  // hold in a condition.
  if (YieldsEmptyResult(*this, B)) return mwEmptyArray;
  return CompareCore(*this, B, Relation::kGreater);
}

_mwArray _mwArray::LessThan(const _mwArray& B) const {
  if (YieldsEmptyResult(*this, B)) return mwEmptyArray;
  return CompareCore(*this, B, Relation::kLess);
}

_mwArray _mwArray::Equals(const _mwArray& B) const {
  // Unlike the ordering comparisons, equality with an empty operand always has a 1 x 1 answer: two
  // empties are equal, and an empty array differs from anything that is not empty. NotEquals
  // returns the opposite constants.
  if (IsEmpty() && B.IsEmpty()) return mwOne;
  if (IsEmpty() || B.IsEmpty()) return mwZero;
  return CompareCore(*this, B, Relation::kEqual);
}

_mwArray _mwArray::NotEquals(const _mwArray& B) const {
  if (IsEmpty() && B.IsEmpty()) return mwZero;
  if (IsEmpty() || B.IsEmpty()) return mwOne;
  return CompareCore(*this, B, Relation::kNotEqual);
}

// --- Wrappers -------------------------------------------------------------------------
_mwArray operator+(const _mwArray& A, const _mwArray& B) {
  // The swap moves a 1 x 1 A into second place, so that 1 + [2 3] gives [3 4] rather than a single
  // element. Addition commutes, so the values are unaffected.
  return A.IsScalar() ? AddArrays(B, A) : AddArrays(A, B);
}
_mwArray operator+(float s, const _mwArray& A) { return AddArrays(A, _mwArray(s)); }
_mwArray operator+(const _mwArray& A, float s) { return AddArrays(A, _mwArray(s)); }

_mwArray operator-(const _mwArray& A) { return NegateArray(A); }
_mwArray operator-(const _mwArray& A, const _mwArray& B) { return SubtractArrays(A, B); }
_mwArray operator-(int n, const _mwArray& A) {
  // Computed as -(A - n) so that the core sees A first and keeps its shape. For n = 5 and A = [2
  // 7] the difference is [-3 2] and the result [3 -2].
  return NegateArray(SubtractArrays(A, ScalarArray(n)));
}
_mwArray operator-(float s, const _mwArray& A) {
  // The same rearrangement as for an int. An element equal to s comes out as negative zero, which
  // compares equal to 0.
  return NegateArray(SubtractArrays(A, _mwArray(s)));
}
_mwArray operator-(const _mwArray& A, float s) { return SubtractArrays(A, _mwArray(s)); }

_mwArray operator*(const _mwArray& A, const _mwArray& B) {
  const bool aLarge = !A.IsEmpty() && !A.IsScalar();
  const bool bLarge = !B.IsEmpty() && !B.IsScalar();
  // A matrix with an empty operand is rejected here because MultiplyArrays would quietly return an
  // empty array. An empty operand with a 1 x 1 or another empty one still passes and gives that
  // empty result.
  if ((aLarge && B.IsEmpty()) || (bLarge && A.IsEmpty())) RaiseArrayError();
  return MultiplyArrays(A, B);
}
_mwArray operator*(float s, const _mwArray& A) { return MultiplyArrays(A, _mwArray(s)); }
_mwArray operator*(const _mwArray& A, float s) { return MultiplyArrays(A, _mwArray(s)); }

_mwArray operator/(const _mwArray& A, const _mwArray& B) {
  // An empty dividend is settled before the next test, which raises for a 1 x 1 dividend over an
  // empty divisor. Two operands that are both larger than 1 x 1 reach the final raise, as no
  // matrix division is offered here.
  if (A.IsEmpty() && (B.IsScalar() || B.IsEmpty())) return _mwArray();
  if (A.IsScalar() && B.IsEmpty()) RaiseArrayError();
  if (A.IsScalar() || B.IsScalar() || A.IsEmpty() || B.IsEmpty()) return DivideArrays(A, B);
  RaiseArrayError();
}
_mwArray operator/(const _mwArray& A, int n) {
  if (A.IsEmpty()) return _mwArray();
  // A zero n is not rejected; the elements become infinities or NaN as in Apply.
  return DivideArrays(A, ScalarArray(n));
}

_mwArray operator>(const _mwArray& A, int n) { return A.GreaterThan(ScalarArray(n)); }
_mwArray operator<(const _mwArray& A, const _mwArray& B) { return A.LessThan(B); }
_mwArray operator==(const _mwArray& A, const _mwArray& B) { return A.Equals(B); }
_mwArray operator==(const _mwArray& A, int n) { return A.Equals(ScalarArray(n)); }
_mwArray operator!=(const _mwArray& A, const _mwArray& B) { return A.NotEquals(B); }

// --- Ranges and cells ------------------------------------------------------------------
_mwArray colon(const _mwArray& a, const _mwArray& b, const _mwArray& c) {
  const _mwArray* args[] = {&a, &b, &c};
  // The count decides what b means: the end of the range when two arguments are supplied, the step
  // when there are three.
  const int supplied = CountSupplied(args, 3);
  if (supplied == 0) {
    _mwArray magic;
    // The bare colon is marked by its type tag alone; BuildLinear recognises it and expands it to
    // every position of the owner.
    magic.type = mwTypeColon;
    return magic;
  }
  // Bounds and step are cut toward zero, so 1.9 starts at 1 and -1.9 at -1. A step of 0.5 becomes
  // 0 and the range is empty.
  const float start = std::trunc(a.ScalarValue());
  float stop;
  float step;
  if (supplied == 2) {
    stop = std::trunc(b.ScalarValue());
    step = 1.0f;
  } else {
    stop = std::trunc(c.ScalarValue());
    step = std::trunc(b.ScalarValue());
  }
  // Must come before the range tests: NaN makes all of them false and would reach the conversion
  // of count to an integer.
  if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step)) RaiseArrayError();
  // A zero step selects nothing.
  if (step == 0.0f) return _mwArray();
  if ((stop < start && step > 0.0f) || (stop > start && step < 0.0f)) return _mwArray();

  const float quotient =
      static_cast<float>((static_cast<double>(stop) - static_cast<double>(start)) / step);
  // For 1:2:6 the quotient is 2.5, so the count is 3 and the values are 1, 3, 5. The earlier tests
  // leave the quotient at 0 or above, so there is at least one element.
  const double count = std::floor(static_cast<double>(quotient)) + 1.0;
  // Tested while still a double, because converting a value beyond the int32_t range is undefined.
  if (count > INT32_MAX) RaiseArrayError();
  const int32_t n = static_cast<int32_t>(count);
  _mwArray R(1, n);
  float* r = R.Floats();
  for (int32_t k = 0; k < n; ++k) {
    // Each value is derived from start and k instead of adding step repeatedly, so rounding errors
    // do not accumulate.
    const double v = static_cast<double>(start) + static_cast<double>(k) * step;
    // Rounding the quotient to float can lift it to the next integer and make count one too large;
    // this test keeps a value beyond stop from being stored.
    if (step > 0.0f ? v > stop : v < stop) break;
    r[k] = static_cast<float>(v);
  }
  return R;
}

_mwArray NewCellArray(const _mwArray& m, const _mwArray& n) {
  // Both sizes are read as scalars and truncated, so a fractional size loses its fraction.
  const int32_t rows = TruncToInt(m.ScalarValue());
  const int32_t cols = TruncToInt(n.ScalarValue());
  _mwArray R;
  R.Init(rows, cols, mwTypeCell);
  return R;
}
