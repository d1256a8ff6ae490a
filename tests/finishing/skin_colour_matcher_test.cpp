// Skin colour matching: region means, luminance equalisation, the choice of
// the reference colour, profile measurements and shifts, and the failure on
// a degenerate profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "finishing/skin_colour_matcher.h"
#include "foundation/error_model.h"
#include "job/photo_info.h"
#include "scenegraph/tag.h"

namespace {

using Colour = ZEPSkinColourMatcher::Colour;

struct Grey {
  uint8_t value;
};

void Paint(ZEPPhotoInfo& r, int x0, int x1, int y0, int y1, uint8_t red, uint8_t green, uint8_t blue) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) r.photo.SetPixel(x, y, QVPixel{blue, green, red});
  }
}

void Mark(ZEPPhotoInfo& r, int x0, int x1, int y0, int y1, uint8_t value) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) r.mask.Row(y)[x] = value;
  }
}

ZEPPhotoInfo* NewRecord(int w, int h, uint8_t viewKind) {
  auto* r = new ZEPPhotoInfo();
  r->viewKind = viewKind;
  r->present = 1;
  r->photo.Resize(w, h);
  r->photo.Fill(0);
  r->mask.Resize(w, h);
  r->mask.Fill(0);
  r->analysisPoints.setCollection(MakeTag("FUND"));
  return r;
}

void SetPoint(ZEPPhotoInfo& r, const char (&id)[5], float x, float y) {
  r.analysisPoints.setPoint(MakeTag(id), x, y, 0.0f, 1.0f);
}

void ExpectColour(const Colour& c, float red, float green, float blue) {
  EXPECT_FLOAT_EQ(c.red, red);
  EXPECT_FLOAT_EQ(c.green, green);
  EXPECT_FLOAT_EQ(c.blue, blue);
}

bool SameBytes(const QV_Bitmap& a, const QV_Bitmap& b) {
  return a.width == b.width && a.height == b.height &&
         std::memcmp(a.data, b.data, a.ByteCount()) == 0;
}

// A 40 x 30 front whose three regions share rows 6 .. 11: the right cheek
// is columns 0 .. 9 (mask 200), the band's skin columns 10 .. 29 (mask 128)
// and the left cheek columns 30 .. 39 (mask 200). Each region is one grey.
ZEPPhotoInfo* NewFront(uint8_t band, uint8_t right, uint8_t left) {
  ZEPPhotoInfo* f = NewRecord(40, 30, kViewFront);
  Paint(*f, 0, 40, 0, 30, 90, 90, 90);
  Paint(*f, 0, 10, 6, 12, right, right, right);
  Paint(*f, 10, 30, 6, 12, band, band, band);
  Paint(*f, 30, 40, 6, 12, left, left, left);
  Mark(*f, 0, 10, 6, 12, 200);
  Mark(*f, 10, 30, 6, 12, 128);
  Mark(*f, 30, 40, 6, 12, 200);
  SetPoint(*f, "FT  ", 20, 0);
  SetPoint(*f, "BR  ", 0, 8);
  SetPoint(*f, "BL  ", 40, 8);
  SetPoint(*f, "S11 ", 20, 12);
  SetPoint(*f, "EYR2", 5, 0);
  SetPoint(*f, "EYR4", 10, 3);
  SetPoint(*f, "EYL2", 35, 0);
  SetPoint(*f, "EYL4", 30, 8);
  return f;
}

// A 20 x 20 right profile with a usable ear-to-chin line.
ZEPPhotoInfo* NewProfile(uint8_t viewKind) {
  ZEPPhotoInfo* p = NewRecord(20, 20, viewKind);
  Paint(*p, 0, 20, 0, 20, 150, 120, 100);
  Mark(*p, 0, 20, 0, 20, 128);
  SetPoint(*p, "EAR1", 2, 10);
  SetPoint(*p, "EAL1", 2, 10);
  SetPoint(*p, "FB  ", 12, 10);
  SetPoint(*p, "S5  ", 12, 14);
  SetPoint(*p, "FT  ", 10, 0);
  SetPoint(*p, "EAR5", 2, 4);
  SetPoint(*p, "S8  ", 12, 18);
  SetPoint(*p, "S9  ", 12, 10);
  p->hairSample.Resize(4, 4);
  p->hairSample.Fill(90);
  return p;
}

