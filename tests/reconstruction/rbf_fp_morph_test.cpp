// The radial-basis point morph: identity, translation, interpolation at the
// centres for image and head points, the morph interface, and refusals.
#include "reconstruction/rbf_fp_morph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "arraylib/mw_operators.h"
#include "arraylib/mw_shape_builtins.h"
#include "recon_checks.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using qvzep_test::Row;
using recon_test::RaisesMismatch;

// Fits the radial-basis morph to small point sets and checks where it sends points. A fit needs
// its calls in order: the centres, then the kernel for the sites, then the targets, and only then
// can points be evaluated; Fitted wraps that sequence. The parameterised tests run once with image
// points of three columns and once with head points of four, the last column being the homogeneous
// one. The remaining tests drive the same object through the QV_MORPH interface and try calls that
// it must refuse.
const _mwArray& ImageCentres() {
  static const _mwArray c =
      Mat({{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {10, 10, 1}, {5, 3, 1}, {2, 8, 1}});
  return c;
}

const _mwArray& HeadCentres() {
  static const _mwArray c = Mat({{0, 0, 0, 1},
                                 {10, 0, 0, 1},
                                 {0, 10, 0, 1},
                                 {0, 0, 10, 1},
                                 {10, 10, 10, 1},
                                 {3, 7, 2, 1},
                                 {6, 2, 8, 1}});
  return c;
}

// Centres moved by a different amount each, homogeneous column kept.
_mwArray Scattered(const _mwArray& C) {
  _mwArray T = C;
  for (int i = 0; i < C.rows; ++i) {
    // The bound stops before the last column, so the homogeneous 1 is not disturbed.
    for (int j = 0; j + 1 < C.cols; ++j) {
      // The offset is at most 1.5 and varies with both row and column, so no common shift can
      // explain the targets. It is computed rather than random, which makes each run the same.
      T.SetFloatElement(i, j, C.ElementAt(i, j) + std::sin(1.3f * i + 0.7f * j) * 1.5f);
    }
  }
  return T;
}

// The centres serve as the sites too, which gives one equation per centre. T is handed back so
// that a caller can pass a temporary and still compare against it later.
_mwArray Fitted(QV3D_RBFFPMorph& morph, const _mwArray& C, const _mwArray& T) {
  morph.SetCentres(C);
  morph.BuildKernel(C);
  morph.SolveTargets(T);
  return T;
}

::testing::AssertionResult AllNear(const _mwArray& a, const _mwArray& b, float tol) {
  if (a.rows != b.rows || a.cols != b.cols) return ::testing::AssertionFailure() << "shape";
  for (int k = 0; k < a.Numel(); ++k) {
    // Written as a negated <= so that a NaN counts as a failure; a plain > would let it through.
    if (!(std::fabs(a.ElementAt(k) - b.ElementAt(k)) <= tol)) {
      return ::testing::AssertionFailure() << "element " << k << ": " << a.ElementAt(k) << " vs "
                                           << b.ElementAt(k);
    }
  }
  return ::testing::AssertionSuccess();
}

struct WidthCase {
  const char* what;
  // A reference is enough here because the centres are function-level statics that outlive each
  // case. The probes are built on the spot and so are held by value.
  const _mwArray& centres;
  _mwArray probes;  // points away from the centres
};

class MorphByWidth : public ::testing::TestWithParam<int> {
 protected:
  WidthCase Case() const {
    // The last image probe has a weight of 2 on purpose, to show what Evaluate does with a weight
    // other than 1.
    if (GetParam() == 3) return {"image", ImageCentres(), Mat({{3, 4, 1}, {-5, 12, 1}, {7, 7, 2}})};
    return {"head", HeadCentres(), Mat({{3, 4, 5, 1}, {-5, 12, 1, 1}, {7, 7, 7, 1}})};
  }
};

TEST_P(MorphByWidth, TargetsAtTheCentresGiveTheIdentity) {
  const WidthCase c = Case();
  QV3D_RBFFPMorph morph;
  Fitted(morph, c.centres, c.centres);
  // Exact zeros mean that the coefficients describe the displacement from the input, not the
  // target position itself; with no displacement there is nothing to solve for.
  for (int k = 0; k < morph.coefficients.Numel(); ++k) EXPECT_EQ(morph.coefficients.ElementAt(k), 0.0f);
  _mwArray out;
  morph.Evaluate(c.probes, out);
  _mwArray expected = c.probes;
  // Evaluate writes 1 into the last column and does not divide by the incoming weight: (7, 7, 2)
  // comes back as (7, 7, 1).
  for (int i = 0; i < expected.rows; ++i) expected.SetFloatElement(i, expected.cols - 1, 1.0f);
  EXPECT_TRUE(AllNear(out, expected, 0.0f)) << c.what;
}

TEST_P(MorphByWidth, ACommonShiftMovesEveryPoint) {
  const WidthCase c = Case();
  const int d = c.centres.cols;
  _mwArray shift(1, d);
  // Gives (2, 0.5, 0) for image points and (2, 0.5, -1, 0) for head points. The last entry stays 0
  // so that the shifted targets keep their homogeneous 1.
  for (int j = 0; j + 1 < d; ++j) shift.SetFloatElement(j, 2.0f - 1.5f * j);
  QV3D_RBFFPMorph morph;
  Fitted(morph, c.centres, c.centres + repmat(shift, _mwArray(c.centres.rows), _mwArray(1)));
  _mwArray probes = c.probes;
  for (int i = 0; i < probes.rows; ++i) probes.SetFloatElement(i, d - 1, 1.0f);
  _mwArray out;
  morph.Evaluate(probes, out);
  EXPECT_TRUE(AllNear(out, probes + repmat(shift, _mwArray(probes.rows), _mwArray(1)), 2e-3f))
      << c.what;
}

TEST_P(MorphByWidth, InterpolatesAtTheCentres) {
  const WidthCase c = Case();
  QV3D_RBFFPMorph morph;
  const _mwArray T = Fitted(morph, c.centres, Scattered(c.centres));
  _mwArray out;
  morph.Evaluate(c.centres, out);
  // The tolerance leaves room for the rounding of a single-precision solve.
  EXPECT_TRUE(AllNear(out, T, 5e-3f)) << c.what;
  // Equal weights on the equations change nothing.
  QV3D_RBFFPMorph weighted;
  // One weight per centre, all 2. Scaling every equation by the same factor leaves the solution as
  // it was, so both morphs must agree, and they are compared at the probes, away from the centres.
  _mwArray w = ones(_mwArray(1), _mwArray(c.centres.rows)) * 2.0f;
  weighted.SetCentresWeighted(c.centres, w);
  weighted.BuildKernel(c.centres);
  weighted.SolveTargets(T);
  _mwArray outWeighted;
  weighted.Evaluate(c.probes, outWeighted);
  morph.Evaluate(c.probes, out);
  EXPECT_TRUE(AllNear(outWeighted, out, 5e-3f)) << c.what;
}

// The parameter is the column count: 3 selects the image points, 4 the head points.
INSTANTIATE_TEST_SUITE_P(ImageAndHeadPoints, MorphByWidth, ::testing::Values(3, 4));

TEST(RadialBasisMorph, DrivenThroughTheMorphInterface) {
  // The interface takes plain x, y, z without a homogeneous column, so only the first three
  // columns of the first six head centres are copied.
  QV_MATRIX source(6, 3), target(6, 3);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) {
      source(i, j) = HeadCentres().ElementAt(i, j);
      target(i, j) = source(i, j) + std::cos(0.9f * i + j);
    }
  }
  QV3D_RBFFPMorph stepped;
  // Building without source points must raise, and the same object is then used for a normal fit,
  // so the refusal must not leave it unusable.
  EXPECT_TRUE(RaisesMismatch([&] { stepped.BuildSystem(source); }));
  stepped.SetSourcePoints(source);
  stepped.BuildSystem(source);
  stepped.SolveCoefficients(target);
  QV3D_RBFFPMorph fitted;
  fitted.Fit(source, target);
  for (int i = 0; i < 6; ++i) {
    // Fit has to give the same mapping as the three separate calls, so both objects are checked
    // against the same targets through the base class.
    for (QV_MORPH* morph : {static_cast<QV_MORPH*>(&stepped), static_cast<QV_MORPH*>(&fitted)}) {
      float x, y, z;
      morph->MapPoint(source(i, 0), source(i, 1), source(i, 2), &x, &y, &z);
      EXPECT_NEAR(x, target(i, 0), 5e-3f) << i;
      EXPECT_NEAR(y, target(i, 1), 5e-3f) << i;
      EXPECT_NEAR(z, target(i, 2), 5e-3f) << i;
    }
  }
  EXPECT_EQ(fitted.GetDataSize(), 0);
}

