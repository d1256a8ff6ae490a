// Traces of the triangle rasteriser: which samples reach the target, in
// which order, and with which interpolated values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "finishing/triangle_rasteriser.h"

namespace {

struct Sample {
  int x;
  int y;
  bool operator==(const Sample& o) const { return x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const Sample& s) { return os << "(" << s.x << ", " << s.y << ")"; }

// A grid that records every sample with the values the triangle exposes.
class RecordingTarget : public ZEPRasterTarget {
 public:
  RecordingTarget(uint32_t width, uint32_t height) : width_(width), height_(height) {}
  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }
  void WriteSample(int x, int y, const ZEPTRIANGLE& t) override {
    samples.push_back({x, y});
    positionX.push_back(t.PositionX());
    positionY.push_back(t.PositionY());
    photoU3.push_back(t.PhotoU(3));
    photoV9.push_back(t.PhotoV(9));
  }

  std::vector<Sample> samples;
  std::vector<float> positionX, positionY, photoU3, photoV9;

 private:
  uint32_t width_;
  uint32_t height_;
};

// A triangle given by its corners in pixels of a grid of size w x h; its
// world position is the pixel position, photo layer 3 carries u = x / 10
// and layer 9 carries v = y + 100.
ZEPTRIANGLE PixelTriangle(const float corners[3][2], uint32_t w, uint32_t h) {
  ZEPTRIANGLE t;
  float tex[3][2], pos[3][4], photo3[3][2], photo9[3][2];
  const float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    tex[k][0] = corners[k][0] / static_cast<float>(w - 1);
    tex[k][1] = corners[k][1] / static_cast<float>(h - 1);
    pos[k][0] = corners[k][0];
    pos[k][1] = corners[k][1];
    pos[k][2] = 7.0f;
    pos[k][3] = 1.0f;
    photo3[k][0] = corners[k][0] / 10.0f;
    photo3[k][1] = 0.0f;
    photo9[k][0] = 0.0f;
    photo9[k][1] = corners[k][1] + 100.0f;
  }
  t.SetTexCoords(tex);
  t.SetPositions(pos);
  t.SetNormals(normals);
  t.SetPhotoTexCoords(3, photo3);
  t.SetPhotoTexCoords(9, photo9);
  return t;
}

struct TraceCase {
  std::string name;
  uint32_t width, height;
  float corners[3][2];  // pixels
  std::vector<Sample> expected;
};

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, SamplesInOrder) {
  const TraceCase& c = GetParam();
  ZEPTRIANGLE t = PixelTriangle(c.corners, c.width, c.height);
  RecordingTarget target(c.width, c.height);
  t.Rasterise(target);
  EXPECT_EQ(target.samples, c.expected);
}

