// The spline builtin on the cubic-spline routines.
#include "arraylib/mw_spline.h"

#include "arraylib/mw_array_internal.h"
#include "foundation/cubic_spline.h"

namespace {

// A float work list from the pool.
class FloatList {
 public:
  explicit FloatList(int32_t n) : data_(PoolNewArray<float>(static_cast<size_t>(n))) {
    if (!data_) RaiseArrayError();
  }
  FloatList(const FloatList&) = delete;
  FloatList& operator=(const FloatList&) = delete;
  ~FloatList() { PoolDeleteArray(data_); }
  float* data() { return data_; }

 private:
  float* data_;
};

// Element (i, j) as the read-only Extract followed by ScalarValue reads it.
float Read(const _mwArray& a, int32_t i, int32_t j) {
  if (a.type != mwTypeNumeric && a.type != mwTypeChar) RaiseArrayError();
  return a.ElementAt(i, j);
}

// Both end slopes select the natural condition.
constexpr float kNaturalEnd = 1e30f;

}  // namespace

_mwArray spline(const _mwArray& x, const _mwArray& Y, const _mwArray& xx) {
  const int32_t n = x.cols;
  const int32_t m = Y.rows;
  const int32_t q = xx.cols;
  // The work lists hold n points: x must be a row of at least two and Y must
  // have exactly n columns.
  if (x.rows < 1 || n < 2 || Y.cols != n || (q > 0 && xx.rows < 1)) RaiseArrayError();
  _mwArray R(m, q);

  FloatList abscissae(n), ordinates(n), second(n);
  for (int32_t k = 0; k < n; ++k) abscissae.data()[k] = Read(x, 0, k);
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t k = 0; k < n; ++k) ordinates.data()[k] = Read(Y, i, k);
    SplineSecondDerivatives(abscissae.data(), ordinates.data(), n, kNaturalEnd, kNaturalEnd,
                            second.data());
    for (int32_t j = 0; j < q; ++j) {
      float value = 0.0f;
      splint(abscissae.data(), ordinates.data(), second.data(), n, Read(xx, 0, j), &value);
      R.Floats()[i + j * m] = value;
    }
  }
  return R;
}