// ---- Region means ---------------------------------------------------------

TEST(SkinColourMatcher, FreshMatcherHoldsTheDefaultColour) {
  ZEPSkinColourMatcher m;
  for (const Colour* c : {&m.referenceSkin, &m.rightCheek, &m.leftCheek, &m.centreBand,
                          &m.profileWedge, &m.profileMask}) {
    ExpectColour(*c, 128, 128, 128);
  }
}

TEST(SkinColourMatcher, RegionsOfTheFront) {
  std::unique_ptr<ZEPPhotoInfo> f(NewFront(100, 60, 200));
  ZEPSkinColourMatcher m;
  m.MeasureFrontBand(*f);
  m.MeasureRightCheek(*f);
  m.MeasureLeftCheek(*f);
  ExpectColour(m.referenceSkin, 100, 100, 100);
  ExpectColour(m.rightCheek, 60, 60, 60);
  ExpectColour(m.leftCheek, 200, 200, 200);
}

TEST(SkinColourMatcher, LeftCheekStartsBetweenEYL2AndEYL4) {
  // With EYL4 lower, the left box starts at row 0 + 0.75 * 16 = 12; a
  // mirror of the right box (toward BL at row 8) would start at row 6.
  std::unique_ptr<ZEPPhotoInfo> f(NewFront(100, 60, 200));
  SetPoint(*f, "EYL4", 30, 16);
  SetPoint(*f, "S11 ", 20, 14);
  Paint(*f, 30, 40, 12, 14, 40, 50, 60);
  Mark(*f, 30, 40, 12, 14, 128);
  ZEPSkinColourMatcher m;
  m.MeasureLeftCheek(*f);
  ExpectColour(m.leftCheek, 40, 50, 60);
}

struct BandCase {
  std::string name;
  int count128, count200, countOther;
  float expectedRed;
};

class FrontBandTest : public ::testing::TestWithParam<BandCase> {};

// The band box is rows 6 .. 20, columns 0 .. 9 (150 pixels), filled in scan
// order: mask-128 pixels red 100, then mask-200 pixels red 200, then others.
TEST_P(FrontBandTest, EdgePixelsCountOnlyWhenSkinIsScarce) {
  const BandCase& c = GetParam();
  std::unique_ptr<ZEPPhotoInfo> f(NewRecord(20, 30, kViewFront));
  SetPoint(*f, "FT  ", 0, 0);
  SetPoint(*f, "BR  ", 0, 8);
  SetPoint(*f, "BL  ", 10, 8);
  SetPoint(*f, "S11 ", 0, 21);
  int index = 0;
  for (int y = 6; y < 21; ++y) {
    for (int x = 0; x < 10; ++x, ++index) {
      if (index < c.count128) {
        f->photo.SetPixel(x, y, QVPixel{0, 0, 100});
        f->mask.Row(y)[x] = 128;
      } else if (index < c.count128 + c.count200) {
        f->photo.SetPixel(x, y, QVPixel{0, 0, 200});
        f->mask.Row(y)[x] = 200;
      } else {
        f->photo.SetPixel(x, y, QVPixel{0, 0, 255});
        f->mask.Row(y)[x] = 7;
      }
    }
  }
  ASSERT_EQ(index, c.count128 + c.count200 + c.countOther);
  ZEPSkinColourMatcher m;
  m.MeasureFrontBand(*f);
  EXPECT_FLOAT_EQ(m.referenceSkin.red, c.expectedRed);
}

const BandCase kBandCases[] = {
    // 40 / 100 = 0.4 < 0.42: both classes, (40 * 100 + 100 * 200) / 140.
    {"Ratio040CountsBoth", 40, 100, 10, 24000.0f / 140.0f},
    // 42 / 100 = 0.42: only the skin pixels.
    {"Ratio042CountsSkinOnly", 42, 100, 8, 100.0f},
    {"NoEdgePixels", 50, 0, 100, 100.0f},
    {"OnlyEdgePixels", 0, 150, 0, 200.0f},
    {"NoQualifyingPixel", 0, 0, 150, 128.0f},
};

