// Polyline resampling by arc length.
#include "arraylib/polyline_resampling.h"

#include <cmath>

#include "arraylib/mw_elementwise.h"
#include "arraylib/mw_operators.h"
#include "arraylib/mw_reductions.h"
#include "arraylib/mw_shape_builtins.h"
#include "arraylib/mw_spline.h"
#include "foundation/error_model.h"

namespace {

// Turns a polyline into samples evenly spaced in chord length. Both entry points share Resample,
// which copies the points into an array, accumulates chord lengths as the spline parameter,
// settles the sample count, evaluates the spline and copies the result out. The rule decides
// whether the value is a spacing or already the count.
enum class SampleRule { kSpacing, kCount };

void CopyOut(const _mwArray& B, QV_MATRIX& out) {
  out.Resize(B.rows, B.cols, true);
  // Resize reports nothing here, so a failure shows only in the dimensions.
  if (out.Rows() != B.rows || out.Cols() != B.cols) RaiseError(ZEP_ERR_ARRAY_DIMENSION);
  for (int i = 0; i < B.rows; ++i) {
    for (int j = 0; j < B.cols; ++j) out(i, j) = B.ElementAt(i, j);
  }
}

int Resample(const QV_MATRIX& polyline, SampleRule rule, float value, QV_MATRIX& out) {
  const int r = polyline.Rows();
  const int c = polyline.Cols();
  if (r == 0 || c == 0) {
    out.Resize(0, 0, true);
    return 1;
  }

  _mwArray P = zeros(r, c);
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < c; ++j) P.SetFloatElement(i, j, polyline(i, j));
  }
  if (r == 1) {
    // A single point has no length to walk along.
    CopyOut(P, out);
    return 1;
  }

  // Chord lengths, their total, and the length up to each point.
  const _mwArray d = sqrt(sum(power(diff(P), 2), 2));
  const float total = sum(d).ScalarValue();
  _mwArray cum = _mwArray(0.0f);
  // Chords 3 and 4 give cum = [0 3 7], one parameter for each point.
  for (int i = 2; i <= r; ++i) cum = horzcat(cum, sum(d.Extract(colon(1, i - 1))));

  float n = value;
  if (rule == SampleRule::kSpacing) {
    // Length 10 with spacing 3 gives ceil(3.33) = 4 samples, whose actual step is 10 / 3.
    n = std::ceil(static_cast<float>(static_cast<double>(total) / value));
  }
  if (!std::isfinite(n)) RaiseError(ZEP_ERR_ARRAY_DIMENSION);
  const _mwArray t = linspace(0.0f, total, n);

  const bool closed = nnz(P.Extract(1, colon()) - P.Extract(r, colon())).ScalarValue() == 0.0f &&
                      r >= 4;
  _mwArray B;
  if (!closed) {
    B = transpose(spline(cum, transpose(P), t));
  } else {
    const _mwArray points = vertcat(P.Extract(colon(r - 3, r - 1), colon()), P,
                                    P.Extract(colon(2, 4), colon()));
    // The repeated end point is left out of both extensions, so parameters keep increasing. A unit
    // square (r = 5, total 4) gets -3 -2 -1, then 0 to 4, then 5 6 7.
    const _mwArray parameters = horzcat(cum.Extract(colon(r - 3, r - 1)) - total, cum,
                                        total + cum.Extract(colon(2, 4)));
    B = transpose(spline(parameters, transpose(points), t));
  }
  CopyOut(B, out);
  return 1;
}

}  // namespace

int ResampleBySpacing(const QV_MATRIX& polyline, float spacing, QV_MATRIX& out) {
  return Resample(polyline, SampleRule::kSpacing, spacing, out);
}

int ResampleByCount(const QV_MATRIX& polyline, float count, QV_MATRIX& out) {
  return Resample(polyline, SampleRule::kCount, count, out);
}
