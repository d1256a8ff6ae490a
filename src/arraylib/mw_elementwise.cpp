// Elementwise builtins and predicates.
#include "arraylib/mw_elementwise.h"

#include <cmath>

#include "arraylib/mw_array_internal.h"
#include "arraylib/mw_operators.h"
#include "foundation/elementary_functions.h"

namespace {

// Gives the predicates their 1 x 1 numeric result, so a condition can read it through IsTrue like
// any other array.
_mwArray Flag(bool value) { return _mwArray(value ? 1.0f : 0.0f); }

// out(k) = f(A(k)) over a numeric result of A's shape; empty A gives a copy
// of mwEmptyArray.
template <typename F>
_mwArray MapElements(const _mwArray& A, F f) {
  if (A.IsEmpty()) return mwEmptyArray;
  // The view settles the element type before R is built: numeric data is read in place, characters
  // are converted, and any other tag raises. Character codes are read as signed, so code 200
  // reaches f as -56.
  const FloatElements a(A);
  _mwArray R(A.rows, A.cols);
  float* r = R.Floats();
  for (int32_t k = 0; k < A.Numel(); ++k) r[k] = f(a[k]);
  return R;
}

// The empty-operand rule of the two-operand builtins: true when it settled
// the result (an empty array); raises where the rule says so.
bool EmptyOperandRule(const _mwArray& A, const _mwArray& B) {
  // With A empty, a 1 x 1 or empty B settles the result and a 2 x 3 B raises. The second test is
  // the mirror image and is reached only when A has content. Callers must run this rule before
  // they read element 0 of either operand.
  if (A.IsEmpty()) {
    if (!B.IsEmpty() && !B.IsScalar()) RaiseArrayError();
    return true;
  }
  if (B.IsEmpty()) {
    if (A.rows > 1 || A.cols > 1) RaiseArrayError();
    return true;
  }
  return false;
}

// plus, minus and times: broadcasting of a 1 x 1 operand, else pairs by
// linear position (B must have at least A's element count).
template <typename F>
_mwArray Broadcast(const _mwArray& A, const _mwArray& B, F f) {
  if (EmptyOperandRule(A, B)) return mwEmptyArray;
  // The result takes the shape of the operand that is not 1 x 1, and f still receives A's value
  // first, which keeps minus correct: 5 - [2 7] gives [3 -2].
  if (A.IsScalar()) {
    const float a = A.ElementAt(0);
    const FloatElements b(B);
    _mwArray R(B.rows, B.cols);
    for (int32_t k = 0; k < B.Numel(); ++k) R.Floats()[k] = f(a, b[k]);
    return R;
  }
  const FloatElements a(A);
  _mwArray R(A.rows, A.cols);
  if (B.IsScalar()) {
    const float b = B.ElementAt(0);
    for (int32_t k = 0; k < A.Numel(); ++k) R.Floats()[k] = f(a[k], b);
    return R;
  }
  // Only the counts are compared, not the shapes. A 2 x 3 A and a 3 x 2 B pass and are paired in
  // column-major order into a 2 x 3 result; surplus elements of B are ignored.
  if (B.Numel() < A.Numel()) RaiseArrayError();
  const FloatElements b(B);
  for (int32_t k = 0; k < A.Numel(); ++k) R.Floats()[k] = f(a[k], b[k]);
  return R;
}

// The parameter is double so that callers compute in double precision and round once, here.
// Narrowing an operand or a partial result earlier would add a second rounding.
float Round(double v) { return static_cast<float>(v); }

// Every comparison with NaN is false, so this refuses a NaN divisor along with both signed zeros.
// An infinite divisor passes.
bool NonZeroDivisor(float v) { return std::fabs(v) > 0.0f; }

}  // namespace

_mwArray isempty(const _mwArray& A) { return Flag(A.IsEmpty()); }
_mwArray ischar(const _mwArray& A) { return Flag(A.IsChar()); }
_mwArray isnumeric(const _mwArray& A) { return Flag(A.IsNumeric()); }