INSTANTIATE_TEST_SUITE_P(SkinColourMatcher, FrontBandTest, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return info.param.name; });

TEST(SkinColourMatcher, EmptyOrOutsideBoxesGiveTheDefault) {
  std::unique_ptr<ZEPPhotoInfo> f(NewRecord(10, 10, kViewFront));
  Paint(*f, 0, 10, 0, 10, 30, 30, 30);
  Mark(*f, 0, 10, 0, 10, 128);
  ZEPSkinColourMatcher m;
  m.MeasureFrontBand(*f);  // no points: every box is empty
  ExpectColour(m.referenceSkin, 128, 128, 128);
  // A box wholly outside the photo: outside pixels have no mask value.
  SetPoint(*f, "BR  ", 20, 30);
  SetPoint(*f, "BL  ", 40, 30);
  SetPoint(*f, "S11 ", 0, 50);
  SetPoint(*f, "EYR2", 0, 20);
  SetPoint(*f, "EYR4", 40, 20);
  m.MeasureRightCheek(*f);
  ExpectColour(m.rightCheek, 128, 128, 128);
}

// ---- Luminance equalisation -------------------------------------------------

struct StrengthCase {
  float d;
  bool reweight;
  float strength;
};

TEST(SkinColourMatcher, EqualisationStrength) {
  const StrengthCase cases[] = {
      {0.0f, false, 0.0f}, {52.0f, false, 0.0f}, {52.5f, true, 0.180625f},
      {53.0f, true, 0.1849f}, {110.0f, true, 1.0f}, {200.0f, true, 1.0f},
  };
  for (const StrengthCase& c : cases) {
    SCOPED_TRACE(c.d);
    float strength = -1.0f;
    EXPECT_EQ(ZEPSkinColourMatcher::LuminanceEqualisation(c.d, &strength), c.reweight);
    if (c.reweight) {
      EXPECT_FLOAT_EQ(strength, c.strength);
    }
  }
}

struct EqualiseCase {
  std::string name;
  uint8_t band, right, left;
  float d;
  bool reweight;
  float strength;
};

class EqualiseTest : public ::testing::TestWithParam<EqualiseCase> {};

// The whole matching on a front alone: at D = 52 the front stays as it was;
// above, the front is reweighted with the strength of D and the band is
// measured again (the cheeks only when a right profile exists).
TEST_P(EqualiseTest, FrontReweightedAboveFiftyTwo) {
  const EqualiseCase& c = GetParam();
  ZEPPhotoSet set;
  set.Replace(0, NewFront(c.band, c.right, c.left));
  std::unique_ptr<ZEPPhotoInfo> expected(NewFront(c.band, c.right, c.left));
  ZEPSkinColourMatcher probe;
  probe.MeasureFrontBand(*expected);
  probe.MeasureRightCheek(*expected);
  probe.MeasureLeftCheek(*expected);
  const float d = std::max({std::fabs(ZEPSkinColourMatcher::Luminance(probe.referenceSkin) -
                                      ZEPSkinColourMatcher::Luminance(probe.rightCheek)),
                            std::fabs(ZEPSkinColourMatcher::Luminance(probe.referenceSkin) -
                                      ZEPSkinColourMatcher::Luminance(probe.leftCheek)),
                            std::fabs(ZEPSkinColourMatcher::Luminance(probe.rightCheek) -
                                      ZEPSkinColourMatcher::Luminance(probe.leftCheek))});
  ASSERT_EQ(d, c.d);
  if (c.reweight) expected->ReweightLuminanceBands(c.strength);

  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  EXPECT_TRUE(SameBytes(set[0]->photo, expected->photo));
  std::unique_ptr<ZEPPhotoInfo> original(NewFront(c.band, c.right, c.left));
  EXPECT_EQ(SameBytes(set[0]->photo, original->photo), !c.reweight);

  ZEPSkinColourMatcher remeasured;
  remeasured.MeasureFrontBand(*expected);
  ExpectColour(m.centreBand, remeasured.referenceSkin.red, remeasured.referenceSkin.green,
               remeasured.referenceSkin.blue);
  // No right profile: the cheeks keep their first measurement.
  ExpectColour(m.rightCheek, probe.rightCheek.red, probe.rightCheek.green, probe.rightCheek.blue);
  ExpectColour(m.leftCheek, probe.leftCheek.red, probe.leftCheek.green, probe.leftCheek.blue);
}

