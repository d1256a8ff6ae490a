// face-realism's hit breakdown: an attribute with levels counts by level,
// a measured one by thirds of the pictures ranked by value, and the
// attribute whose groups differ most comes first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hit_breakdown.h"

namespace {

using realism::Attribute;
using realism::HitBreakdown;

std::string Printed(const HitBreakdown& breakdown, bool rows) {
  std::FILE* file = std::tmpfile();
  if (rows) {
    breakdown.WriteRows(file);
  } else {
    breakdown.PrintTable(file);
  }
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// Six pictures: the style has no bearing on the hits (one of two found in
// each style), the tone decides them (the darker half found), given in an
// order that is not the tone's.
HitBreakdown SixPictures() {
  const std::vector<std::string> styles = {"none", "short", "long"};
  const double tones[] = {0.9, 0.1, 0.5, 0.3, 0.7, 0.2};
  const int style[] = {0, 0, 1, 1, 2, 2};
  HitBreakdown breakdown;
  for (int i = 0; i < 6; ++i) {
    breakdown.Add(100 + i, {{"style", static_cast<double>(style[i]), styles}, {"tone", tones[i], {}}},
                  tones[i] < 0.4);
  }
  return breakdown;
}

TEST(HitBreakdownTest, CountsByLevelAndByThirdsOfTheRankedValuesWidestSpreadFirst) {
  const std::string table = Printed(SixPictures(), false);
  const size_t tone = table.find("tone");
  const size_t style = table.find("style");
  ASSERT_NE(tone, std::string::npos);
  ASSERT_NE(style, std::string::npos);
  EXPECT_LT(tone, style) << table;
  // Thirds: 0.1, 0.2 | 0.3, 0.5 | 0.7, 0.9.
  EXPECT_NE(table.find("spread 100.0 %:  0.10..0.20 2/2 (100 %)  0.30..0.50 1/2 (50 %)  0.70..0.90 0/2 (0 %)"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("spread  0.0 %:  none 1/2 (50 %)  short 1/2 (50 %)  long 1/2 (50 %)"), std::string::npos)
      << table;
}

TEST(HitBreakdownTest, WritesOneLinePerPictureUnderAHeader) {
  const std::string rows = Printed(SixPictures(), true);
  EXPECT_EQ(rows.substr(0, rows.find('\n')), "seed\thit\tstyle\ttone");
  EXPECT_NE(rows.find("\n101\t1\tnone\t0.1000\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\n104\t0\tlong\t0.7000\n"), std::string::npos) << rows;
}

}  // namespace
