// QV_RADIALBASIS on small fixtures: kernel, system layout, exact reproduction
// of affine maps, interpolation, checkpoints and data size.
#include "foundation/radial_basis_morph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "support/matrix_helpers.h"

namespace {

using qvzep_test::MatrixOf;

// A fixed seed makes the points repeatable within one standard library. The values of
// uniform_real_distribution may differ between libraries, so the tests derive their expectations
// from the points themselves and not from stored results.
QV_MATRIX RandomPoints(int n, uint32_t seed, float extent) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(0.0f, extent);
  QV_MATRIX points(n, 3);
  for (int e = 0; e < n * 3; ++e) points.Data()[e] = uniform(generator);
  return points;
}

struct Point {
  float x, y, z;
};

Point Map(const QV_MORPH& morph, float x, float y, float z) {
  Point p{};
  morph.MapPoint(x, y, z, &p.x, &p.y, &p.z);
  return p;
}

// Takes the maximum over the entries as one flat array. An empty matrix gives 0.
float MaxAbs(const QV_MATRIX& m) {
  float largest = 0.0f;
  for (int e = 0; e < m.Rows() * m.Cols(); ++e) largest = std::max(largest, std::fabs(m.Data()[e]));
  return largest;
}

// Global because ProgressCallback holds a plain function pointer, which cannot carry state. A test
// must set it to 0 before the step it measures.
int g_ticks = 0;
// Counts only calls with code 1, so other notifications do not disturb the totals.
int CountTicks(int code) {
  if (code == 1) ++g_ticks;
  return 0;
}

// ---------------------------------------------------------------------------
// Kernel

TEST(RadialBasisKernel, Values) {
  struct Case {
    const char* name;
    float x1, y1, z1, x2, y2, z2;
    float expected;
  };
  // The expected value is exp(-distance / 32). The triangle has sides 3, 4 and 12, so its distance
  // is 13 and the exponent is -13 / 32 = -0.40625. The second case lies about 0.0007 apart, under
  // the 0.001 threshold, and so counts as coincident.
  const Case cases[] = {
      {"same point", 5, 6, 7, 5, 6, 7, 1.0f},
      {"closer than 0.001", 0, 0, 0, 0.0005f, 0.0005f, 0, 1.0f},
      {"32 apart", 0, 0, 0, 0, 32, 0, static_cast<float>(std::exp(-1.0))},
      {"64 apart, negative coordinates", -5, -7, -24, -5, -7, 40, static_cast<float>(std::exp(-2.0))},
      {"3-4-12 triangle", 1, 2, 3, 4, 6, 15, static_cast<float>(std::exp(-0.40625))},
  };
  for (const Case& c : cases) {
    // Compared exactly: the expectation is computed in double and rounded to float once, and the
    // kernel has to land on the same float. The next line swaps the points, which must not change
    // a bit.
    EXPECT_EQ(RadialBasisKernel(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.expected) << c.name;
    EXPECT_EQ(RadialBasisKernel(c.x2, c.y2, c.z2, c.x1, c.y1, c.z1), c.expected) << c.name;
  }
  // Just beyond the coincidence threshold the kernel falls below 1.
  EXPECT_LT(RadialBasisKernel(0, 0, 0, 0.002f, 0, 0), 1.0f);
}

// ---------------------------------------------------------------------------
// Morph

TEST(RadialBasisMorph, FreshMorphIsEmptyAndMapsPointsOntoThemselves) {
  QV_RADIALBASIS morph;
  // With all matrices empty only the fixed part remains, the same 5 * 8 bytes that
  // DataSizeOfTenPoints adds to its matrix data.
  EXPECT_EQ(morph.GetDataSize(), 40);
  const Point p = Map(morph, 1.5f, -2.0f, 3.25f);
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, -2.0f);
  EXPECT_EQ(p.z, 3.25f);
}