const EqualiseCase kEqualiseCases[] = {
    {"D52Unchanged", 100, 100, 152, 52.0f, false, 0.0f},
    {"D53Strength01849", 100, 100, 153, 53.0f, true, 0.1849f},
    {"D200StrengthOne", 50, 50, 250, 200.0f, true, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(SkinColourMatcher, EqualiseTest, ::testing::ValuesIn(kEqualiseCases),
                         [](const auto& info) { return info.param.name; });

TEST(SkinColourMatcher, WithARightProfileTheCheeksAreMeasuredAgain) {
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 100, 153));
  set.Replace(2, NewProfile(kViewRightProfile));
  set.Replace(1, NewProfile(kViewLeftProfile));
  std::unique_ptr<ZEPPhotoInfo> expectedFront(NewFront(100, 100, 153));
  expectedFront->ReweightLuminanceBands(0.1849f);
  std::unique_ptr<ZEPPhotoInfo> rightBefore(NewProfile(kViewRightProfile));
  std::unique_ptr<ZEPPhotoInfo> leftBefore(NewProfile(kViewLeftProfile));

  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  ZEPSkinColourMatcher probe;
  probe.MeasureRightCheek(*expectedFront);
  probe.MeasureLeftCheek(*expectedFront);
  ExpectColour(m.rightCheek, probe.rightCheek.red, probe.rightCheek.green, probe.rightCheek.blue);
  ExpectColour(m.leftCheek, probe.leftCheek.red, probe.leftCheek.green, probe.leftCheek.blue);
  // Both profiles were reweighted (and then shifted), their hair shifted.
  EXPECT_FALSE(SameBytes(set[2]->photo, rightBefore->photo));
  EXPECT_FALSE(SameBytes(set[1]->photo, leftBefore->photo));
}

// ---- Reference ----------------------------------------------------------------

TEST(SkinColourMatcher, TheDarkerCheekBecomesTheReference) {
  struct Case {
    uint8_t right, left;
    bool leftChosen;
  } cases[] = {{60, 90, false}, {90, 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.right));
    std::unique_ptr<ZEPPhotoInfo> f(NewFront(100, c.right, c.left));
    ZEPSkinColourMatcher m;
    m.MeasureFrontBand(*f);
    m.MeasureRightCheek(*f);
    m.MeasureLeftCheek(*f);
    m.ChooseReference();
    ExpectColour(m.centreBand, 100, 100, 100);
    const Colour& expected = c.leftChosen ? m.leftCheek : m.rightCheek;
    ExpectColour(m.referenceSkin, expected.red, expected.green, expected.blue);
  }
}

TEST(SkinColourMatcher, EqualCheekLuminancesTakeTheLeftCheek) {
  // Two colours of exactly the same luminance.
  std::unique_ptr<ZEPPhotoInfo> f(NewFront(100, 0, 0));
  Paint(*f, 0, 10, 6, 12, 100, 100, 100);
  Paint(*f, 30, 40, 6, 12, 85, 109, 93);
  ZEPSkinColourMatcher m;
  m.MeasureRightCheek(*f);
  m.MeasureLeftCheek(*f);
  ASSERT_EQ(ZEPSkinColourMatcher::Luminance(m.rightCheek), ZEPSkinColourMatcher::Luminance(m.leftCheek));
  m.ChooseReference();
  ExpectColour(m.referenceSkin, 85, 109, 93);
}

