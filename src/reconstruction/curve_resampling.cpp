/*
 * Turns a polyline into samples spread evenly over its arc length. DropRepeatedVertices should run
 * first, because two equal consecutive vertices would give two equal spline knots. ResampleCurve
 * then takes the knots from ArcLengths and the number of samples from CurveSampleCount, and raises
 * when that count is negative.
 */
#include "reconstruction/curve_resampling.h"

#include <cmath>

#include "arraylib/mw_elementwise.h"
#include "arraylib/mw_shape_builtins.h"
#include "arraylib/mw_spline.h"
#include "foundation/error_model.h"

_mwArray DropRepeatedVertices(const _mwArray& vertices) {
  const int n = vertices.rows, c = vertices.cols;
  int kept = 0;
  _mwArray out(n, c);
  for (int i = 0; i < n; ++i) {
    float change = 0.0f;
    if (i + 1 < n) {
      for (int j = 0; j < c; ++j) change += std::fabs(vertices.ElementAt(i, j) - vertices.ElementAt(i + 1, j));
    }
    // Of a run of equal rows the last one stays: A, A, B becomes A, B. First and last row are not
    // compared, so a closed curve keeps its closing vertex.
    if (i + 1 < n && change == 0.0f) continue;
    for (int j = 0; j < c; ++j) out.SetFloatElement(kept, j, vertices.ElementAt(i, j));
    ++kept;
  }
  _mwArray trimmed(kept, c);
  for (int i = 0; i < kept; ++i) {
    for (int j = 0; j < c; ++j) trimmed.SetFloatElement(i, j, out.ElementAt(i, j));
  }
  return trimmed;
}

float ArcLengths(const _mwArray& vertices, _mwArray* s) {
  const int n = vertices.rows, c = vertices.cols;
  float length = 0.0f;
  for (int i = 1; i < n; ++i) {
    float squared = 0.0f;
    for (int j = 0; j < c; ++j) {
      const float d = vertices.ElementAt(i, j) - vertices.ElementAt(i - 1, j);
      squared += d * d;
    }
    length += std::sqrt(squared);
    if (s != nullptr) s->SetFloatElement(i, length);
  }
  return length;
}

int CurveSampleCount(float length, float step) {
  const float count = std::ceil(length / step);
  // Also false for NaN (a zero step on a zero length).
  if (!(count >= 0.0f && count <= static_cast<float>(kMaxCurveSamples))) return -1;
  return static_cast<int>(count);
}

_mwArray ResampleCurve(const _mwArray& vertices, float step) {
  const int n = vertices.rows, c = vertices.cols;
  // Arc-length parameter of every vertex.
  _mwArray s(1, n);
  const float length = ArcLengths(vertices, &s);
  const int count = CurveSampleCount(length, step);
  if (count < 0) RaiseError(ZEP_ERR_FP_MISMATCH);
  // The spacing is length / (count - 1), thus wider than step: length 10 and step 3 give 4
  // positions, 3.33 apart.
  const _mwArray positions = linspace(_mwArray(0.0f), _mwArray(length), _mwArray(count));

  _mwArray firstToLast(1, c);
  for (int j = 0; j < c; ++j) {
    firstToLast.SetFloatElement(j, vertices.ElementAt(n - 1, j) - vertices.ElementAt(0, j));
  }
  const bool closed = nnz(firstToLast).ScalarValue() == 0.0f;
  // Four vertices are the least for which n - 4 and 3 are both valid indices below.
  const int extra = closed && n >= 4 ? 3 : 0;

  // Knots and values, with the seam continuation on both sides (vertices
  // n - 3 .. n - 1 before, 2 .. 4 after, 1-based).
  _mwArray knots(1, n + 2 * extra);
  _mwArray values(c, n + 2 * extra);
  auto put = [&](int at, int vertex, float knot) {
    knots.SetFloatElement(at, knot);
    for (int j = 0; j < c; ++j) values.SetFloatElement(j, at, vertices.ElementAt(vertex, j));
  };
  // The seam vertex itself is skipped, as it is stored at both ends. A unit square (n = 5, length
  // 4) gets the knots -3, -2, -1 here, then 0 to 4, then 5, 6, 7, so they keep increasing.
  for (int k = 0; k < extra; ++k) put(k, n - 4 + k, s.ElementAt(n - 4 + k) - length);
  for (int i = 0; i < n; ++i) put(extra + i, i, s.ElementAt(i));
  for (int k = 0; k < extra; ++k) put(extra + n + k, 1 + k, s.ElementAt(1 + k) + length);

  return transpose(spline(knots, values, positions));
}
