// qvzep-eval's point offsets: the stretch of each axis (a head drawn
// narrower, taller or shallower than the truth), kept apart per kind of
// job, and the points that miss most.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "point_offsets.h"

namespace {

using qvzep_eval::PointOffset;
using qvzep_eval::PointOffsetTable;

// A symmetric cloud of truth points; the head has them scaled by `scale`
// per axis.
std::vector<PointOffset> ScaledCloud(synth::Vec3 scale) {
  std::vector<PointOffset> offsets;
  const double coordinates[] = {-0.5, -0.2, 0.3, 0.4};
  int n = 0;
  for (double x : coordinates) {
    for (double y : coordinates) {
      for (double z : coordinates) {
        const synth::Vec3 truth{x, y, z};
        const synth::Vec3 head{x * scale.x, y * scale.y, z * scale.z};
        offsets.push_back({"P" + std::to_string(n++), truth, head - truth});
      }
    }
  }
  return offsets;
}

TEST(PointOffsetTableTest, StretchFindsTheAxisOnWhichTheHeadIsTooSmallOrLarge) {
  struct Case {
    const char* what;
    synth::Vec3 scale;
    synth::Vec3 stretch;
  };
  const Case cases[] = {
      {"exact", {1, 1, 1}, {0, 0, 0}},
      {"15 % narrower", {0.85, 1, 1}, {-0.15, 0, 0}},
      {"taller and shallower", {1, 1.1, 0.8}, {0, 0.1, -0.2}},
  };
  for (const Case& c : cases) {
    PointOffsetTable table;
    table.Add("front", ScaledCloud(c.scale));
    const synth::Vec3 s = table.Stretch("front");
    EXPECT_NEAR(s.x, c.stretch.x, 1e-12) << c.what;
    EXPECT_NEAR(s.y, c.stretch.y, 1e-12) << c.what;
    EXPECT_NEAR(s.z, c.stretch.z, 1e-12) << c.what;
  }
}

TEST(PointOffsetTableTest, KindsOfJobStayApartAndJobsAverage) {
  PointOffsetTable table;
  table.Add("front", ScaledCloud({0.8, 1, 1}));
  table.Add("front + side", ScaledCloud({1, 1, 1}));
  table.Add("front + side", ScaledCloud({1, 1, 1.2}));
  EXPECT_NEAR(table.Stretch("front").x, -0.2, 1e-12);
  EXPECT_NEAR(table.Stretch("front + side").x, 0, 1e-12);
  EXPECT_NEAR(table.Stretch("front + side").z, 0.1, 1e-12);
  const synth::Vec3 none = table.Stretch("automatic front");
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(table.Worst("automatic front", 5).size(), 0u);
  // Two jobs of the second kind: every point counted twice.
  for (const auto& row : table.Worst("front + side", 100)) EXPECT_EQ(row.jobs, 2) << row.id;
}

TEST(PointOffsetTableTest, WorstListsPointsByFallingRmsWithTheirSignedMean) {
  PointOffsetTable table;
  // "EAL1" misses inward by 0.1 in one job and 0.3 in the other (its truth
  // 0.5 and 0.52 out, 0.51 on average); "FT" up by 0.05 then down by 0.05
  // (no mean, but an RMS); "EYL3" is exact.
  table.Add("front", {{"EAL1", {0.5, 0, 0}, {-0.1, 0, 0}},
                      {"FT", {0, 0.5, 0}, {0, 0.05, 0}},
                      {"EYL3", {0.2, 0.2, 0}, {0, 0, 0}}});
  table.Add("front", {{"EAL1", {0.52, 0, 0}, {-0.3, 0, 0}},
                      {"FT", {0, 0.5, 0}, {0, -0.05, 0}},
                      {"EYL3", {0.2, 0.2, 0}, {0, 0, 0}}});
  const auto rows = table.Worst("front", 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "EAL1");
  EXPECT_NEAR(rows[0].mean.x, -0.2, 1e-12);
  EXPECT_NEAR(rows[0].truth.x, 0.51, 1e-12);
  EXPECT_NEAR(rows[0].rms, std::sqrt((0.01 + 0.09) / 2), 1e-12);
  EXPECT_EQ(rows[1].id, "FT");
  EXPECT_NEAR(rows[1].mean.y, 0, 1e-12);
  EXPECT_NEAR(rows[1].rms, 0.05, 1e-12);
  const std::string text = table.Markdown(3);
  EXPECT_NE(text.find("| EAL1 | 2 | 0.2236 | -0.2000 | +0.0000 | +0.0000 | +0.5100 | +0.0000 | +0.0000 |"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("| EYL3 |"), std::string::npos);
}

}  // namespace