// ---- Profile measurements -------------------------------------------------------

TEST(SkinColourMatcher, MaskedRectangleCountsSkinPixelsOnly) {
  std::unique_ptr<ZEPPhotoInfo> p(NewRecord(20, 20, kViewRightProfile));
  // Rows (0 + 4) / 2 = 2 .. 9, columns 2 .. 11.
  SetPoint(*p, "FT  ", 0, 0);
  SetPoint(*p, "EAR5", 0, 4);
  SetPoint(*p, "FB  ", 0, 10);
  SetPoint(*p, "EAR1", 2, 0);
  SetPoint(*p, "S8  ", 12, 0);
  Paint(*p, 2, 12, 2, 10, 10, 20, 30);
  Mark(*p, 2, 12, 2, 10, 128);
  Paint(*p, 2, 12, 5, 6, 200, 200, 200);
  Mark(*p, 2, 12, 5, 6, 200);
  Paint(*p, 0, 20, 10, 11, 250, 250, 250);  // row FB.y is outside the box
  Mark(*p, 0, 20, 10, 11, 128);
  ZEPSkinColourMatcher m;
  m.MeasureProfile(*p);
  ExpectColour(m.profileMask, 10, 20, 30);
}

struct WedgeCase {
  std::string name;
  float ear[2], s9[2], s8[2];
  float red;  // expected wedge red (photo red 40 inside, white outside)
};

class WedgeTest : public ::testing::TestWithParam<WedgeCase> {};

TEST_P(WedgeTest, CheekWedge) {
  const WedgeCase& c = GetParam();
  std::unique_ptr<ZEPPhotoInfo> p(NewRecord(60, 60, kViewRightProfile));
  Paint(*p, 0, 60, 0, 60, 40, 50, 60);  // mask stays 0: the wedge has no mask test
  SetPoint(*p, "EAR1", c.ear[0], c.ear[1]);
  SetPoint(*p, "S9  ", c.s9[0], c.s9[1]);
  SetPoint(*p, "S8  ", c.s8[0], c.s8[1]);
  ZEPSkinColourMatcher m;
  m.profileWedge = {1, 2, 3};
  m.MeasureProfile(*p);
  EXPECT_FLOAT_EQ(m.profileWedge.red, c.red);
}

const WedgeCase kWedgeCases[] = {
    {"InsideThePhoto", {10, 10}, {30, 10}, {10, 30}, 40.0f},
    // Coordinates are truncated: the same wedge from fractional points.
    {"FractionalPoints", {10.9f, 10.7f}, {30.2f, 10.9f}, {10.5f, 30.99f}, 40.0f},
    {"WhollyOutsideReadsWhite", {200, 200}, {220, 200}, {200, 220}, 255.0f},
    // No wedge: the default colour, not the previous value.
    {"S9OnTheEar", {10, 10}, {10, 10}, {10, 30}, 128.0f},
    {"S8OnTheEar", {10, 10}, {30, 10}, {10.6f, 10.2f}, 128.0f},
    {"ArmsInOneDirection", {10, 10}, {20, 10}, {40, 10}, 128.0f},
    {"ShortArmsNoSample", {10, 10}, {11, 10}, {10, 11}, 128.0f},
    // Arms far longer than any photo (here near the truncation limit of
    // 10^9, some 10^17 samples): no wedge, and the measurement ends.
    {"ArmsFarBeyondAnyPhoto", {10, 10}, {2e9f, 10}, {10, 2e9f}, 128.0f},
    {"ArmsPastTwiceTheLargestPhotoSide", {0, 0}, {40000, 0}, {0, 40000}, 128.0f},
};

INSTANTIATE_TEST_SUITE_P(SkinColourMatcher, WedgeTest, ::testing::ValuesIn(kWedgeCases),
                         [](const auto& info) { return info.param.name; });

// ---- Profile shift --------------------------------------------------------------

struct ShiftCase {
  std::string name;
  uint8_t viewKind;
  int row;
  uint8_t red, green, blue;
};

class ShiftProfileTest : public ::testing::TestWithParam<ShiftCase> {};