TEST(RadialBasisMorph, SystemLayout) {
  // All three points have y = 0, so the y column and the y row of the system are zero and it is
  // singular. That is enough to check the layout; of the inverse only the size is tested.
  const QV_MATRIX points = MatrixOf(3, 3, {0, 0, 0, 32, 0, 0, 0, 0, 64});
  QV_RADIALBASIS morph;
  morph.BuildSystem(points);
  const QV_MATRIX& s = morph.System();
  ASSERT_EQ(s.Rows(), 7);
  ASSERT_EQ(s.Cols(), 7);
  const float e1 = static_cast<float>(std::exp(-1.0));
  const float e2 = static_cast<float>(std::exp(-2.0));
  // Three points give 3 + 4 = 7 rows. The upper left 3 x 3 block holds the kernel values, and to
  // its right stand x, y, z, 1 for each point. The rows below begin with the ones, followed by x,
  // y and z, so the order differs from that of the columns and the matrix is not symmetric.
  const std::vector<float> expected = {
      1,  e1, e2, 0,  0, 0,  1,  //
      e1, 1,  RadialBasisKernel(32, 0, 0, 0, 0, 64), 32, 0, 0, 1,  //
      e2, RadialBasisKernel(32, 0, 0, 0, 0, 64), 1, 0, 0, 64, 1,  //
      1,  1,  1,  0,  0, 0,  0,  //
      0,  32, 0,  0,  0, 0,  0,  //
      0,  0,  0,  0,  0, 0,  0,  //
      0,  0,  64, 0,  0, 0,  0,  //
  };
  EXPECT_EQ(std::vector<float>(s.Data(), s.Data() + 49), expected);
  EXPECT_EQ(morph.Inverse().Rows(), 7);
}

TEST(RadialBasisMorph, AffineTargetsNeedNoKernelWeights) {
  struct Case {
    const char* name;
    // Stored row by row: linear[3 * a + b] is the share of source coordinate b in target
    // coordinate a.
    float linear[9];  // target = linear * source + shift
    float shift[3];
  };
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}},
      {"translation", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {7.5f, -3, 12}},
      {"scaling and shear", {1.1f, 0.2f, 0, 0, 0.9f, 0, -0.1f, 0, 1}, {1, 2, 3}},
  };
  const QV_MATRIX source = RandomPoints(25, 17, 100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QV_MATRIX target(25, 3);
    for (int i = 0; i < 25; ++i) {
      for (int a = 0; a < 3; ++a) {
        double value = c.shift[a];
        // Summed in double and rounded to float once, which keeps the targets as close to truly
        // affine as floats allow.
        for (int b = 0; b < 3; ++b) value += c.linear[3 * a + b] * double(source(i, b));
        target(i, a) = static_cast<float>(value);
      }
    }
    QV_RADIALBASIS morph;
    morph.Fit(source, target);
    EXPECT_LT(MaxAbs(morph.Weights()), 1e-3f);
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        // MapPoint adds the affine part to the input point, so the fitted matrix holds the
        // displacement and the identity has to be subtracted. In the scaling case the diagonal
        // entry 1.1 becomes 0.1 and 0.9 becomes -0.1.
        const float expected = c.linear[3 * a + b] - (a == b ? 1.0f : 0.0f);
        EXPECT_NEAR(morph.Affine()(a, b), expected, 1e-4f) << a << "," << b;
      }
      EXPECT_NEAR(morph.Affine()(a, 3), c.shift[a], 2e-3f) << a;
    }
    // Away from the sources the affine map is reproduced as well.
    const Point p = Map(morph, 50, 120, -20);
    // The third term is subtracted because z is -20. For scaling and shear, x becomes 55 + 24 - 0
    // + 1 = 80. The point's y and z lie outside the 0 to 100 range of the sources, so this tests
    // extrapolation.
    EXPECT_NEAR(p.x, c.linear[0] * 50 + c.linear[1] * 120 - c.linear[2] * 20 + c.shift[0], 0.01f);
    EXPECT_NEAR(p.y, c.linear[3] * 50 + c.linear[4] * 120 - c.linear[5] * 20 + c.shift[1], 0.01f);
    EXPECT_NEAR(p.z, c.linear[6] * 50 + c.linear[7] * 120 - c.linear[8] * 20 + c.shift[2], 0.01f);
  }
}