// Pixel corners on a 5 x 5 grid map to exact unit coordinates (x / 4).
const TraceCase kTraces[] = {
    // Corners sorted (0,0) (4,0) (0,4): the upper part is the single row 0
    // with both ends at corner 0; the lower part walks from edge 1-2 back to
    // edge 0-2, right to left.
    {"HorizontalTopEdge", 5, 5, {{0, 0}, {4, 0}, {0, 4}},
     {{0, 0},
      {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0},
      {3, 1}, {2, 1}, {1, 1}, {0, 1},
      {2, 2}, {1, 2}, {0, 2},
      {1, 3}, {0, 3},
      {0, 4}}},
    // Horizontal bottom edge: the upper part walks left to right (end A on
    // edge 0-1, x = 2 - y / 2; row 3 has n = 4 and step 0.75); the lower
    // part is the single row 4 from corner 1 to edge 0-2 at corner 2.
    {"HorizontalBottomEdge", 5, 5, {{2, 0}, {0, 4}, {4, 4}},
     {{2, 0},
      {1, 1}, {2, 1}, {2, 1},
      {1, 2}, {2, 2}, {3, 2},
      {0, 3}, {1, 3}, {2, 3}, {2, 3}, {3, 3},
      {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4},
      {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}},
    // All corners on row 2: the upper part gives one sample at corner 0, the
    // lower part the span from corner 1 to corner 0; corner 2 is not reached.
    {"SingleRow", 5, 5, {{1, 2}, {3, 2}, {0, 2}}, {{1, 2}, {3, 2}, {2, 2}, {1, 2}}},
    // A vertical segment: every span has n = 0 and one sample at end A; the
    // middle row is walked by both parts.
    {"ZeroWidthSpans", 5, 5, {{2, 0}, {2, 1}, {2, 2}}, {{2, 0}, {2, 1}, {2, 1}, {2, 2}}},
    // All corners equal: one sample per part.
    {"AllCornersEqual", 5, 5, {{1, 1}, {1, 1}, {1, 1}}, {{1, 1}, {1, 1}}},
    // Ends inside one pixel at a fractional x: n = 1, two samples there.
    {"FractionalColumn", 5, 5, {{2.5f, 0}, {2.5f, 0}, {2.5f, 0}}, {{2, 0}, {2, 0}, {2, 0}, {2, 0}}},
    // Fractional first row: rows at 0.5, 1.5, 2.5 truncate to 0, 1, 2.
    {"FractionalRows", 5, 5, {{0, 0.5f}, {0, 0.5f}, {0, 2.5f}}, {{0, 0}, {0, 0}, {0, 1}, {0, 2}}},
    // Partial overlap: the corners (-2,-2) (3,-2) (-2,3) reach outside; only
    // samples that truncate into the grid arrive. Rows -2 and -1 and the
    // columns -1 and -2 of rows 0 to 3 are dropped.
    {"PartialOverlap", 5, 5, {{-2, -2}, {3, -2}, {-2, 3}}, {{1, 0}, {0, 0}, {0, 1}}},
    // Overlap by the single pixel (4, 4): nothing outside arrives.
    {"SinglePixelOverlap", 5, 5, {{4, 4}, {8, 4}, {4, 8}}, {{4, 4}, {4, 4}}},
    // Box entirely outside.
    {"OutsideLeft", 5, 5, {{-4, 0}, {-1.5f, 0}, {-4, 4}}, {}},
    {"OutsideBelow", 5, 5, {{0, 5.5f}, {4, 5.5f}, {0, 9}}, {}},
    // A first row at 4.5 still truncates into row 4.
    {"LastRowFractional", 5, 5, {{0, 4.5f}, {2, 4.5f}, {0, 9}}, {{0, 4}, {2, 4}, {1, 4}, {0, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Rasteriser, TraceTest, ::testing::ValuesIn(kTraces),
                         [](const auto& info) { return info.param.name; });

TEST(TriangleRasteriser, InterpolatedValuesFollowTheSample) {
  const float corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
  ZEPTRIANGLE t = PixelTriangle(corners, 5, 5);
  RecordingTarget target(5, 5);
  t.Rasterise(target);
  ASSERT_EQ(target.samples.size(), 16u);
  for (size_t i = 0; i < target.samples.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(target.positionX[i], static_cast<float>(target.samples[i].x));
    EXPECT_FLOAT_EQ(target.positionY[i], static_cast<float>(target.samples[i].y));
    EXPECT_FLOAT_EQ(target.photoU3[i], static_cast<float>(target.samples[i].x) / 10.0f);
    EXPECT_FLOAT_EQ(target.photoV9[i], static_cast<float>(target.samples[i].y) + 100.0f);
  }
}

TEST(TriangleRasteriser, SpanWalksFromEndAWithFractionalSteps) {
  // Corners (0,0) (3,0) (0,2) on a 4 x 3 grid; lower part row 1: end A on edge
  // 1-2 at x = 1.5, end B at x = 0: n = 2, samples at 1.5, 0.75, 0.
  const float corners[3][2] = {{0, 0}, {3, 0}, {0, 2}};
  ZEPTRIANGLE t = PixelTriangle(corners, 4, 3);
  RecordingTarget target(4, 3);
  t.Rasterise(target);
  const std::vector<Sample> expected = {{0, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0},
                                        {1, 1}, {0, 1}, {0, 1}, {0, 2}};
  ASSERT_EQ(target.samples, expected);
  EXPECT_FLOAT_EQ(target.positionX[5], 1.5f);
  EXPECT_FLOAT_EQ(target.positionX[6], 0.75f);
  EXPECT_FLOAT_EQ(target.positionX[7], 0.0f);
}

struct RejectCase {
  std::string name;
  float tex[3][2];  // unit coordinates
};

class RejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectTest, WritesNothing) {
  ZEPTRIANGLE t;
  t.SetTexCoords(GetParam().tex);
  RecordingTarget target(8, 8);
  t.Rasterise(target);
  EXPECT_TRUE(target.samples.empty());
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const RejectCase kRejects[] = {
    {"NaNCorner", {{0, 0}, {1, 0}, {kNaN, 1}}},
    {"InfiniteCorner", {{0, 0}, {kInf, 0}, {0, 1}}},
    {"NegativeInfiniteCorner", {{0, -kInf}, {1, 0}, {0, 1}}},
    {"BeyondFloatPixelResolution", {{-1e30f, 0}, {1, 0}, {0, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Rasteriser, RejectTest, ::testing::ValuesIn(kRejects),
                         [](const auto& info) { return info.param.name; });

TEST(TriangleRasteriser, EmptyTargetGetsNothing) {
  const float tex[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  ZEPTRIANGLE t;
  t.SetTexCoords(tex);
  RecordingTarget target(0, 4);
  t.Rasterise(target);
  EXPECT_TRUE(target.samples.empty());
}

// Far-out texture coordinates that overlap the grid: the walk is bounded by
// the grid, every sample lies inside it, and the triangle's part inside the
// grid is covered.
struct FarCase {
  std::string name;
  float tex[3][2];
};

class FarOutTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarOutTest, OnlyInsideSamplesAndBoundedWork) {
  ZEPTRIANGLE t;
  t.SetTexCoords(GetParam().tex);
  RecordingTarget target(8, 8);
  t.Rasterise(target);
  ASSERT_FALSE(target.samples.empty());
  EXPECT_LT(target.samples.size(), 2000u);
  bool covered[8][8] = {};
  for (const Sample& s : target.samples) {
    ASSERT_GE(s.x, 0);
    ASSERT_LT(s.x, 8);
    ASSERT_GE(s.y, 0);
    ASSERT_LT(s.y, 8);
    covered[s.y][s.x] = true;
  }
  EXPECT_TRUE(covered[0][0]);
}

const FarCase kFarOut[] = {
    {"FarLeft", {{-1e6f, 0}, {1, 0}, {0, 1}}},
    {"FarAbove", {{0, -1e6f}, {1, 1}, {0, 1}}},
    {"FarBothWays", {{-3e5f, -3e5f}, {3e5f, -3e5f}, {0, 3e5f}}},
    {"JustInsideResolution", {{-2e6f, -2e6f}, {2e6f, 0}, {0, 2e6f}}},
};

INSTANTIATE_TEST_SUITE_P(Rasteriser, FarOutTest, ::testing::ValuesIn(kFarOut),
                         [](const auto& info) { return info.param.name; });

TEST(TriangleRasteriser, SetPhotoTexCoordsIgnoresLayersOutsideTheRange) {
  const float corners[3][2] = {{1, 1}, {1, 1}, {1, 1}};
  ZEPTRIANGLE t = PixelTriangle(corners, 5, 5);
  const float junk[3][2] = {{9, 9}, {9, 9}, {9, 9}};
  t.SetPhotoTexCoords(-1, junk);
  t.SetPhotoTexCoords(10, junk);
  RecordingTarget target(5, 5);
  t.Rasterise(target);
  ASSERT_EQ(target.samples.size(), 2u);
  EXPECT_FLOAT_EQ(target.photoU3[0], 0.1f);
  EXPECT_FLOAT_EQ(t.PhotoU(10), 0.0f);
  EXPECT_FLOAT_EQ(t.PhotoV(-1), 0.0f);
}

TEST(TriangleRasteriser, ResetZeroesPositions) {
  const float corners[3][2] = {{1, 1}, {1, 1}, {1, 1}};
  ZEPTRIANGLE t = PixelTriangle(corners, 5, 5);
  t.Reset();
  RecordingTarget target(5, 5);
  t.Rasterise(target);
  ASSERT_EQ(target.samples.size(), 2u);
  EXPECT_FLOAT_EQ(target.positionX[0], 0.0f);
  EXPECT_FLOAT_EQ(target.photoU3[0], 0.1f);
}

}  // namespace