// Ear (0, 10) to FB (10, 10), S5 at (10, 18): band width 4. For the right
// profile s = 10 - y, for the left y - 10. Pixels (100, 100, 100); wedge
// (90, 100, 110), reference (120, 100, 80), rectangle (50, 60, 70), band
// (60, 60, 60).
TEST_P(ShiftProfileTest, Row) {
  const ShiftCase& c = GetParam();
  std::unique_ptr<ZEPPhotoInfo> p(NewRecord(12, 21, c.viewKind));
  Paint(*p, 0, 12, 0, 21, 100, 100, 100);
  SetPoint(*p, c.viewKind == kViewRightProfile ? "EAR1" : "EAL1", 0, 10);
  SetPoint(*p, "FB  ", 10, 10);
  SetPoint(*p, "S5  ", 10, 18);
  ZEPSkinColourMatcher m;
  m.profileWedge = {90, 100, 110};
  m.referenceSkin = {120, 100, 80};
  m.profileMask = {50, 60, 70};
  m.centreBand = {60, 60, 60};
  m.ShiftProfile(*p);
  for (int x = 0; x < 12; ++x) {
    const uint8_t* px = p->photo.PixelAt(x, c.row);
    EXPECT_EQ(px[2], c.red) << x;
    EXPECT_EQ(px[1], c.green) << x;
    EXPECT_EQ(px[0], c.blue) << x;
  }
}

const ShiftCase kShiftCases[] = {
    {"RightFaceSide", kViewRightProfile, 4, 130, 100, 70},
    {"RightOnTheLine", kViewRightProfile, 10, 130, 100, 70},
    {"RightQuarterIntoBand", kViewRightProfile, 11, 125, 100, 75},  // t = 0.75
    {"RightHalfBand", kViewRightProfile, 12, 120, 100, 80},         // t = 0.5: the average
    {"RightThreeQuarters", kViewRightProfile, 13, 115, 100, 85},    // t = 0.25
    {"RightBandEdge", kViewRightProfile, 14, 110, 100, 90},
    {"RightBehind", kViewRightProfile, 20, 110, 100, 90},
    {"LeftFaceSide", kViewLeftProfile, 16, 130, 100, 70},
    {"LeftQuarterIntoBand", kViewLeftProfile, 9, 125, 100, 75},
    {"LeftHalfBand", kViewLeftProfile, 8, 120, 100, 80},
    {"LeftBehind", kViewLeftProfile, 2, 110, 100, 90},
};

INSTANTIATE_TEST_SUITE_P(SkinColourMatcher, ShiftProfileTest, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return info.param.name; });

TEST(SkinColourMatcher, ShiftedProfileChannelsStayWithinFiveTo255) {
  std::unique_ptr<ZEPPhotoInfo> p(NewRecord(4, 4, kViewRightProfile));
  Paint(*p, 0, 4, 0, 4, 100, 100, 100);
  SetPoint(*p, "EAR1", 0, 10);
  SetPoint(*p, "FB  ", 10, 10);
  ZEPSkinColourMatcher m;
  m.profileWedge = {200, 0, 100};
  m.referenceSkin = {0, 200, 100.7f};
  m.ShiftProfile(*p);
  const uint8_t* px = p->photo.PixelAt(1, 1);
  EXPECT_EQ(px[2], 5);    // 100 - 200 + 0
  EXPECT_EQ(px[1], 255);  // 100 - 0 + 200
  EXPECT_EQ(px[0], 100);  // 100.7 truncated
}

// ---- Degenerate profile -----------------------------------------------------------

