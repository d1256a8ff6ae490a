/*
 * Checks a resizable curve of four-component points and a filter that averages image pixels under
 * a tent-shaped weight. The curve refuses indices outside its count and reports that through the
 * return value. The filter is given half widths and a centre first; weight and sample then work
 * from both, and sample writes one three-byte pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scenegraph/filter_kernel_pyramid.h"
#include "scenegraph/spline.h"

namespace {

TEST(SplineTest, ResizeKeepsPointsOnlyForTheSameCount) {
  QVSG_SPLINE spline;
  EXPECT_EQ(spline.getCount(), 0);
  spline.resize(3);
  ASSERT_EQ(spline.getCount(), 3);
  EXPECT_TRUE(spline.setPoint(2, {1, 2, 3, 4}));
  spline.resize(3);
  QVSG_SPLINEPOINT p{};
  EXPECT_TRUE(spline.getPoint(2, &p));
  EXPECT_EQ(p.w, 4);
  // A negative count empties the curve instead of failing.
  spline.resize(-2);
  EXPECT_EQ(spline.getCount(), 0);
}

TEST(SplineTest, IndicesOutsideTheCurveAreRefused) {
  QVSG_SPLINE spline;
  spline.resize(2);
  // The nines show that a refused read leaves the output as it was.
  QVSG_SPLINEPOINT out{9, 9, 9, 9};
  EXPECT_FALSE(spline.getPoint(-1, &out));
  EXPECT_FALSE(spline.getPoint(2, &out));
  EXPECT_EQ(out.x, 9);
  EXPECT_FALSE(spline.setPoint(2, out));
}

TEST(SplineTest, CopyTakesEveryPoint) {
  QVSG_SPLINE a;
  a.resize(4);
  for (int i = 0; i < 4; ++i) a.setPoint(i, {float(i), 0, 0, 1});
  QVSG_SPLINE b;
  // The target starts with a different count, so copy has to resize it from 1 to 4 points.
  b.resize(1);
  EXPECT_EQ(b.copy(a), &b);
  ASSERT_EQ(b.getCount(), 4);
  QVSG_SPLINEPOINT p{};
  b.getPoint(3, &p);
  EXPECT_EQ(p.x, 3);
}

// A 10 x 10 image whose pixel (x, y) is (x, y, x + y).
std::vector<uint8_t> Gradient() {
  std::vector<uint8_t> pixels(10 * 10 * 3);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      uint8_t* p = &pixels[(y * 10 + x) * 3];
      // Steps of 20 keep the largest value at 180, inside a byte, and make averages easy to tell
      // apart. Pixel (5, 5) is {100, 100, 10}.
      p[0] = static_cast<uint8_t>(x * 20);
      p[1] = static_cast<uint8_t>(y * 20);
      p[2] = static_cast<uint8_t>(x + y);
    }
  }
  return pixels;
}

TEST(FilterKernelTest, WeightIsATent) {
  QVSG_FILTERKERNEL_PYRAMID k;
  k.setHalfWidths(1, 1);
  k.setCentre(5, 5);
  // The weight is the product of one tent per axis: half a pixel off on both gives 0.5 * 0.5 =
  // 0.25, and at the full half width it reaches 0.
  struct Case {
    float x, y, weight;
  } const cases[] = {{5, 5, 1}, {5.5f, 5, 0.5f}, {4.5f, 5, 0.5f}, {6, 6, 0}, {6.01f, 5, 0},
                     {5.5f, 5.5f, 0.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(k.weight(c.x, c.y), c.weight) << c.x << "," << c.y;
  EXPECT_TRUE(k.isValid());
}

TEST(FilterKernelTest, SampleAtAPixelCentreIsThatPixel) {
  const std::vector<uint8_t> image = Gradient();
  QVSG_FILTERKERNEL_PYRAMID k;
  k.setHalfWidths(1, 1);
  k.setCentre(5, 5);
  uint8_t out[3];
  k.sample(out, image.data(), 10, 10);
  EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{100, 100, 10}));
}

TEST(FilterKernelTest, SampleBetweenPixelsAveragesThem) {
  const std::vector<uint8_t> image = Gradient();
  QVSG_FILTERKERNEL_PYRAMID k;
  k.setHalfWidths(1, 1);
  // Four pixels share this centre with weight 0.25 each. The first channel is (0 + 20 + 0 + 20) /
  // 4 = 10 and the third (0 + 1 + 1 + 2) / 4 = 1.
  k.setCentre(0.5f, 0.5f);
  uint8_t out[3];
  k.sample(out, image.data(), 10, 10);
  EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{10, 10, 1}));
}

TEST(FilterKernelTest, PixelsOutsideTheImageCountAsWhite) {
  const std::vector<uint8_t> image = Gradient();
  QVSG_FILTERKERNEL_PYRAMID k;
  k.setHalfWidths(1, 1);
  k.setCentre(-0.5f, 2);
  uint8_t out[3];
  k.sample(out, image.data(), 10, 10);
  // Column -1 (white) and column 0, each with weight 0.5 in row 2.
  EXPECT_EQ(out[0], (255 + 0) / 2);
  // The exact mean is 147.5 and 147 is expected, so the fraction is cut off, not rounded.
  EXPECT_EQ(out[1], (255 + 40) / 2);
  EXPECT_EQ(out[2], (255 + 2) / 2);
}

TEST(FilterKernelTest, NoWeightFallsBackToTheNearestPixel) {
  const std::vector<uint8_t> image = Gradient();
  QVSG_FILTERKERNEL_PYRAMID k;
  k.setHalfWidths(0.4f, 0.4f);
  k.setCentre(3.5f, 6.5f);  // no pixel centre under the kernel
  uint8_t out[3];
  k.sample(out, image.data(), 10, 10);
  // The nearest centres are 0.5 away, beyond the half width of 0.4, so the weights sum to 0. The
  // tie goes upwards, to pixel (4, 7).
  EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{80, 140, 11}));
  // With zero half widths the centre itself must still weigh 1, with no division by zero.
  k.setHalfWidths(0, 0);
  k.setCentre(2, 3);
  EXPECT_EQ(k.weight(2, 3), 1.0f);
  k.sample(out, image.data(), 10, 10);
  EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{40, 60, 5}));
}

}  // namespace
