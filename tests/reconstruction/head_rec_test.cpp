// The head reconstruction object: construction, the preparatory steps, the
// finishing touches, the initial cameras and the ear shift.
#include "reconstruction/head_rec.h"

#include "arraylib/mw_operators.h"

#include <gtest/gtest.h>

#include "recon_checks.h"
#include "recon_tables.h"
#include "reconstruction/head_rec_sos.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::FillTable;
using recon_test::Names;
using recon_test::NameAt;
using recon_test::RaisesMismatch;
using recon_test::Tag;

// Runs single steps of the head reconstruction on small hand-made tables. The steps work on shared
// members of QV3D_HeadRecSoS, namely the template, the views, the cameras and the output points,
// so each test first fills what its step reads. Rows count from 1 in the index lists and in
// FillTable but from 0 in ElementAt and SetFloatElement, so collection row 26 is read as 25. Where
// a step refuses its input, the tests also check that the earlier data is still in place.
TEST(HeadRecConstruction, StartsWithTheDefaultFlagsAndCameras) {
  QV3D_HeadRecSoS rec;
  EXPECT_EQ(rec.flags, 0x2249u);
  for (const QV3D_SoCam& camera : rec.cameras) {
    // This matrix drops the depth and keeps the weight: (2, 3, 9, 1) projects to (2, 3, 1).
    EXPECT_TRUE(recon_test::Near(camera, 3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  }
}

TEST(HeadRecCurves, TemplateCurveIndexLeavesOutMaskOutlines) {
  QV3D_HeadRecSoS rec;
  FillTable(rec.templatePoints, 10, 4, {{"FT", 1, {0, 0, 0, 1}}, {"S1", 2, {1, 0, 0, 1}}, {"S2", 3, {2, 0, 0, 1}}});
  // FT and S1 lie on both curves, so a single entry for FT further down can only mean that CMSK
  // was passed over.
  rec.templateCurves.AddCurve(Tag("CMSK"), Mat({{0, 0, 0}, {1, 0, 0}}), Names({"FT", "S1"}));
  rec.templateCurves.AddCurve(Tag("SCT0"), Mat({{0, 0, 0}, {1, 1, 0}}), Names({"S1", "FT"}));
  rec.IndexTemplateCurves();
  ASSERT_EQ(rec.templatePoints.pointCurves.count, 3);
  ASSERT_EQ(rec.templatePoints.pointCurves.At(0).count, 1);
  EXPECT_EQ(NameAt(rec.templatePoints.pointCurves.At(0), 0), "SCT0");
  // S2 is on no curve but still has an entry, an empty one, so the curve lists stay parallel to
  // the point names.
  EXPECT_EQ(rec.templatePoints.pointCurves.At(2).count, 0);
}

// Six or five named points of the view's list: the count check comes
// before the points without curves are dropped.
TEST(HeadRecFilter, NeedsSixNamedPointsAndKeepsThoseOnCurves) {
  for (const int count : {6, 5}) {
    QV3D_HeadRecSoS rec;
    rec.templateCurves.AddCurve(Tag("SCT0"), Mat({{0, 0, 0}, {1, 1, 0}}), Names({"FT", "S1", "S2"}));
    QV3D_HeadImage& view = rec.views[1];
    view.viewPointNames.Copy(Names({"FT", "S1", "S2", "S3", "S4", "S5"}));
    view.curveSet.AddCurve(Tag("SCT0"), Mat({{0, 0}, {5, 5}}), Names({"FT", "S1", "S2"}));
    // The template has no curve QQQQ, so S3, which lies on that curve alone, is dropped along with
    // S4 and S5, which lie on none.
    view.curveSet.AddCurve(Tag("QQQQ"), Mat({{0, 0}, {5, 0}}), Names({"S3"}));
    const char* all[] = {"FT", "S1", "S2", "S3", "S4", "S5"};
    view.points.Reset(MakeTag("FUND"), 20, 3);
    for (int i = 0; i < count; ++i) {
      AppendToRow(view.points.pointIndices, static_cast<float>(i + 1));
      view.points.pointNames.Append(Tag(all[i]));
    }
    // This extra point makes the table hold six points even when count is 5. The refusal in that
    // case shows that only points on the view's list count towards the six.
    AppendToRow(view.points.pointIndices, 9);  // not in the view's list
    view.points.pointNames.Append(Tag("N5"));
    if (count == 5) {
      EXPECT_TRUE(RaisesMismatch([&] { rec.FilterViewPoints(view); }));
      // All six names are still there, so the count is checked before anything is removed.
      EXPECT_EQ(view.points.pointNames.count, 6);
      continue;
    }
    rec.FilterViewPoints(view);
    ASSERT_EQ(view.points.pointNames.count, 3);
    EXPECT_TRUE(recon_test::Near(view.points.pointIndices, 1, 3, {1, 2, 3}));
    EXPECT_EQ(NameAt(view.points.pointCurves.At(2), 0), "SCT0");
  }
}

TEST(HeadRecFinish, NeckSymmetryAndDepth) {
  QV3D_HeadRecSoS rec;
  uint32_t ner1 = 0, eyr3 = 0, eyl3 = 0, s1 = 0;
  QVSG_FPCOORDS fund;
  fund.setCollection(MakeTag("FUND"));
  fund.getPointIndex(recon_test::Id("NER1"), &ner1);
  fund.getPointIndex(recon_test::Id("EYR3"), &eyr3);
  fund.getPointIndex(recon_test::Id("EYL3"), &eyl3);
  fund.getPointIndex(recon_test::Id("S1"), &s1);
  const int rows = fund.getNumPoints();
  // getPointIndex gives positions from 0 while the table takes rows from 1, hence the + 1 here and
  // its absence in the ElementAt calls below.
  FillTable(rec.outputPoints, rows, 4,
            {{"NER1", static_cast<int>(ner1) + 1, {10, 1, 1, 1}},
             {"EYR3", static_cast<int>(eyr3) + 1, {3, 2, 4, 1}},
             {"EYL3", static_cast<int>(eyl3) + 1, {-1, 4, 6, 1}},
             {"S1", static_cast<int>(s1) + 1, {0.5f, 9, 9, 1}}});
  rec.NarrowNeck(7.0f);
  EXPECT_NEAR(rec.outputPoints.ElementAt(static_cast<int>(ner1), 0), 9.3f, 1e-5);
  // Puts x back to 10 so that the second call does not start from 9.3. From 10, an argument of 7
  // takes off 0.7 and an argument of 4 takes off 0.4.
  rec.outputPoints.SetFloatElement(static_cast<int>(ner1), 0, 10.0f);
  rec.NarrowNeck(4.0f);
  EXPECT_NEAR(rec.outputPoints.ElementAt(static_cast<int>(ner1), 0), 9.6f, 1e-5);
  // The eye pair ends up mirrored about x = 0: half the distance between 3 and -1 gives 2 and -2,
  // y becomes the mean of 2 and 4, and z the mean of 4 and 6. S1 is a midline point, so its x goes
  // from 0.5 to 0.
  rec.Symmetrise();
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyr3), 0), 2.0f);
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyl3), 0), -2.0f);
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyl3), 1), 3.0f);
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyr3), 2), 5.0f);
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(s1), 0), 0.0f);

  // The depth step keeps the points at the depth of the first row.
  rec.AdjustDepth(Mat({{0, 0, 5, 1}, {0, 10, 5, 1}}), 8.0f, false);
  // Both eye points have z = 5 since Symmetrise ran, the same depth as the first row passed in, so
  // they must not move. This check therefore depends on the order of the two steps.
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyr3), 0), 2.0f);
  EXPECT_FLOAT_EQ(rec.outputPoints.ElementAt(static_cast<int>(eyl3), 1), 3.0f);
  EXPECT_NE(rec.outputPoints.ElementAt(static_cast<int>(s1), 1), 0.0f);
}

