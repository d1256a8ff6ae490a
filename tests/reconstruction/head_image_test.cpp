// Reconstruction views: the fixed name lists of each view type and views
// built from a photo's analysed points and curves.
#include "reconstruction/head_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fund_fixture.h"
#include "job/photo_info.h"
#include "recon_checks.h"

namespace {

using recon_test::Id;
using recon_test::NameAt;

// Checks which names QV3D_HeadImage lists for each view type and what a view takes over from a
// photo. Texts turns a name list into plain strings, so that a whole list can be compared with the
// tables for the right and front views; LeftOf derives the left table from the right one. The
// first tests call SetViewNameLists on a view without a photo. The fixture tests build views from
// a photo whose point values follow from their place in the collection, so an expected coordinate
// can be worked out by hand.
std::vector<std::string> Texts(const ZEPStringArray& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(NameAt(list, i));
  return out;
}

const std::vector<std::string> kFrontPoints = {
    "DN29", "DN31", "EAL1", "EAL6", "EAR1", "EAR6", "EL11", "EL3",  "EL5",  "EL9",  "ER11",
    "ER3",  "ER5",  "ER9",  "EYL1", "EYL2", "EYL3", "EYL4", "EYR1", "EYR2", "EYR3", "EYR4",
    "FB",   "FL1",  "FL41", "FL42", "FL5",  "FL51", "FL52", "FL53", "FR1",  "FR41", "FR42",
    "FR5",  "FR51", "FR52", "FR53", "FT",   "JW10", "JW12", "JW13", "JW14", "JW15", "JW16",
    "JW17", "JW5",  "JW6",  "JW7",  "JW8",  "JW9",  "LBC",  "LCHB", "LCHN", "LCR0", "LCR1",
    "LJMI", "LOR0", "LOR1", "LOR2", "LOR3", "LOR4", "LOR6", "M11",  "M15",  "M17",  "M3",
    "M5",   "M9",   "ML",   "MR",   "N10",  "N2",   "N3",   "N4",   "N5",   "N7",   "N8",
    "N9",   "NL3",  "NL4",  "NR3",  "NR4",  "RBC",  "RCHB", "RCHN", "RCR0", "RCR1", "RJMI",
    "ROR0", "ROR1", "ROR2", "ROR3", "ROR4", "ROR6", "S10",  "S11",  "S12",  "S13",  "S8",
    "S9"};

const std::vector<std::string> kRightPoints = {
    "ADAM", "CHPT", "DCHN", "DN1",  "DN10", "DN11", "DN12", "DN21", "DN22", "DN23",
    "DN24", "DN25", "DN29", "DN3",  "DN31", "DN34", "DN35", "DN36", "DN37", "DN4",
    "DN42", "DN45", "DN46", "DN5",  "DN6",  "DN7",  "DN9",  "EAR1", "EAR2", "EAR3",
    "EAR4", "EAR5", "EAR6", "EAR7", "EAR8", "EAR9", "FB",   "FT",   "S1",   "S10",
    "S102", "S104", "S106", "S11",  "S12",  "S13",  "S2",   "S202", "S204", "S206",
    "S3",   "S302", "S304", "S306", "S4",   "S401", "S402", "S403", "S404", "S406",
    "S408", "S5",   "S6",   "S6.5", "S607", "S7",   "S8",   "S8.5", "S9",   "S9.5"};

const std::vector<std::string> kRightCurves = {
    "FCT1", "FCTR", "LLIP", "MOUT", "NORR", "NOSR", "RCHK", "RCRS", "REA1",
    "REA2", "REA3", "REA4", "REA5", "REBR", "RELP", "RERP", "RLEY", "RORB",
    "RUEY", "SCT0", "SCT1", "SCT2", "SCT3", "SCT4", "ULIP"};

const std::vector<std::string> kFrontCurves = {
    "FCT1", "FCTR", "LCHK", "LCRS", "LEA1", "LEA2", "LEA3", "LEA4", "LEA5", "LEBR", "LELP",
    "LERP", "LLEY", "LLIP", "LNEK", "LORB", "LUEY", "MOUT", "NORL", "NORR", "NOSL", "NOSR",
    "RCHK", "RCRS", "REA1", "REA2", "REA3", "REA4", "REA5", "REBR", "RELP", "RERP", "RLEY",
    "RNEK", "RORB", "RUEY", "SCT0", "SCT1", "SCT2", "SCT3", "SCT4", "ULIP"};

// The right-profile list with the ear names of the left side (same order).
std::vector<std::string> LeftOf(std::vector<std::string> names) {
  // Only the third letter changes, so "EAR1" becomes "EAL1". The list stays in byte order because
  // no other name in the right-profile list starts with "EA".
  for (std::string& n : names) {
    if (n.compare(0, 3, "EAR") == 0) n[2] = 'L';
  }
  return names;
}

TEST(ViewNameLists, FixedListsPerType) {
  QV3D_HeadImage view;
  view.SetViewNameLists(0);
  EXPECT_EQ(Texts(view.viewPointNames), kRightPoints);
  EXPECT_EQ(Texts(view.viewCurveNames), kRightCurves);
  view.SetViewNameLists(1);
  EXPECT_EQ(Texts(view.viewPointNames), kFrontPoints);
  EXPECT_EQ(Texts(view.viewCurveNames), kFrontCurves);
  view.SetViewNameLists(2);
  EXPECT_EQ(Texts(view.viewPointNames), LeftOf(kRightPoints));
  EXPECT_EQ(view.viewCurveNames.count, 25);
  EXPECT_EQ(NameAt(view.viewCurveNames, 2), "LCHK");
  // The view still holds the lists of type 2 when the loop starts, so the zero counts for type 3
  // show that old names are cleared, not merely that none are added.
  for (int type : {3, 5, -1}) {
    view.SetViewNameLists(type);
    EXPECT_EQ(view.viewPointNames.count, 0) << type;
    EXPECT_EQ(view.viewCurveNames.count, 0) << type;
  }
}

TEST(ViewNameLists, ByteOrderPutsShortNamesFirst) {
  QV3D_HeadImage view;
  view.SetViewNameLists(0);
  const std::vector<std::string> names = Texts(view.viewPointNames);
  // A name that is absent gets the list's size as its position, which is past every real entry. In
  // byte order a prefix comes before the longer name ("DN1", "DN10"), and '.' comes before '0',
  // which puts "S6.5" ahead of "S607".
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("S6"), at("S6.5"));
  EXPECT_LT(at("S6.5"), at("S607"));
  EXPECT_LT(at("DN1"), at("DN10"));
}