TEST(SkinColourMatcher, EarOnFBRaisesThirtyAndStopsTheMatching) {
  struct Case {
    std::string name;
    int slot;
    uint8_t viewKind;
    uint32_t earId;
  } cases[] = {{"RightProfileEAR1", 2, kViewRightProfile, MakeTag("EAR1")},
               {"LeftProfileEAL1", 1, kViewLeftProfile, MakeTag("EAL1")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearErrorState();
    ZEPPhotoSet set;
    set.Replace(0, NewFront(100, 90, 110));
    set.Replace(c.slot, NewProfile(c.viewKind));
    set[c.slot]->analysisPoints.setPoint(c.earId, 12, 10, 0, 1);
    if (c.slot == 2) set.Replace(1, NewProfile(kViewLeftProfile));
    std::unique_ptr<ZEPPhotoInfo> pristine(NewProfile(kViewLeftProfile));

    ZEPSkinColourMatcher m;
    try {
      m.MeasurePhotos(set, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (CoreException e) {
      EXPECT_EQ(e, ZEP_ERR_DEGENERATE);
    }
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_DEGENERATE);
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
    // The remaining steps did not run: the failing profile's hair sample and
    // the left profile are untouched, the front keeps no skin colour.
    EXPECT_TRUE(SameBytes(set[c.slot]->hairSample, pristine->hairSample));
    if (c.slot == 2) {
      EXPECT_TRUE(SameBytes(set[1]->photo, pristine->photo));
    }
    EXPECT_EQ(set[0]->colourValues[6], 0.0f);
    EXPECT_EQ(set[0]->colourValues[7], 0.0f);
    EXPECT_EQ(set[0]->colourValues[8], 0.0f);
  }
  ClearErrorState();
}

TEST(SkinColourMatcher, TheRightProfileUsesEAR1NotEAL1) {
  ClearErrorState();
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 90, 110));
  set.Replace(2, NewProfile(kViewRightProfile));
  set[2]->analysisPoints.setPoint(MakeTag("EAL1"), 12, 10, 0, 1);  // EAL1 = FB
  ZEPSkinColourMatcher m;
  EXPECT_NO_THROW(m.MeasurePhotos(set, nullptr));
  EXPECT_EQ(InternalErrorCode, 0);
}

// ---- Chroma shift ------------------------------------------------------------------

struct ChromaCase {
  std::string name;
  float wedge, centre;  // greys
  uint8_t pixel, expected;
};

TEST(SkinColourMatcher, ChromaShiftOnlyLowersBrightness) {
  const ChromaCase cases[] = {
      {"BrighterBandKeepsY", 100, 150, 120, 120},
      {"DarkerBandLowersY", 100, 50, 120, 70},
      {"ClampedAtZero", 100, 50, 20, 0},
  };
  for (const ChromaCase& c : cases) {
    SCOPED_TRACE(c.name);
    QV_Bitmap image(3, 2);
    image.Fill(c.pixel);
    ZEPSkinColourMatcher m;
    m.profileWedge = {c.wedge, c.wedge, c.wedge};
    m.centreBand = {c.centre, c.centre, c.centre};
    m.ShiftChroma(image);
    for (size_t i = 0; i < image.ByteCount(); ++i) EXPECT_NEAR(image.data[i], c.expected, 1) << i;
  }
}

TEST(SkinColourMatcher, ChromaShiftMovesTheColourTowardTheBand) {
  // Wedge reddish, band neutral of the same luminance: U and V of every
  // pixel move by the band's minus the wedge's; grey pixels turn bluish.
  QV_Bitmap image(2, 2);
  image.Fill(100);
  ZEPSkinColourMatcher m;
  m.profileWedge = {130, 90, 90};
  const float y = ZEPSkinColourMatcher::Luminance(m.profileWedge);
  m.centreBand = {y, y, y};
  m.ShiftChroma(image);
  const uint8_t* px = image.PixelAt(0, 0);
  EXPECT_LT(px[2], 100);  // red falls
  EXPECT_GT(px[0], 100);  // blue rises
  EXPECT_NEAR(0.299f * px[2] + 0.587f * px[1] + 0.114f * px[0], 100.0f, 1.5f);
}

// ---- The whole matching --------------------------------------------------------------

TEST(SkinColourMatcher, FrontSkinColourIsTheReference) {
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 90, 110));
  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  ExpectColour(m.referenceSkin, 90, 90, 90);
  ExpectColour(m.centreBand, 100, 100, 100);
  EXPECT_FLOAT_EQ(set[0]->colourValues[6], 90);
  EXPECT_FLOAT_EQ(set[0]->colourValues[7], 90);
  EXPECT_FLOAT_EQ(set[0]->colourValues[8], 90);
}

