// The contour fit of one view's points onto its curves.
#include <gtest/gtest.h>

#include "recon_checks.h"
#include "recon_tables.h"
#include "reconstruction/fp_curve_set.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::Names;
using recon_test::RaisesMismatch;
using recon_test::Tag;

ZEPStringArrayList Lists(std::initializer_list<std::initializer_list<const char*>> lists) {
  ZEPStringArrayList out;
  for (const auto& list : lists) out.Append(Names(list));
  return out;
}

ZEPStringArrayList NoAnchors() {
  ZEPStringArrayList anchors;
  anchors.Resize(2);
  return anchors;
}

// A straight "FCT1" of 101 samples from (0, 0) to (100, 0): sample k has
// t = k / 100.
TEST(ContourFitJaw, ChainPointsSpreadTowardTheEndsOfTheCurve) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("FCT1"), Mat({{0, 0}, {100, 0}}), Names({"EAR1", "EAL1"}));
  ASSERT_EQ(set.curves.CellAt(0).rows, 100);  // ceil(100 / 1) samples over 0 .. 100
  const _mwArray projected = Mat({{0, 3}, {25, 3}, {50, 3}, {75, 3}, {100, 3}});
  const _mwArray fitted = set.FitViewContour(
      projected, Names({"EAR1", "JW5", "FB", "JW12", "EAL1"}),
      Lists({{"FCT1"}, {"FCT1"}, {"FCT1"}, {"FCT1"}, {"FCT1"}}), NoAnchors());
  // s = 0.25, 0.5, 0.75, 1 become t = 0.2031, 0.5, 0.7969, 1.
  const float spacing = 100.0f / 99.0f;
  EXPECT_NEAR(fitted.ElementAt(0, 0), 0.0f, 1e-4);
  EXPECT_NEAR(fitted.ElementAt(1, 0), 20 * spacing, 1e-3);
  EXPECT_NEAR(fitted.ElementAt(2, 0), 50 * spacing, 1e-3);
  EXPECT_NEAR(fitted.ElementAt(3, 0), 79 * spacing, 1e-3);
  EXPECT_NEAR(fitted.ElementAt(4, 0), 100.0f, 1e-3);
  EXPECT_NEAR(fitted.ElementAt(2, 1), 0.0f, 1e-4);
}

// A template whose jaw-middle point lies further down the jaw than "JW6"
// (the chain names it before "JW6"): the proportions follow the points'
// order along the curve, so "JW6" keeps its place between "JW5" and
// "RJMI" instead of landing beyond "RJMI".
TEST(ContourFitJaw, ChainFollowsThePointsOrderAlongTheCurve) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("FCT1"), Mat({{0, 0}, {100, 0}}), Names({"EAR1", "EAL1"}));
  const _mwArray projected = Mat({{0, 3}, {20, 3}, {60, 3}, {40, 3}, {100, 3}});
  const _mwArray fitted = set.FitViewContour(
      projected, Names({"EAR1", "JW5", "RJMI", "JW6", "EAL1"}),
      Lists({{"FCT1"}, {"FCT1"}, {"FCT1"}, {"FCT1"}, {"FCT1"}}), NoAnchors());
  // In curve order the spacings are 20, 20, 20, 40: s = 0.2, 0.4, 0.6
  // become t = 0.1516, 0.3741, 0.6259.
  const float spacing = 100.0f / 99.0f;
  EXPECT_NEAR(fitted.ElementAt(1, 0), 15 * spacing, 1e-3);  // JW5
  EXPECT_NEAR(fitted.ElementAt(3, 0), 37 * spacing, 1e-3);  // JW6
  EXPECT_NEAR(fitted.ElementAt(2, 0), 62 * spacing, 1e-3);  // RJMI
  EXPECT_NEAR(fitted.ElementAt(4, 0), 100.0f, 1e-3);
}

TEST(ContourFitJaw, ChainWithCoincidentProjectionsStaysSnapped) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("FCT1"), Mat({{0, 0}, {100, 0}}), Names({"EAR1", "EAL1"}));
  const _mwArray fitted =
      set.FitViewContour(Mat({{30, 3}, {30, 3}}), Names({"EAR1", "EAL1"}),
                         Lists({{"FCT1"}, {"FCT1"}}), NoAnchors());
  EXPECT_NEAR(fitted.ElementAt(1, 0), fitted.ElementAt(0, 0), 1e-5);
  EXPECT_NEAR(fitted.ElementAt(1, 0), 30.0f, 1.0f);
}

TEST(ContourFitEnds, S1AndAdamTakeTheEndsOfTheProfileCurves) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("SCT0"), Mat({{0, 0}, {0, 50}}), Names({"S1", "FT"}));
  set.AddCurve(Tag("SCT4"), Mat({{10, 0}, {10, 50}}), Names({"ADAM"}));
  ZEPStringArrayList anchors = Lists({{"FT", "S1"}, {"SCT0", "SCT0"}});
  const _mwArray fitted = set.FitViewContour(Mat({{2, 20}, {3, 25}, {9, 10}}), Names({"FT", "S1", "ADAM"}),
                                             Lists({{"SCT0"}, {"SCT0"}, {"SCT4"}}), anchors);
  EXPECT_NEAR(fitted.ElementAt(0, 1), 20.0f, 0.6f);  // the anchor's nearest sample
  EXPECT_NEAR(fitted.ElementAt(1, 1), 0.0f, 1e-5);   // first sample of SCT0
  EXPECT_NEAR(fitted.ElementAt(2, 1), 50.0f, 1e-4);  // last sample of SCT4
  EXPECT_NEAR(fitted.ElementAt(2, 0), 10.0f, 1e-4);
}