TEST(RadialBasisMorph, SourcesMapOntoTheirTargets) {
  const QV_MATRIX source = RandomPoints(40, 23, 100.0f);
  QV_MATRIX target = RandomPoints(40, 24, 10.0f);
  // Each target is its source moved by up to 10 per axis, 40 * 3 = 120 values. Such random offsets
  // are not affine, so the kernel weights have to carry part of the map.
  for (int e = 0; e < 120; ++e) target.Data()[e] += source.Data()[e];
  QV_RADIALBASIS morph;
  morph.Fit(source, target);
  for (int i = 0; i < 40; ++i) {
    const Point p = Map(morph, source(i, 0), source(i, 1), source(i, 2));
    EXPECT_NEAR(p.x, target(i, 0), 1e-3f) << i;
    EXPECT_NEAR(p.y, target(i, 1), 1e-3f) << i;
    EXPECT_NEAR(p.z, target(i, 2), 1e-3f) << i;
  }
}

// MapPoint gives the bits of its defining sum taken one centre after the
// other with RadialBasisKernel (each step in double, rounded to float),
// over more centres than it works on at once and a count that no lane
// width divides, at points on a centre, near one and far from all.
TEST(RadialBasisMorph, MapPointIsTheKernelSumBitForBit) {
  const int n = 70;
  const QV_MATRIX source = RandomPoints(n, 41, 100.0f);
  const QV_MATRIX target = RandomPoints(n, 42, 100.0f);
  QV_RADIALBASIS morph;
  morph.Fit(source, target);
  const QV_MATRIX& c = morph.Centres();
  const QV_MATRIX& w = morph.Weights();
  const QV_MATRIX& a = morph.Affine();
  // The first and last centres check both ends of the loop over centres. The third point is 0.0004
  // from centre 5, inside the coincidence threshold, where the kernel is exactly 1.
  const float points[][3] = {{source(0, 0), source(0, 1), source(0, 2)},
                             {source(69, 0), source(69, 1), source(69, 2)},
                             {source(5, 0) + 0.0004f, source(5, 1), source(5, 2)},
                             {50.0f, 50.0f, 50.0f},
                             {-300.0f, 2000.0f, 7.5f},
                             {0.0f, 0.0f, 0.0f}};
  for (const auto& q : points) {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < n; ++j) {
      const float k = RadialBasisKernel(q[0], q[1], q[2], c(j, 0), c(j, 1), c(j, 2));
      for (int e = 0; e < 3; ++e) {
        // Rounding after each centre makes the result depend on the order of the centres, since
        // float addition is not associative. Adding in groups or keeping a double total would give
        // other bits.
        sum[e] = static_cast<float>(static_cast<double>(sum[e]) + static_cast<double>(w(j, e)) * k);
      }
    }
    float want[3];
    for (int e = 0; e < 3; ++e) {
      float affine = 0.0f;
      // The trailing 1 multiplies column 3 of the affine matrix, which holds the shift.
      const float p4[4] = {q[0], q[1], q[2], 1.0f};
      for (int col = 0; col < 4; ++col) {
        affine = static_cast<float>(static_cast<double>(affine) + static_cast<double>(a(e, col)) * p4[col]);
      }
      // The order matters for the last bit: affine part plus kernel sum first, rounded, and the
      // input point only afterwards.
      const float shifted = static_cast<float>(static_cast<double>(affine) + sum[e]);
      want[e] = static_cast<float>(static_cast<double>(shifted) + q[e]);
    }
    const Point got = Map(morph, q[0], q[1], q[2]);
    EXPECT_EQ(got.x, want[0]) << q[0] << " " << q[1] << " " << q[2];
    EXPECT_EQ(got.y, want[1]) << q[0] << " " << q[1] << " " << q[2];
    EXPECT_EQ(got.z, want[2]) << q[0] << " " << q[1] << " " << q[2];
  }
}