TEST(SkinColourMatcher, RecordsWithoutPointsGiveTheDefaultColour) {
  ZEPPhotoSet set;
  set.Replace(0, NewRecord(8, 8, kViewFront));
  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  EXPECT_FLOAT_EQ(set[0]->colourValues[6], 128);
  EXPECT_FLOAT_EQ(set[0]->colourValues[7], 128);
  EXPECT_FLOAT_EQ(set[0]->colourValues[8], 128);
}

TEST(SkinColourMatcher, NoFrontRecordChangesNothing) {
  ZEPPhotoSet set;
  set.Replace(2, NewProfile(kViewRightProfile));
  std::unique_ptr<ZEPPhotoInfo> pristine(NewProfile(kViewRightProfile));
  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  EXPECT_TRUE(SameBytes(set[2]->photo, pristine->photo));
}

TEST(SkinColourMatcher, LeftProfileUsesTheLastProfileMeasured) {
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 90, 110));
  set.Replace(2, NewProfile(kViewRightProfile));
  set.Replace(3, NewProfile(kViewRightProfile));
  Paint(*set[3], 0, 20, 0, 20, 30, 40, 50);  // the further view differs
  set.Replace(1, NewProfile(kViewLeftProfile));
  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  ExpectColour(m.profileMask, 30, 40, 50);

  // The left profile shifted with those measurements equals a pristine copy
  // shifted directly.
  std::unique_ptr<ZEPPhotoInfo> expected(NewProfile(kViewLeftProfile));
  m.ShiftProfile(*expected);
  EXPECT_TRUE(SameBytes(set[1]->photo, expected->photo));
}

TEST(SkinColourMatcher, AMirroredLeftProfileIsShiftedToo) {
  // The controller's mirrored copy of a lone side view is not flagged as
  // loaded; it is a view all the same.
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 90, 110));
  set.Replace(2, NewProfile(kViewRightProfile));
  auto* mirror = new ZEPPhotoInfo();
  mirror->MirrorFrom(*set[2]);
  ASSERT_EQ(mirror->present, 0);
  set.Replace(1, mirror);
  std::unique_ptr<ZEPPhotoInfo> unshifted(new ZEPPhotoInfo());
  unshifted->MirrorFrom(*set[2]);
  ZEPSkinColourMatcher m;
  m.MeasurePhotos(set, nullptr);
  EXPECT_FALSE(SameBytes(set[1]->photo, unshifted->photo));
}

TEST(SkinColourMatcher, ShiftMaskedColoursRetintsMarkedPixels) {
  ZEPPhotoSet set;
  set.Replace(0, NewFront(100, 90, 110));
  QV_Bitmap image(3, 1);
  image.SetPixel(0, 0, QVPixel{30, 20, 10});   // marked
  image.SetPixel(1, 0, QVPixel{30, 20, 10});   // not marked
  image.SetPixel(2, 0, QVPixel{5, 250, 250});  // marked, clamps
  QV_AlphaBitmap mask(3, 1);
  mask.Fill(50);
  mask.Row(0)[1] = 49;
  const uint8_t target[3] = {20, 60, 80};  // R, G, B
  ZEPSkinColourMatcher m;
  m.ShiftMaskedColours(set, image, target, mask);
  ExpectColour(m.referenceSkin, 100, 100, 100);
  const uint8_t* a = image.PixelAt(0, 0);
  EXPECT_EQ(a[2], 90);  // 10 - 20 + 100
  EXPECT_EQ(a[1], 60);  // 20 - 60 + 100
  EXPECT_EQ(a[0], 50);  // 30 - 80 + 100
  const uint8_t* b = image.PixelAt(1, 0);
  EXPECT_EQ(b[2], 10);
  const uint8_t* c = image.PixelAt(2, 0);
  EXPECT_EQ(c[2], 255);
  EXPECT_EQ(c[0], 25);
}

}  // namespace