bool IsTrue(const _mwArray& A) {
  if (A.IsEmpty()) return false;
  const FloatElements a(A);
  for (int32_t k = 0; k < A.Numel(); ++k) {
    // The first zero decides the answer. NaN does not equal 0, so a NaN element counts as true.
    if (a[k] == 0.0f) return false;
  }
  return true;
}

_mwArray find(const _mwArray& A) {
  if (A.IsEmpty()) return mwEmptyArray;
  const FloatElements a(A);
  const int32_t n = A.Numel();
  // Sized for the worst case, in which every element is non-zero, so the loop needs no bounds
  // check on count.
  float* found = PoolNewArray<float>(static_cast<size_t>(n));
  if (!found) RaiseArrayError();
  int32_t count = 0;
  for (int32_t k = 0; k < n; ++k) {
    // NaN fails this test and is left out. The row [0 5 0 7] stores 2 and 4, giving a 1 x 2
    // result.
    if (std::fabs(a[k]) > 0.0f) found[count++] = static_cast<float>(k + 1);
  }
  _mwArray R;
  if (count > 0) {
    if (A.rows == 1) {
      R = _mwArray(1, count, found);
    } else {
      R = _mwArray(count, 1, found);
    }
  } else {
    R = mwEmptyArray;
  }
  PoolDeleteArray(found);
  return R;
}

_mwArray nnz(const _mwArray& A) {
  if (A.IsEmpty()) return _mwArray(0.0f);
  const FloatElements a(A);
  int32_t count = 0;
  for (int32_t k = 0; k < A.Numel(); ++k) {
    // The tolerance makes nnz differ from find: an element of 1e-7 is listed by find but not
    // counted here.
    if (std::fabs(a[k]) > 1e-6f) ++count;
  }
  return _mwArray(static_cast<float>(count));
}

_mwArray sqrt(const _mwArray& A) {
  // A negative element yields NaN; unlike log, this does not raise.
  return MapElements(A, [](float x) { return Round(std::sqrt(static_cast<double>(x))); });
}

_mwArray log(const _mwArray& A) {
  return MapElements(A, [](float x) {
    // Written as a negated comparison so that NaN raises together with zero and the negative
    // values.
    if (!(x > 0.0f)) RaiseArrayError();
    return Round(qvmath::Log(static_cast<double>(x)));
  });
}

_mwArray abs(const _mwArray& A) {
  return MapElements(A, [](float x) { return std::fabs(x); });
}

_mwArray uminus(const _mwArray& A) {
  return MapElements(A, [](float x) { return -x; });
}

_mwArray plus(const _mwArray& A, const _mwArray& B) {
  return Broadcast(A, B, [](float a, float b) { return Round(static_cast<double>(a) + b); });
}

_mwArray minus(const _mwArray& A, const _mwArray& B) {
  return Broadcast(A, B, [](float a, float b) { return Round(static_cast<double>(a) - b); });
}

_mwArray times(const _mwArray& A, const _mwArray& B) {
  return Broadcast(A, B, [](float a, float b) { return Round(static_cast<double>(a) * b); });
}