// A photo whose analysed set holds every "FUND" point and the curves FCTR
// and SCT1.
class HeadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    photo.photo.Resize(64, 48);
    QVSG_FPCOORDS& set = photo.analysisPoints;
    recon_test::UseFund(set);
    // Point i gets (i, 2i, 7, 1), so collection row r holds x = r - 1 and y = 2(r - 1). The
    // constant depth of 7 differs from the weight of 1, so a view that kept z in place of w would
    // be noticed.
    for (int32_t i = 0; i < set.getNumPoints(); ++i) {
      set.setPointAt(static_cast<uint32_t>(i), static_cast<float>(i), 2.0f * i, 7.0f, 1.0f);
    }
    QVSG_SPLINE spline;
    spline.resize(2);
    spline.setPoint(0, {0, 0, 0, 1});
    spline.setPoint(1, {3, 0, 0, 1});
    // LEA1 is in the front and left curve lists but not in the right one, while the other two are
    // in all three. That is what makes the curve counts differ between the profiles.
    for (const char* curve : {"FCTR", "SCT1", "LEA1"}) {
      uint32_t index = 0;
      set.getCurveIndex(Id(curve), &index);
      set.setCurveAt(index, spline);
    }
  }
  ZEPPhotoInfo photo;
};

TEST_F(HeadImageTest, FrontViewHoldsItsNamedPointsAndCurves) {
  QV3D_HeadImage view(photo, 1);
  EXPECT_EQ(view.imageWidth, 64);
  EXPECT_EQ(view.imageHeight, 48);
  // The view points at the photo's own bitmap, so the photo has to outlive the view.
  EXPECT_EQ(view.photoBitmap, &photo.photo);
  EXPECT_EQ(Texts(view.points.pointNames), kFrontPoints);
  EXPECT_EQ(view.points.cols, 3);
  // FB is collection row 2: (x, y, w) = (1, 2, 1).
  EXPECT_TRUE(recon_test::Near(view.points.Extract(_mwArray(2), _mwArray(1)), 1, 1, {1}));
  // The third column holds the weight 1; the depth of 7 set in the fixture is left out of a
  // three-column table.
  EXPECT_EQ(view.points.ElementAt(1, 2), 1.0f);
  // RNEK is missing from the photo: no error, no curve.
  ASSERT_EQ(view.curveSet.curveCount, 3);
  EXPECT_EQ(NameAt(view.curveSet.curveNames, 0), "FCTR");
}

TEST_F(HeadImageTest, ProfilesKeepTheirOwnEars) {
  QV3D_HeadImage right(photo, 0), left(photo, 2);
  EXPECT_EQ(Texts(right.points.pointNames), kRightPoints);
  EXPECT_EQ(Texts(left.points.pointNames), LeftOf(kRightPoints));
  EXPECT_EQ(right.curveSet.curveCount, 2);  // LEA1 belongs to the left side
  EXPECT_EQ(left.curveSet.curveCount, 3);
}

TEST_F(HeadImageTest, AllPointsViewAndUnknownTypes) {
  // Here an empty name list does not mean an empty view: the points come in collection order,
  // starting with "FT", and every curve set in the photo is kept.
  for (int type : {3, 5}) {
    QV3D_HeadImage view(photo, type);
    EXPECT_EQ(view.points.pointNames.count, 432) << type;
    EXPECT_EQ(NameAt(view.points.pointNames, 0), "FT") << type;
    EXPECT_EQ(view.curveSet.curveCount, 3) << type;
    EXPECT_EQ(view.viewPointNames.count, 0) << type;
  }
}

TEST_F(HeadImageTest, CopyTakesEverythingButCopiesOfEmptyViewsAreEmpty) {
  QV3D_HeadImage view(photo, 0);
  QV3D_HeadImage copy;
  copy.Copy(view);
  EXPECT_EQ(copy.imageWidth, 64);
  EXPECT_EQ(copy.photoBitmap, &photo.photo);
  EXPECT_EQ(Texts(copy.points.pointNames), kRightPoints);
  EXPECT_EQ(copy.curveSet.curveCount, 2);
  EXPECT_EQ(copy.viewCurveNames.count, 25);
  QV3D_HeadImage empty;
  // The target is full at this point, so the checks below prove that Copy replaces old points,
  // curves, names and the bitmap pointer even when the source has none.
  copy.Copy(empty);
  EXPECT_EQ(copy.photoBitmap, nullptr);
  EXPECT_EQ(copy.points.rows, 0);
  EXPECT_EQ(copy.points.pointNames.count, 0);
  EXPECT_EQ(copy.curveSet.curveCount, 0);
  EXPECT_EQ(copy.viewPointNames.count, 0);
}

}  // namespace
