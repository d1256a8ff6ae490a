// The outline's edge of a drawn picture and the profile points moved onto
// it: the edge lies half a pixel beyond the outermost drawn pixel on the
// side the face looks to, rows without a drawn pixel are skipped, and only
// the profile contour points move (along their rounded row).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "modeltrain/profile_edge.h"

namespace {

// A picture of `rows` (one string per row): '#' drawn, '.' empty.
struct Drawn {
  std::vector<int16_t> ids;
  int32_t width = 0, height = 0;
};

Drawn Picture(const std::vector<std::string>& rows) {
  Drawn d;
  d.height = static_cast<int32_t>(rows.size());
  d.width = static_cast<int32_t>(rows[0].size());
  for (const std::string& row : rows) {
    for (char c : row) d.ids.push_back(c == '#' ? 3 : -1);
  }
  return d;
}

using Edge = std::vector<std::pair<double, double>>;

TEST(ProfileEdge, OutermostDrawnPixelPerRow) {
  // Row 1 holds a drawn pixel apart from the head (an ear standing out at
  // the back): facing left it is the edge, facing right the head is.
  const Drawn d = Picture({"......",
                           "#.###.",
                           "......",
                           "..####",
                           "...#.."});
  struct Case {
    bool facingRight;
    Edge expected;
  };
  const Case cases[] = {
      {true, {{4.5, 1}, {5.5, 3}, {3.5, 4}}},
      {false, {{-0.5, 1}, {1.5, 3}, {2.5, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facingRight ? "facing right" : "facing left");
    EXPECT_EQ(modeltrain::OutlineEdge(d.ids, d.width, d.height, c.facingRight), c.expected);
  }
}

TEST(ProfileEdge, SizesThatDisagreeGiveNoEdge) {
  const Drawn d = Picture({"##", "##"});
  EXPECT_TRUE(modeltrain::OutlineEdge(d.ids, 3, 2, true).empty());
  EXPECT_TRUE(modeltrain::OutlineEdge(d.ids, 0, 4, true).empty());
  EXPECT_TRUE(modeltrain::OutlineEdge({}, 0, 0, false).empty());
}

TEST(ProfileEdge, ProfilePointsMoveAlongTheirRow) {
  const Edge edge = {{10.5, 2}, {12.5, 3}, {11.5, 5}};
  modeltrain::PicturePoints points = {
      {"DN1", {7.0, 2.4}},    // row 2
      {"DN2", {20.0, 2.6}},   // rounds to row 3, from outside the outline
      {"DN47", {9.0, 4.9}},   // row 5
      {"DN3", {8.0, 4.0}},    // row 4 has no edge: stays
      {"DN48", {1.0, 2.0}},   // not a profile contour point
      {"S9", {1.0, 3.0}},     // a named point, even on an edge row
  };
  modeltrain::MoveProfilePointsToOutline(edge, &points);
  const std::pair<const char*, std::pair<double, double>> expected[] = {
      {"DN1", {10.5, 2}}, {"DN2", {12.5, 3}}, {"DN47", {11.5, 5}},
      {"DN3", {8.0, 4.0}}, {"DN48", {1.0, 2.0}}, {"S9", {1.0, 3.0}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.first);
    EXPECT_EQ(points.at(e.first), e.second);
  }
}

}  // namespace