TEST(HeadRecFinish, DepthStepSkipsPointsAllAtOneDepth) {
  QV3D_HeadRecSoS rec;
  FillTable(rec.outputPoints, 5, 4, {{"FT", 1, {1, 2, 3, 1}}, {"FB", 2, {4, 5, 3, 1}}});
  rec.AdjustDepth(Mat({{4, 5, 3, 1}, {1, 2, 3, 1}}), 8.0f, true);
  // Both points have z = 3, so the whole table must come back as it was, including the three rows
  // that were never filled.
  EXPECT_TRUE(recon_test::Near(rec.outputPoints, 5, 4,
                               {1, 2, 3, 1, 4, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

class InitialCamerasTest : public ::testing::Test {
 protected:
  // The template and the views, at the reference rows FT 1, FB 2, S3 13,
  // S8 18, S10 20, EAR1 26, EAL1 32, CHPT 85.
  void SetUp() override {
    // Template and photo agree on one scale: FT to FB is 20 units against 200 pixels, and EAR1 to
    // EAL1 is 14 units against 140, so 10 pixels per unit. Image y grows downwards, so the
    // template's y = 0 falls on 150.
    FillTable(rec.templatePoints, 100, 4,
              {{"FT", 1, {0, 10, 0, 1}}, {"FB", 2, {0, -10, 0, 1}}, {"S3", 13, {0, 8, 4, 1}},
               {"S8", 18, {0, -2, 5, 1}}, {"S10", 20, {0, -6, 4, 1}}, {"EAR1", 26, {-7, 0, -4, 1}},
               {"EAL1", 32, {7, 0, -4, 1}}, {"CHPT", 85, {0, -9, 3, 1}}});
    FillTable(rec.views[1].points, 100, 3,
              {{"FT", 1, {100, 50, 1}}, {"FB", 2, {100, 250, 1}}, {"S8", 18, {100, 170, 1}},
               {"EAR1", 26, {30, 150, 1}}, {"EAL1", 32, {170, 150, 1}}});
  }
  QV3D_HeadRecSoS rec;
};

TEST_F(InitialCamerasTest, FrontCameraMapsTheReferencesOntoThePhoto) {
  // Both bits under 0xC000 are cleared first, so that the pair holds exactly 0x4000 whatever it
  // held before.
  rec.flags = (rec.flags & ~0xC000u) | 0x4000u;
  rec.views[0].points.Copy(rec.views[1].points);
  rec.views[2].points.Copy(rec.views[1].points);
  // The references are collection rows counted from 1, and their place in the list matters; FB (2)
  // stands in it twice. Rows 40 and 44 are filled in neither the template nor the view.
  rec.InitialiseCameras(Mat({{1, 2, 26, 32, 13, 20, 2, 18, 40, 44, 85}}));
  // FT and FB project onto the photo's FT and FB (y), the normalised origin
  // onto the middle.
  const _mwArray ft = _mwArray(rec.cameras[1]) * Mat({{0}, {10}, {0}, {1}});
  EXPECT_NEAR(ft.ElementAt(1), 50.0f, 1e-3);
  const _mwArray fb = _mwArray(rec.cameras[1]) * Mat({{0}, {-10}, {0}, {1}});
  EXPECT_NEAR(fb.ElementAt(1), 250.0f, 1e-3);
  // The synthetic side cameras of a front-only run are made too: one
  // template height ("FT" to "FB") becomes half a pixel.
  for (const int k : {0, 2}) {
    const _mwArray top = _mwArray(rec.cameras[k]) * Mat({{0}, {10}, {0}, {1}});
    const _mwArray bottom = _mwArray(rec.cameras[k]) * Mat({{0}, {-10}, {0}, {1}});
    // The 20 units between FT and FB give 0.5 pixel, or 0.025 pixel per unit. The difference is
    // positive because the bottom point has the larger image y.
    EXPECT_NEAR(bottom.ElementAt(1) - top.ElementAt(1), 0.5f, 1e-4);
  }
}

TEST_F(InitialCamerasTest, AMissingReferenceOfTheCameraRaises) {
  rec.views[1].points.SetFloatElement(31, 2, 0.0f);  // EAL1 unset
  EXPECT_TRUE(RaisesMismatch([&] { rec.InitialiseCameras(Mat({{1, 2, 26, 32, 13, 20, 2, 18, 40, 44, 85}})); }));
  // The front camera still has its starting matrix, so the missing reference is found before the
  // camera is written.
  EXPECT_TRUE(recon_test::Near(rec.cameras[1], 3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  // The eye references take no part.
  rec.views[1].points.SetFloatElement(31, 2, 1.0f);
  rec.flags &= ~0xC000u;
  // This call is not wrapped, so an exception would fail the test. It has to succeed although rows
  // 40 and 44 are empty and the side views hold no points.
  rec.InitialiseCameras(Mat({{1, 2, 26, 32, 13, 20, 2, 18, 40, 44, 85}}));
}

TEST(HeadRecEars, ShiftMovesTheNineEarPointsOnlyWhenThePairIsReconstructed) {
  QV3D_HeadRecSoS rec;
  // A profile camera with image x = z and image y = -y, so a 3D point (0, -12, 12) lands on (12,
  // 12).
  rec.cameras[0].SetMatrix(Mat({{0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}));
  rec.outputPoints.Reset(MakeTag("FUND"), 400, 4);
  FillTable(rec.views[0].points, 400, 3,
            {{"EAR1", 26, {10, 10, 1}}, {"EAR6", 31, {20, 10, 1}}, {"EAR8", 364, {15, 30, 1}},
             {"S1", 11, {5, 5, 1}}});
  const _mwArray pair = Mat({{26, 31}});
  // Nine rows are listed but the view holds only three of them, 26, 31 and 364; the others must
  // not cause an error.
  const _mwArray moved = Mat({{26, 27, 28, 29, 30, 31, 363, 364, 365}});
  rec.ShiftEarPoints(rec.views[0], rec.cameras[0], pair, moved);
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(25, 0), 10.0f);  // not reconstructed: skipped
  // EAR1 now projects to (12, 12) and EAR6 to (22, 12), against (10, 10) and (20, 10) in the view.
  // Both differ by (2, 2), which is the shift applied to the listed points.
  FillTable(rec.outputPoints, 400, 4, {{"EAR1", 26, {0, -12, 12, 1}}, {"EAR6", 31, {0, -12, 22, 1}}});
  rec.ShiftEarPoints(rec.views[0], rec.cameras[0], pair, moved);
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(25, 0), 12.0f);
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(30, 1), 12.0f);
  // EAR8 is not part of the pair but is in the moved list, so it takes the same shift, from 15 to
  // 17. Its weight stays 1, and S1, which is not in the list, stays at 5.
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(363, 0), 17.0f);
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(363, 2), 1.0f);
  EXPECT_FLOAT_EQ(rec.views[0].points.ElementAt(10, 0), 5.0f);
}

}  // namespace
