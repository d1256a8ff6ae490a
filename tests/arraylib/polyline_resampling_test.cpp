// Polyline resampling by arc length along a cubic spline.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "arraylib/polyline_resampling.h"
#include "support/array_builders.h"

using namespace qvzep_test;

namespace {

using Point = std::vector<double>;

QV_MATRIX Polyline(std::initializer_list<std::initializer_list<float>> points) {
  const int rows = static_cast<int>(points.size());
  const int cols = rows ? static_cast<int>(points.begin()->size()) : 0;
  QV_MATRIX m(rows, cols);
  int i = 0;
  for (const auto& p : points) {
    int j = 0;
    for (float v : p) m(i, j++) = v;
    ++i;
  }
  return m;
}

// Natural cubic spline through (x[k], y[k]) evaluated at t, in double.
double NaturalSpline(const std::vector<double>& x, const std::vector<double>& y, double t) {
  const size_t n = x.size();
  std::vector<double> y2(n, 0.0), u(n, 0.0);
  for (size_t i = 1; i + 1 < n; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  y2[n - 1] = 0.0;
  for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
  size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const size_t k = (hi + lo) / 2;
    if (x[k] > t) hi = k; else lo = k;
  }
  const double h = x[hi] - x[lo];
  const double a = (x[hi] - t) / h, b = (t - x[lo]) / h;
  return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6.0;
}

void ExpectSamples(const QV_MATRIX& out, const std::vector<Point>& expected, double tolerance) {
  ASSERT_EQ(out.Rows(), static_cast<int>(expected.size()));
  for (int i = 0; i < out.Rows(); ++i) {
    ASSERT_EQ(out.Cols(), static_cast<int>(expected[i].size()));
    for (int j = 0; j < out.Cols(); ++j) {
      EXPECT_NEAR(out(i, j), expected[i][j], tolerance) << "sample " << i << ", coordinate " << j;
    }
  }
}

TEST(PolylineResampling, StraightOpenPolyline) {
  const QV_MATRIX line = Polyline({{0, 0}, {1, 0}, {3, 0}});
  QV_MATRIX out;
  EXPECT_EQ(ResampleBySpacing(line, 1.0f, out), 1);
  ExpectSamples(out, {{0, 0}, {1.5, 0}, {3, 0}}, 1e-5);

  EXPECT_EQ(ResampleByCount(line, 5.0f, out), 1);
  ExpectSamples(out, {{0, 0}, {0.75, 0}, {1.5, 0}, {2.25, 0}, {3, 0}}, 1e-5);
  // The end points are samples exactly.
  EXPECT_EQ(out(0, 0), 0.0f);
  EXPECT_EQ(out(4, 0), 3.0f);

  // A spacing that does not divide the length: ceil(3 / 0.7) = 5 samples.
  ResampleBySpacing(line, 0.7f, out);
  EXPECT_EQ(out.Rows(), 5);
}

TEST(PolylineResampling, ThreePointLoopIsOpen) {
  // Open: the natural spline through x = 0, 1, 0 over arc lengths 0, 1, 2.
  const QV_MATRIX loop = Polyline({{0, 0}, {1, 0}, {0, 0}});
  QV_MATRIX out;
  ResampleByCount(loop, 5.0f, out);
  ExpectSamples(out, {{0, 0}, {0.6875, 0}, {1, 0}, {0.6875, 0}, {0, 0}}, 1e-6);
}

TEST(PolylineResampling, SquareLoopIsClosed) {
  const QV_MATRIX square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  QV_MATRIX out;
  ResampleByCount(square, 9.0f, out);

  // The loop extended by three points at each end around the loop.
  const std::vector<double> s = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> x = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0};
  const std::vector<double> y = {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  std::vector<Point> expected;
  for (int k = 0; k < 9; ++k) {
    const double t = 0.5 * k;
    expected.push_back({NaturalSpline(s, x, t), NaturalSpline(s, y, t)});
  }
  ExpectSamples(out, expected, 1e-5);

  // The same points without the closing repeat resample as an open curve.
  const QV_MATRIX open = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.001f}});
  QV_MATRIX openOut;
  ResampleByCount(open, 9.0f, openOut);
  const std::vector<double> so = {0, 1, 2, 3, 4};
  const std::vector<double> xo = {0, 1, 1, 0, 0};
  EXPECT_NEAR(openOut(1, 0), NaturalSpline(so, xo, 0.5), 1e-3);
  EXPECT_GT(std::fabs(openOut(1, 1) - out(1, 1)), 1e-2);
}

TEST(PolylineResampling, ThreeDimensionalPoints) {
  const QV_MATRIX line = Polyline({{0, 0, 0}, {2, 2, 1}, {4, 4, 2}});
  QV_MATRIX out;
  ResampleBySpacing(line, 1.5f, out);
  ASSERT_EQ(out.Rows(), 4);  // length 6
  ASSERT_EQ(out.Cols(), 3);
  EXPECT_NEAR(out(1, 0), 4.0 / 3.0, 1e-5);
  EXPECT_NEAR(out(1, 2), 2.0 / 3.0, 1e-5);
  EXPECT_EQ(out(3, 1), 4.0f);
}

TEST(PolylineResampling, DegenerateInputs) {
  QV_MATRIX out(2, 2);
  EXPECT_EQ(ResampleBySpacing(QV_MATRIX(0, 2), 1.0f, out), 1);
  EXPECT_EQ(out.Rows(), 0);
  EXPECT_EQ(out.Cols(), 0);

  EXPECT_EQ(ResampleByCount(Polyline({{2, 5}}), 4.0f, out), 1);
  ExpectSamples(out, {{2, 5}}, 0.0);

  // Coinciding consecutive points give samples that are not numbers.
  ResampleByCount(Polyline({{0, 0}, {0, 0}, {1, 0}}), 3.0f, out);
  ASSERT_EQ(out.Rows(), 3);
  EXPECT_TRUE(std::isnan(out(1, 0)));

  // A spacing of 0 asks for infinitely many samples.
  EXPECT_TRUE(RaisesArrayError([&] { ResampleBySpacing(Polyline({{0, 0}, {1, 0}}), 0.0f, out); }));
  // A count below 2 gives the end point.
  ResampleByCount(Polyline({{0, 0}, {1, 0}}), 1.0f, out);
  ExpectSamples(out, {{1, 0}}, 0.0);
}

}  // namespace