TEST(ContourFitJunctions, PointGoesWhereItsCurvesMeetOrRaises) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("SCT0"), Mat({{0, 0}, {40, 0}}), Names({"S2"}));
  set.AddCurve(Tag("SCT1"), Mat({{20, -20}, {20, 20}}), Names({"S2"}));
  set.AddCurve(Tag("SCT2"), Mat({{0, 20}, {40, 20}}), Names({"S3"}));
  set.AddCurve(Tag("SCT3"), Mat({{0, 60}, {40, 60}}), Names({"S4"}));
  const _mwArray fitted =
      set.FitViewContour(Mat({{25, 4}, {22, 18}, {10, 8}}), Names({"S2", "S3", "S4"}),
                         Lists({{"SCT0", "SCT1"}, {"SCT2", "SCT1"}, {"SCT0"}}), NoAnchors());
  EXPECT_NEAR(fitted.ElementAt(0, 0), 20.0f, 2.05f);  // within two steps of SCT1
  EXPECT_NEAR(fitted.ElementAt(0, 1), 0.0f, 1e-4);
  EXPECT_NEAR(fitted.ElementAt(1, 0), 20.0f, 2.05f);
  EXPECT_NEAR(fitted.ElementAt(1, 1), 20.0f, 1e-4);
  EXPECT_NEAR(fitted.ElementAt(2, 1), 0.0f, 1e-4);  // warped, then snapped onto its curve
  // A single fixed point gives the warp no extent.
  EXPECT_TRUE(RaisesMismatch([&] {
    set.FitViewContour(Mat({{25, 4}}), Names({"S2"}), Lists({{"SCT0", "SCT1"}}), NoAnchors());
  }));
  // Curves that never come within two sample steps of each other.
  EXPECT_TRUE(RaisesMismatch([&] {
    set.FitViewContour(Mat({{25, 4}}), Names({"S2"}), Lists({{"SCT0", "SCT3"}}), NoAnchors());
  }));
  // A curve the set lacks, and counts that disagree.
  EXPECT_TRUE(RaisesMismatch([&] {
    set.FitViewContour(Mat({{25, 4}}), Names({"S2"}), Lists({{"QQQQ"}}), NoAnchors());
  }));
  EXPECT_TRUE(RaisesMismatch([&] {
    set.FitViewContour(Mat({{25, 4}, {1, 1}}), Names({"S2"}), Lists({{"SCT0"}}), NoAnchors());
  }));
}

// A point that lies where two curves meet but is named loose does not pin
// the warp: "EAR1" projected 40 below the meeting of "FCTR" and "FCT1"
// drags "FR41" up the outline when it is a junction, and leaves it where
// its projection lies when it is loose. "S2", "S3" and "S4" are junctions
// that stay where they are.
TEST(ContourFitJunctions, LoosePointsDoNotPinTheWarp) {
  QV3D_FPCurveSet set;
  set.AddCurve(Tag("FCTR"), Mat({{0, 0}, {0, 60}}), Names({"FR41", "EAR1"}));
  set.AddCurve(Tag("FCT1"), Mat({{0, 60}, {60, 60}}), Names({"EAR1"}));
  set.AddCurve(Tag("SCT0"), Mat({{100, 0}, {140, 0}}), Names({"S2"}));
  set.AddCurve(Tag("SCT1"), Mat({{120, -20}, {120, 120}}), Names({"S2", "S3"}));
  set.AddCurve(Tag("SCT2"), Mat({{100, 100}, {140, 100}}), Names({"S3"}));
  set.AddCurve(Tag("SCT3"), Mat({{200, -20}, {200, 120}}), Names({"S4"}));
  set.AddCurve(Tag("SCT4"), Mat({{180, 50}, {220, 50}}), Names({"S4"}));
  const _mwArray projected = Mat({{0, 100}, {0, 40}, {120, 0}, {120, 100}, {200, 50}});
  const ZEPStringArray names = Names({"EAR1", "FR41", "S2", "S3", "S4"});
  const ZEPStringArrayList curves =
      Lists({{"FCTR", "FCT1"}, {"FCTR"}, {"SCT0", "SCT1"}, {"SCT2", "SCT1"}, {"SCT3", "SCT4"}});
  const struct {
    ZEPStringArray loose;
    bool frFollowsEar;
  } cases[] = {{ZEPStringArray(), true}, {Names({"EAR1"}), false}};
  for (const auto& c : cases) {
    const _mwArray fitted = set.FitViewContour(projected, names, curves, NoAnchors(), c.loose);
    EXPECT_NEAR(fitted.ElementAt(0, 1), 60.0f, 1e-3) << c.frFollowsEar;  // on "FCTR" either way
    EXPECT_NEAR(fitted.ElementAt(1, 0), 0.0f, 1e-4);
    if (c.frFollowsEar) {
      EXPECT_LT(fitted.ElementAt(1, 1), 30.0f);
    } else {
      EXPECT_NEAR(fitted.ElementAt(1, 1), 40.0f, 1.0f);
    }
    EXPECT_NEAR(fitted.ElementAt(4, 1), 50.0f, 0.6f);  // a sample of "SCT3" where it meets "SCT4"
  }
}

}  // namespace
