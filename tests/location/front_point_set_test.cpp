// The front point set: which shape point becomes which named point, the
// derived points, the eye colour, and the guide-point layout test.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/front_point_set.h"
#include "location/image_analysis_front.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// Every value its own index (x) and 1000 + index (y); the feature set adds 500.
void Shapes(QVFloatVector& hx, QVFloatVector& hy, QVFloatVector& fx, QVFloatVector& fy) {
  hx.Resize(89, false);
  hy.Resize(89, false);
  fx.Resize(101, false);
  fy.Resize(101, false);
  for (int32_t i = 0; i < 89; ++i) {
    hx.data[i] = static_cast<float>(i);
    hy.data[i] = 1000.0f + static_cast<float>(i);
  }
  for (int32_t i = 0; i < 101; ++i) {
    fx.data[i] = 500.0f + static_cast<float>(i);
    fy.data[i] = 1500.0f + static_cast<float>(i);
  }
}

uint32_t T(const char* text) {
  const char four[5] = {text[0], text[1], text[2], text[3], 0};
  return MakeTag(four);
}

TEST(FrontPointSet, WritesHeadFeatureAndDerivedPoints) {
  ClearErrorState();
  QVFloatVector hx, hy, fx, fy;
  Shapes(hx, hy, fx, fy);
  QVSG_FPCOORDS set;
  set.setCollection(MakeTag("BETA"));
  set.setPoint(MakeTag("FT  "), -1, -1, 5, 5);
  set.setCollection(MakeTag("MOFP"));  // not "FUND": replaced
  WriteFrontPoints(hx, hy, fx, fy, set);
  EXPECT_EQ(set.getCollectionType(), MakeTag("FUND"));
  struct Case {
    const char* tag;
    float x, y;
  };
  const Case cases[] = {
      {"FT  ", 0, 1000},       {"S9  ", 12, 1012},     {"LCHC", 88, 1088},
      {"ER1 ", 500, 1500},     {"ER18", 517, 1517},    {"EL1 ", 518, 1518},
      {"M1  ", 536, 1536},     {"M24 ", 559, 1559},    {"N18 ", 577, 1577},
      {"JW4 ", 581, 1581},     {"JW11", 585, 1585},    {"JW18", 589, 1589},
      {"JW7 ", 594, 1594},     {"JW15", 598, 1598},
      // Derived.
      {"EYR1", 503, 1503},     {"EYR2", 509, 1509},    {"EYR3", 500, 1500},
      {"EYR4", 506, 1506},     {"EYL1", 521, 1521},    {"EYL4", 518, 1518},
      {"EYL3", 524, 1524},     {"MR  ", 542, 1542},    {"S11 ", 539, 1539},
      {"ML  ", 548, 1548},     {"S12 ", 551, 1551},    {"S13 ", 551, 1551},
      {"FR3 ", 581, 1581},     {"EAR1", 581, 1581},    {"EAR6", 4, 1004},
      {"FL3 ", 589, 1589},     {"EAL1", 589, 1589},    {"EAL6", 8, 1008},
      {"FB  ", 585, 1585},     {"NR3 ", 561, 1561},    {"NL4 ", 568, 1568},
      {"S10 ", 566.5f, 1566.5f}, {"S8  ", 512, 1512},
  };
  for (const Case& c : cases) {
    float x = 0, y = 0, z = 0, w = 0;
    ASSERT_TRUE(set.getPoint(T(c.tag), &x, &y, &z, &w)) << c.tag;
    EXPECT_EQ(x, c.x) << c.tag;
    EXPECT_EQ(y, c.y) << c.tag;
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(w, 1.0f);
  }
  // Jaw points without a name stay unwritten.
  for (const char* tag : {"JW1 ", "JW3 ", "JW5 ", "JW22", "JW23"}) {
    uint32_t index = 0;
    if (set.getPointIndex(T(tag), &index)) {
      EXPECT_FALSE(set.isPointSet(index)) << tag;
    }
  }
  EXPECT_EQ(set.countSetPoints(), 89 + 78 + 5);
  QVFloatVector shortHead(88, true);
  EXPECT_THROW(WriteFrontPoints(shortHead, hy, fx, fy, set), CoreException);
  ClearErrorState();
}

TEST(FrontPointSet, EyeColourIsTheMeanAlongThePath) {
  // A uniform photo gives its colour exactly; a path across two halves the
  // mean of its samples.
  QVSG_FPCOORDS set;
  set.setCollection(MakeTag("FUND"));
  set.setPoint(T("ER4 "), 10, 10, 0, 1);
  set.setPoint(T("ER14"), 30, 10, 0, 1);
  set.setPoint(T("ER10"), 30, 30, 0, 1);
  set.setPoint(T("ER17"), 10, 30, 0, 1);
  QV_Bitmap photo(40, 40);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) photo.SetPixel(x, y, QVPixel{30, 120, 210});
  }
  float colours[15] = {};
  MeasureEyeColour(photo, colours, set);
  EXPECT_EQ(colours[12], 210.0f);
  EXPECT_EQ(colours[13], 120.0f);
  EXPECT_EQ(colours[14], 30.0f);
  EXPECT_EQ(colours[11], 0.0f);
  // Columns 0 to 19 black: the samples fall on whole pixels; the top edge
  // has x = 20 to 29 (10 samples) in the colour, the right edge all 20, the
  // bottom edge x = 30 down to 20 (11 samples): 41 of 80.
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 20; ++x) photo.SetPixel(x, y, QVPixel{0, 0, 0});
  }
  MeasureEyeColour(photo, colours, set);
  EXPECT_EQ(colours[12], 210.0f * 41.0f / 80.0f);
}

TEST(FrontPointSet, LayoutTest) {
  // A plain front layout in the patch frame: eye centre, "FB  ", "FR3 ",
  // "FL3 ", "JW22", "JW23", "FT  ", "EYR3", "EYL3", "S12 ".
  const float x[10] = {175, 175, 100, 250, 130, 220, 175, 140, 210, 175};
  const float y[10] = {175, 300, 200, 200, 270, 270, 80, 175, 175, 250};
  struct Case {
    const char* what;
    int point;
    float dx, dy;
    bool ok;
  };
  const Case cases[] = {{"plain", 0, 0, 0, true},
                        {"FT below the eyes", 6, 0, 100, false},
                        {"S12 below FB", 9, 0, 60, false},
                        {"EYR3 right of the centre", 7, 40, 0, false},
                        {"JW22 right of FB", 4, 50, 0, false},
                        {"FR3 above EYR3", 2, 0, -30, false},
                        {"margin under one pixel", 9, 0, 49.5f, false},
                        {"not a number", 1, std::nanf(""), 0, false}};
  for (const Case& c : cases) {
    QVFloatVector vx(10, false), vy(10, false);
    for (int i = 0; i < 10; ++i) {
      vx.data[i] = x[i];
      vy.data[i] = y[i];
    }
    vx.data[c.point] += c.dx;
    vy.data[c.point] += c.dy;
    EXPECT_EQ(CheckPointLayout(vx, vy), c.ok) << c.what;
  }
}

}  // namespace