TEST(RadialBasisMorph, StepsOneByOneEqualFit) {
  const QV_MATRIX source = RandomPoints(12, 5, 50.0f);
  const QV_MATRIX target = RandomPoints(12, 6, 50.0f);
  QV_RADIALBASIS fitted, stepped;
  fitted.Fit(source, target);
  // Fit must equal these three calls in this order, down to the last bit. SolveCoefficients comes
  // last because it needs the system that BuildSystem prepared.
  stepped.BuildSystem(source);
  stepped.SetSourcePoints(source);
  stepped.SolveCoefficients(target);
  const Point a = Map(fitted, 10, 20, 30), b = Map(stepped, 10, 20, 30);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

TEST(RadialBasisMorph, CopiesMapLikeTheOriginal) {
  const QV_MATRIX source = RandomPoints(12, 7, 50.0f);
  const QV_MATRIX target = RandomPoints(12, 8, 50.0f);
  // On the heap so that it can be destroyed before the copy is used; a copy that shared its
  // matrices would then be reading freed memory.
  auto* original = new QV_RADIALBASIS;
  original->Fit(source, target);
  const Point expected = Map(*original, 3, 4, 5);
  QV_RADIALBASIS copy(*original);
  delete original;
  const Point p = Map(copy, 3, 4, 5);
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_EQ(p.z, expected.z);
}

TEST(RadialBasisMorph, DataSizeOfTenPoints) {
  QV_RADIALBASIS morph;
  morph.Fit(RandomPoints(10, 1, 20.0f), RandomPoints(10, 2, 20.0f));
  // In order: centres, system, inverse, weights and affine matrix, with 14 = 10 points + 4 affine
  // rows. That makes 464 floats or 1856 bytes, plus 40 fixed bytes, 1896 in all.
  EXPECT_EQ(morph.GetDataSize(), (10 * 3 + 14 * 14 + 14 * 14 + 10 * 3 + 3 * 4) * 4 + 5 * 8);
}

TEST(RadialBasisMorph, CheckpointsOfFitAndItsSteps) {
  ProgressCallback.store(&CountTicks);
  const QV_MATRIX source = RandomPoints(6, 3, 20.0f);
  QV_RADIALBASIS morph;
  struct Step {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*run)(QV_RADIALBASIS&, const QV_MATRIX&);
    int ticks;
  };
  // The steps share one morph and run in this order, so SolveCoefficients finds a system already
  // built. Fit's 5 ticks are one more than those of its steps together, 2 + 0 + 2.
  const Step steps[] = {
      {"Fit", [](QV_RADIALBASIS& m, const QV_MATRIX& p) { m.Fit(p, p); }, 5},
      {"BuildSystem", [](QV_RADIALBASIS& m, const QV_MATRIX& p) { m.BuildSystem(p); }, 2},
      {"SetSourcePoints", [](QV_RADIALBASIS& m, const QV_MATRIX& p) { m.SetSourcePoints(p); }, 0},
      {"SolveCoefficients", [](QV_RADIALBASIS& m, const QV_MATRIX& p) { m.SolveCoefficients(p); },
       2},
  };
  for (const Step& step : steps) {
    g_ticks = 0;
    step.run(morph, source);
    EXPECT_EQ(g_ticks, step.ticks) << step.name;
  }
}

TEST(RadialBasisMorph, InterruptBeforeFitLeavesTheMorphUntouched) {
  // The request is pending before Fit starts, so the fit has to stop before it stores anything.
  // The data size at the end is therefore still the 40 bytes of a fresh morph.
  RequestInterrupt();
  QV_RADIALBASIS morph;
  const QV_MATRIX points = RandomPoints(6, 4, 20.0f);
  try {
    morph.Fit(points, points);
    FAIL() << "Fit returned";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_INTERRUPTED);
  }
  EXPECT_EQ(InternalErrorCode, 49);
  EXPECT_EQ(morph.GetDataSize(), 40);
}

}  // namespace