TEST(RadialBasisMorph, Refusals) {
  const _mwArray C = ImageCentres();
  const _mwArray two = Mat({{0, 0}, {1, 0}, {0, 1}});
  const _mwArray five = Mat({{0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}});
  struct Refusal {
    const char* what;
    std::function<void(QV3D_RBFFPMorph&)> call;
  };
  // Each entry makes the valid calls it needs and then one that breaks a rule. The check covers
  // the whole lambda, so it passes whichever of its calls raises.
  const Refusal refusals[] = {
      {"kernel without centres", [&](QV3D_RBFFPMorph& m) { m.BuildKernel(C); }},
      {"centres of 2 columns", [&](QV3D_RBFFPMorph& m) { m.SetCentres(two); m.BuildKernel(two); }},
      {"centres of 5 columns", [&](QV3D_RBFFPMorph& m) { m.SetCentres(five); m.BuildKernel(five); }},
      {"sites of another width",
       [&](QV3D_RBFFPMorph& m) { m.SetCentres(C); m.BuildKernel(HeadCentres()); }},
      {"more sites than centres",
       [&](QV3D_RBFFPMorph& m) {
         // Takes centres 1 to 4, both ends included, and then offers all six points as sites.
         m.SetCentres(C.Extract(colon(_mwArray(1), _mwArray(4)), colon()));
         m.BuildKernel(C);
       }},
      {"weights not one per centre",
       [&](QV3D_RBFFPMorph& m) { m.SetCentresWeighted(C, Row({1, 1, 1, 1, 1})); }},
      {"solve without sites", [&](QV3D_RBFFPMorph& m) { m.SetCentres(C); m.SolveTargets(C); }},
      {"targets of another width",
       [&](QV3D_RBFFPMorph& m) { m.SetCentres(C); m.BuildKernel(C); m.SolveTargets(HeadCentres()); }},
      {"targets not one per centre",
       [&](QV3D_RBFFPMorph& m) {
         m.SetCentres(C);
         m.BuildKernel(C);
         m.SolveTargets(C.Extract(colon(_mwArray(1), _mwArray(5)), colon()));
       }},
      {"evaluate after new centres",
       [&](QV3D_RBFFPMorph& m) {
         Fitted(m, C, C);
         // Setting centres discards the earlier solution even when they are the same ones, so the
         // kernel and the targets have to be done again before Evaluate.
         m.SetCentres(C);
         _mwArray out;
         m.Evaluate(C, out);
       }},
      {"evaluate points of another width",
       [&](QV3D_RBFFPMorph& m) {
         Fitted(m, C, C);
         _mwArray out;
         m.Evaluate(Mat({{1, 2}}), out);
       }},
  };
  for (const Refusal& r : refusals) {
    // A new morph for each entry, so that centres or a solution left by one case cannot change the
    // result of the next.
    QV3D_RBFFPMorph morph;
    EXPECT_TRUE(RaisesMismatch([&] { r.call(morph); })) << r.what;
  }
}

}  // namespace