_mwArray rdivide(const _mwArray& A, const _mwArray& B) {
  if (EmptyOperandRule(A, B)) return mwEmptyArray;
  if (A.IsScalar()) {
    const double a = A.ElementAt(0);
    _mwArray R(B.rows, B.cols);
    for (int32_t i = 0; i < B.rows; ++i) {
      for (int32_t j = 0; j < B.cols; ++j) {
        const float b = B.ElementAt(i, j);
        // Each divisor is tested just before its use, so one zero anywhere in B raises and the
        // partly filled R is never returned.
        if (!NonZeroDivisor(b)) RaiseArrayError();
        R.Floats()[i + j * B.rows] = Round(a / b);
      }
    }
    return R;
  }
  if (B.IsScalar()) {
    const float b = B.ElementAt(0);
    if (!NonZeroDivisor(b)) RaiseArrayError();
    const FloatElements a(A);
    _mwArray R(A.rows, A.cols);
    for (int32_t k = 0; k < A.Numel(); ++k) R.Floats()[k] = Round(static_cast<double>(a[k]) / b);
    return R;
  }
  // Stricter than Broadcast: equal counts are not enough here, so dividing a 2 x 3 by a 3 x 2
  // raises although plus accepts that pair.
  if (A.rows != B.rows || A.cols != B.cols) RaiseArrayError();
  _mwArray R(A.rows, A.cols);
  for (int32_t i = 0; i < A.rows; ++i) {
    for (int32_t j = 0; j < A.cols; ++j) {
      const float b = B.ElementAt(i, j);
      if (!NonZeroDivisor(b)) RaiseArrayError();
      R.Floats()[i + j * A.rows] = Round(static_cast<double>(A.ElementAt(i, j)) / b);
    }
  }
  return R;
}

_mwArray power(const _mwArray& A, const _mwArray& B) {
  if (EmptyOperandRule(A, B)) return mwEmptyArray;
  if (A.IsScalar()) {
    const double a = A.ElementAt(0);
    const FloatElements b(B);
    _mwArray R(B.rows, B.cols);
    for (int32_t k = 0; k < B.Numel(); ++k) R.Floats()[k] = Round(qvmath::Pow(a, static_cast<double>(b[k])));
    return R;
  }
  const FloatElements a(A);
  _mwArray R(A.rows, A.cols);
  if (B.IsScalar()) {
    const float b = B.ElementAt(0);
    // An exponent within 1e-6 of 2 is computed as x * x, which is exact in double for a float x,
    // leaving one rounding. The shortcut belongs to the 1 x 1 exponent; a 2 inside a larger B goes
    // through qvmath::Pow.
    const bool squaring = std::fabs(b - 2.0f) < 1e-6f;
    for (int32_t k = 0; k < A.Numel(); ++k) {
      const double x = a[k];
      R.Floats()[k] = squaring ? Round(x * x) : Round(qvmath::Pow(x, static_cast<double>(b)));
    }
    return R;
  }
  // B is read at A's (row, column) pairs in its own layout.
  if (B.rows < A.rows || B.cols < A.cols) RaiseArrayError();
  // B may be larger than A, in which case its top-left block is used. Linear positions would not
  // match then: with a 2 x 2 A and a 3 x 3 B, element (0, 1) is position 2 in A but 3 in B. That
  // is why B is read by row and column.
  for (int32_t j = 0; j < A.rows; ++j) {
    for (int32_t k = 0; k < A.cols; ++k) {
      R.Floats()[j + k * A.rows] =
          Round(qvmath::Pow(static_cast<double>(a[j + k * A.rows]),
                         static_cast<double>(B.ElementAt(j, k))));
    }
  }
  return R;
}

// Goes straight to the core, so a matrix times an empty array gives an empty array here, while
// operator* raises for the same operands.
_mwArray mtimes(const _mwArray& A, const _mwArray& B) { return MultiplyArrays(A, B); }

int CountSuppliedArguments(const _mwArray& a1, const _mwArray& a2, const _mwArray& a3,
                           const _mwArray& a4, const _mwArray& a5, const _mwArray& a6,
                           const _mwArray& a7, const _mwArray& a8, const _mwArray& a9,
                           const _mwArray& a10, const _mwArray& a11, const _mwArray& a12,
                           const _mwArray& a13, const _mwArray& a14, const _mwArray& a15) {
  const _mwArray* args[] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8,
                            &a9, &a10, &a11, &a12, &a13, &a14, &a15};
  // The count ignores where the gaps are: supplying a1 and a3 but not a2 gives 2.
  return CountSupplied(args, 15);
}
