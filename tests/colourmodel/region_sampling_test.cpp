// Region sampling: every shape's count against what its passes visit, the
// patch features and statistics pixels, the capacity of the collect
// functions, and the contour masks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"

namespace {

// A picture whose every pixel differs: R = 7x + 3y, G = 5x + 11y, B = x y.
QV_Bitmap PatternPicture(int32_t w, int32_t h) {
  QV_Bitmap image(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The bytes go in as blue, green, red, so index 2 of a pixel is red in the checks below. The
      // casts wrap values past 255: at (23, 23) green is 368 and is stored as 112.
      image.SetPixel(x, y,
                     QVPixel{static_cast<uint8_t>(x * y), static_cast<uint8_t>(5 * x + 11 * y),
                             static_cast<uint8_t>(7 * x + 3 * y)});
    }
  }
  return image;
}

// A tree with one leaf (the root), so that every position accumulates into
// leaf 0.
struct OneLeafTree {
  QVClusterTree tree;
  OneLeafTree() {
    tree.SetDepthLimit(-1);
    QVFloatVector v(12, true);
    tree.Build(&v, 1);
  }
};

// One shape under the names of its family.
struct ShapeCase {
  std::string name;
  RegionShape shape;
  // Adds the shape's number of patches to its argument instead of setting it.
  std::function<void(int32_t&)> count;
  // Takes the sample array, its capacity, the picture and the index of the next free sample, which
  // the call advances.
  std::function<void(QVFloatVector*, int32_t, const QV_Bitmap&, int32_t&)> sampleChroma;
  std::function<void(QVFloatVector*, int32_t, const QV_Bitmap&, int32_t&)> sampleRgb;
  // Takes the picture, a scratch probe and the tree, then the red, green and blue sums and the
  // pixel count, each with one entry per leaf.
  std::function<void(const QV_Bitmap&, QVFloatVector&, const QVClusterTree&, float*, float*,
                     float*, float*)>
      rgbMeans;
};

ShapeCase Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ShapeCase c;
  c.name = "rect";
  c.shape = RegionShape::Rectangle(x0, y0, x1, y1);
  // The lambdas capture by value because they are called from the case list long after these
  // parameters are gone.
  c.count = [=](int32_t& n) { CountRectPatches(x0, y0, x1, y1, n); };
  c.sampleChroma = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    // The last argument is the number of values each sample receives: 8 for chroma, two channels
    // of a 2 x 2 patch, and 12 for RGB.
    SampleRectChroma(x0, y0, x1, y1, s, cap, im, next, 8);
  };
  c.sampleRgb = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    SampleRectRgb(x0, y0, x1, y1, s, cap, im, next, 12);
  };
  c.rgbMeans = [=](const QV_Bitmap& im, QVFloatVector& p, const QVClusterTree& t, float* a,
                   float* b, float* d, float* n) {
    // The trailing 1 is the length of the accumulators in leaves; leaf 0 of the one-leaf tree just
    // fits.
    AccumulateRectRgbMeans(x0, y0, x1, y1, im, p, t, a, b, d, n, 1);
  };
  return c;
}

ShapeCase Wedge(int32_t x0, int32_t y0, int32_t yEnd, float h, float w) {
  ShapeCase c;
  c.name = "wedge";
  c.shape = RegionShape::Wedge(x0, y0, yEnd, h, w);
  c.count = [=](int32_t& n) { CountWedgePatches(x0, y0, yEnd, h, w, n); };
  c.sampleChroma = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    SampleWedgeChroma(x0, y0, yEnd, h, w, s, cap, im, next, 8);
  };
  c.sampleRgb = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    SampleWedgeRgb(x0, y0, yEnd, h, w, s, cap, im, next, 12);
  };
  c.rgbMeans = [=](const QV_Bitmap& im, QVFloatVector& p, const QVClusterTree& t, float* a,
                   float* b, float* d, float* n) {
    AccumulateWedgeRgbMeans(x0, y0, yEnd, h, w, im, p, t, a, b, d, n, 1);
  };
  return c;
}

ShapeCase Triangle(int32_t type, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  using F = ZEPColourModelFitter;
  ShapeCase c;
  // The type goes into the name so that a failure trace tells the triangles apart; they differ in
  // little else.
  c.name = "triangle " + std::to_string(type);
  c.shape = RegionShape::Triangle(type, x0, y0, x1, y1);
  c.count = [=](int32_t& n) { F::CountTrianglePatches(type, x0, y0, x1, y1, n); };
  c.sampleChroma = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    F::SampleTriangleChroma(type, x0, y0, x1, y1, s, cap, im, next, 8);
  };
  c.sampleRgb = [=](QVFloatVector* s, int32_t cap, const QV_Bitmap& im, int32_t& next) {
    F::SampleTriangleRgb(type, x0, y0, x1, y1, s, cap, im, next, 12);
  };
  c.rgbMeans = [=](const QV_Bitmap& im, QVFloatVector& p, const QVClusterTree& t, float* a,
                   float* b, float* d, float* n) {
    F::AccumulateTriangleRgbMeans(type, x0, y0, x1, y1, im, p, t, a, b, d, n, 1);
  };
  return c;
}

// Positions of a shape by its definition, written out independently of
// the library: rows outer, columns inner, every `step`-th.
std::vector<std::pair<int32_t, int32_t>> Positions(const RegionShape& s, int32_t step) {
  std::vector<std::pair<int32_t, int32_t>> out;
  // Both ends are inclusive, and a row whose last column lies before its first adds nothing.
  auto add_row = [&](int32_t y, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; x += step) out.emplace_back(x, y);
  };
  if (s.kind == RegionShape::kRectangle) {
    // x1 and y1 are exclusive here. Rect(5, 5, 5, 9) gives columns 5 to 4 and the reversed Rect(6,
    // 2, 1, 9) gives 6 to 0, so both are empty.
    for (int32_t y = s.y0; y < s.y1; y += step) add_row(y, s.x0, s.x1 - 1);
  } else if (s.kind == RegionShape::kWedge) {
    // The negated comparison also catches NaN, which a plain height <= 0 would let through.
    // Infinity needs its own test, since the row offset below could not be converted to an
    // integer.
    if (!(s.height > 0.0f) || !std::isfinite(s.height)) return out;
    // The wedge starts 0.8 of its height below y0. For Wedge(4, 2, 30, 10, 6) the first row is 2 +
    // 8 = 10, where e = 9 / 10 * 6 = 5.4 gives columns 4 to 9. With yEnd = 9 the same wedge has no
    // rows.
    for (int32_t y = s.y0 + static_cast<int32_t>(0.8f * s.height); y < s.y1; y += step) {
      const double e = static_cast<double>(y - s.y0 + 1) / s.height * s.width;
      // The sign is tested before the conversion because truncation goes toward zero: an e of -0.5
      // would become 0 and add a column.
      if (e >= 0) add_row(y, s.x0, s.x0 + static_cast<int32_t>(e));
    }
  } else if (s.kind == RegionShape::kTriangle) {
    for (int32_t y = s.y0; y < s.y1; y += step) {
      // The division is reached only when y1 > y0, as the loop has no rows otherwise. t is 0 on
      // the first row and stays below 1, because y1 is exclusive.
      const double t = static_cast<double>(y - s.y0) / (s.y1 - s.y0);
      const double span = s.x1 - s.x0;
      // Types 1 and 2 start at x0, types 3 and 4 end at x1, which is inclusive here, unlike in a
      // rectangle. Types 1 and 4 narrow downwards, 2 and 3 widen. For corners (3, 4) and (17, 19),
      // row 9 has t = 1/3 and span 14, so the types cover columns 3-12, 3-7, 12-17 and 7-17.
      switch (s.triangleType) {
        case 1: add_row(y, s.x0, s.x0 + static_cast<int32_t>((1 - t) * span)); break;
        case 2: add_row(y, s.x0, s.x0 + static_cast<int32_t>(t * span)); break;
        case 3: add_row(y, s.x0 + static_cast<int32_t>((1 - t) * span), s.x1); break;
        case 4: add_row(y, s.x0 + static_cast<int32_t>(t * span), s.x1); break;
        default: break;
      }
    }
  }
  return out;
}

std::vector<ShapeCase> AllShapes() {
  // Besides ordinary shapes the list holds empty and reversed rectangles, a wedge that ends before
  // its first row, wedges of zero, negative, NaN and infinite height or negative width, the
  // unknown triangle types 0 and 5, and shapes with negative coordinates.
  return {Rect(2, 3, 5, 8),           Rect(-3, -2, 4, 3),          Rect(5, 5, 5, 9),
          Rect(6, 2, 1, 9),           Wedge(4, 2, 30, 10.0f, 6.0f), Wedge(4, 2, 9, 10.0f, 6.0f),
          Wedge(4, 2, 30, 0.0f, 6.0f), Wedge(4, 2, 30, -3.0f, 6.0f), Wedge(4, 2, 30, NAN, 6.0f),
          Wedge(4, 2, 30, INFINITY, 6.0f), Wedge(4, 2, 30, 5.0f, -2.0f),
          Triangle(1, 3, 4, 17, 19),
          Triangle(2, 3, 4, 17, 19),  Triangle(3, 3, 4, 17, 19),   Triangle(4, 3, 4, 17, 19),
          Triangle(0, 3, 4, 17, 19),  Triangle(5, 3, 4, 17, 19),   Triangle(2, -5, -6, 8, 7)};
}

}  // namespace

TEST(RegionSamplingTest, CountsEqualTheSamplesCollectedForEveryShape) {
  // Some shapes leave this picture: one wedge runs down to row 29 and one rectangle starts at (-3,
  // -2). The comparisons therefore cover pixels outside it too.
  const QV_Bitmap image = PatternPicture(24, 24);
  OneLeafTree one;
  for (const ShapeCase& c : AllShapes()) {
    SCOPED_TRACE(c.name);
    const auto sampleGrid = Positions(c.shape, 2);
    int32_t count = 5;  // the count functions add to what is there
    c.count(count);
    // This has to be an ASSERT: n sizes the sample array and bounds the index into sampleGrid
    // below.
    ASSERT_EQ(count - 5, static_cast<int32_t>(sampleGrid.size()));
    const int32_t n = count - 5;
    // The spare slot exposes a pass that visits more positions than were counted. With exactly n
    // slots the capacity would cut it off and next would still equal n.
    std::vector<QVFloatVector> samples(n + 1);
    int32_t next = 0;
    c.sampleChroma(samples.data(), n + 1, image, next);
    EXPECT_EQ(next, n);
    // The RGB pass starts again at slot 0 and refills the samples the chroma pass left, so their
    // length must change from 8 to 12.
    next = 0;
    c.sampleRgb(samples.data(), n + 1, image, next);
    ASSERT_EQ(next, n);
    for (int32_t i = 0; i < n; ++i) {
      const auto [x, y] = sampleGrid[i];
      ASSERT_EQ(samples[i].count, 12);
      // The values are grouped by channel, four per channel: red from 0, green from 4, blue from
      // 8. Index 7 = 4 + 3 is thus green at (x + 1, y + 1), and 9 = 8 + 1 is blue at (x + 1, y).
      EXPECT_EQ(samples[i].data[0], image.PixelAt(x, y)[2]);
      EXPECT_EQ(samples[i].data[7], image.PixelAt(x + 1, y + 1)[1]);
      EXPECT_EQ(samples[i].data[9], image.PixelAt(x + 1, y)[0]);
    }
    // The mean pass visits the full grid, each statistics pixel once.
    const auto fullGrid = Positions(c.shape, 1);
    float sums[3] = {0, 0, 0}, counts = 0;
    QVFloatVector probe(12, true);
    c.rgbMeans(image, probe, one.tree, &sums[0], &sums[1], &sums[2], &counts);
    EXPECT_EQ(counts, static_cast<float>(fullGrid.size()));
    double expectRed = 0;
    // The statistics pixel of a patch at (x, y) is its lower right one, (x + 1, y + 1).
    for (const auto& [x, y] : fullGrid) expectRed += image.PixelAt(x + 1, y + 1)[2];
    // The absolute part keeps the tolerance above zero for empty shapes, whose expected sum is 0.
    EXPECT_NEAR(sums[0], expectRed, 1e-6 * expectRed + 1e-3);
  }
}

TEST(RegionSamplingTest, DocumentedCountsAndEmptyWedges) {
  int32_t n = 0;
  CountRectPatches(0, 0, 3, 5, n);
  EXPECT_EQ(n, 6);  // 2 x 3
  n = 0;
  CountWedgePatches(0, 0, 100, 0.0f, 5.0f, n);
  EXPECT_EQ(n, 0);
  // n is not reset between these calls; each must add nothing to the 0 already there. The first
  // row is 10 + int(0.8 * 10) = 18.
  CountWedgePatches(0, 10, 18, 10.0f, 5.0f, n);  // first row 18 is not below 18
  EXPECT_EQ(n, 0);
  ZEPColourModelFitter::CountTrianglePatches(5, 0, 0, 10, 10, n);
  EXPECT_EQ(n, 0);
}

TEST(RegionSamplingTest, CollectStopsAtTheCapacity) {
  const QV_Bitmap image = PatternPicture(16, 16);
  int32_t n = 0;
  CountRectPatches(0, 0, 16, 16, n);
  ASSERT_EQ(n, 64);
  std::vector<QVFloatVector> samples(10);
  // Starting at 7 leaves slots 7, 8 and 9 for 64 positions, so the pass must stop after three.
  int32_t next = 7;
  SampleRectRgb(0, 0, 16, 16, samples.data(), 10, image, next, 12);
  EXPECT_EQ(next, 10);
  // The array is already full here. This wedge does have positions, from row int(0.8 * 2) = 1 on,
  // so only the capacity can stop it.
  SampleWedgeChroma(0, 0, 16, 2.0f, 2.0f, samples.data(), 10, image, next, 8);
  EXPECT_EQ(next, 10);
}

TEST(RegionSamplingTest, FeaturesOutsideTheImageAndOfBlackPixels) {
  QV_Bitmap image(4, 4);
  image.Fill(0);
  std::vector<QVFloatVector> samples(1);
  int32_t next = 0;
  SampleRectChroma(3, 3, 4, 4, samples.data(), 1, image, next, 10);
  ASSERT_EQ(next, 1);
  ASSERT_EQ(samples[0].count, 10);
  // (3, 3) is black; its three neighbours lie outside and read white.
  const float third = static_cast<float>(1.0 / 3.0);
  // Four red and four green chroma values, then zeros up to the requested 10. Black has channel
  // sum 0 and yields 0 rather than a division by zero; white yields 255 / 765.
  const float expect[10] = {0, third, third, third, 0, third, third, third, 0, 0};
  for (int32_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(samples[0].data[i], expect[i]) << i;
  next = 0;
  SampleRectRgb(3, 3, 4, 4, samples.data(), 1, image, next, 12);
  EXPECT_EQ(samples[0].data[0], 0.0f);
  EXPECT_EQ(samples[0].data[3], 255.0f);
  EXPECT_EQ(samples[0].data[11], 255.0f);
}

TEST(RegionSamplingTest, MeansAndCovariancesOfTheStatisticsPixels) {
  const QV_Bitmap image = PatternPicture(20, 20);
  OneLeafTree one;
  QVFloatVector probe(8, true);
  float sr = 0, sg = 0, n = 0;
  AccumulateRectChromaMeans(2, 2, 12, 9, image, probe, one.tree, &sr, &sg, &n, 1);
  // 10 columns by 7 rows: every position counts, not every second one.
  ASSERT_EQ(n, 70.0f);
  const float mr = sr / n, mg = sg / n;
  float vr = 0, vg = 0, crg = 0;
  // The covariance pass needs finished means, so it must follow the mean pass and the division by
  // n. It leaves plain sums of products, which is why the expected values are not divided either.
  AccumulateRectChromaCovariances(2, 2, 12, 9, image, probe, one.tree, &vr, &vg, &crg, &mr, &mg,
                                  1);
  double er = 0, eg = 0, erg = 0;
  // The loops run one pixel further right and down than the rectangle, over its statistics pixels.
  for (int32_t y = 3; y < 10; ++y) {
    for (int32_t x = 3; x < 13; ++x) {
      float r = 0, g = 0;
      PixelChroma(image, x, y, &r, &g);
      er += (r - mr) * static_cast<double>(r - mr);
      eg += (g - mg) * static_cast<double>(g - mg);
      erg += (r - mr) * static_cast<double>(g - mg);
    }
  }
  EXPECT_NEAR(vr, er, 1e-5);
  EXPECT_NEAR(vg, eg, 1e-5);
  EXPECT_NEAR(crg, erg, 1e-5);
  // A leaf past the accumulators' length is not accumulated.
  float none = 0, nr = 0, ng = 0;
  AccumulateRectChromaMeans(2, 2, 12, 9, image, probe, one.tree, &nr, &ng, &none, 0);
  EXPECT_EQ(none, 0.0f);
}

TEST(RegionSamplingTest, MaskedCellsCountAndSampleTheCellPixel) {
  const QV_Bitmap image = PatternPicture(17, 13);
  QV_AlphaBitmap mask(17, 13);
  mask.Fill(0);
  mask.Row(4)[8] = kMaskInsideContour;
  mask.Row(12)[16] = kMaskInsideContour;
  mask.Row(5)[8] = kMaskInsideContour;  // not on a cell
  // Unlike the shape counts, this one overwrites its argument, so the 99 must vanish.
  int32_t n = 99;
  ZEPColourModelFitter::CountMaskedCells(n, mask);
  ASSERT_EQ(n, 2);
  std::vector<QVFloatVector> samples(2);
  int32_t next = 0;
  ZEPColourModelFitter::SampleMaskedRgb(mask, samples.data(), 2, image, next, 6);
  ASSERT_EQ(next, 2);
  EXPECT_EQ(samples[1].count, 6);
  // Cells are collected row by row, so (16, 12) is the second sample. It holds red, green and blue
  // of that single pixel, then zeros up to 6 values.
  EXPECT_EQ(samples[1].data[0], image.PixelAt(16, 12)[2]);
  EXPECT_EQ(samples[1].data[2], image.PixelAt(16, 12)[0]);
  EXPECT_EQ(samples[1].data[3], 0.0f);
}

TEST(RegionSamplingTest, ProfileToChroma) {
  QVFloatVector r(5, true), g(5, true), b(5, true), ro(5, true), go(5, true), bo(5, true);
  r.data[0] = 2;
  g.data[0] = 1;
  b.data[0] = 1;
  r.data[4] = 9;  // beyond 2 halfLength
  g.data[4] = 9;
  b.data[4] = 9;
  // 2 * 1.5 = 3, so entry 4 is out of reach and keeps the zero its output was created with. Entry
  // 0 gives 2 / 4 and 1 / 4.
  ProfileToChroma(r, g, b, ro, go, bo, 1.5f);
  EXPECT_FLOAT_EQ(ro.data[0], 0.5f);
  EXPECT_FLOAT_EQ(bo.data[0], 0.25f);
  EXPECT_EQ(ro.data[1], 0.0f);  // sum 0
  EXPECT_EQ(ro.data[4], 0.0f);
  // A half length past the vectors stops at their end.
  ProfileToChroma(r, g, b, ro, go, bo, 100.0f);
  EXPECT_FLOAT_EQ(ro.data[4], 1.0f / 3.0f);
}

TEST(ContourMaskTest, MarkRowsAboveCurve) {
  QV_AlphaBitmap mask(6, 60);
  auto run = [&](std::vector<float> ys) {
    mask.Fill(0);
    QVFloatVector xs(static_cast<int32_t>(ys.size()), true), yv(static_cast<int32_t>(ys.size()), true);
    for (size_t i = 0; i < ys.size(); ++i) yv.data[i] = ys[i];
    ZEPColourModelFitter::MarkRowsAboveCurve(mask, xs, yv);
    // Counts the marked rows from the top by their last column; the loop after it checks the first
    // column of the rest.
    int32_t rows = 0;
    while (rows < mask.height && mask.Row(rows)[5] == kMaskAboveContour) ++rows;
    for (int32_t y = rows; y < mask.height; ++y) EXPECT_EQ(mask.Row(y)[0], 0);
    return rows;
  };
  // The smallest y decides: 40.7 truncates to 40, so rows 0 to 39 are marked.
  EXPECT_EQ(run({40.7f, 45.0f, 52.0f}), 40);
  EXPECT_EQ(run({500.0f, 600.0f}), 60);  // below the mask: every row, nothing past it
  EXPECT_EQ(run({INFINITY, 1e30f}), 60);
  EXPECT_EQ(run({-4.0f, 20.0f}), 0);
  // A NaN anywhere in the curve marks nothing, even next to a usable value.
  EXPECT_EQ(run({NAN, 20.0f}), 0);
  EXPECT_EQ(run({}), 0);
}

TEST(ContourMaskTest, FillPolygonMaskFillsRowsBetweenDrawnEdges) {
  QV_AlphaBitmap mask(20, 20);
  mask.Fill(0);
  // A diamond: no edge is nearly horizontal.
  QVFloatVector xs(4, false), ys(4, false);
  const float px[4] = {10, 16, 10, 4}, py[4] = {2, 8, 14, 8};
  for (int32_t i = 0; i < 4; ++i) {
    xs.data[i] = px[i];
    ys.data[i] = py[i];
  }
  ZEPColourModelFitter::FillPolygonMask(xs, ys, mask);
  for (int32_t y = 0; y < 20; ++y) {
    // The diamond has centre (10, 8) and radius 6. Row 2 has half width 0, only x = 10; row 8 has
    // 6, x = 4 to 16. The value -1 stands for a row without pixels.
    const int32_t half = y < 2 || y > 14 ? -1 : 6 - std::abs(y - 8);
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = half >= 0 && std::abs(x - 10) <= half;
      EXPECT_EQ(mask.Row(y)[x] == kMaskInsideContour, inside) << x << "," << y;
    }
  }
  // A flat rectangle: its horizontal edges are not drawn, its sides fill
  // the rows between them; points far outside are skipped.
  mask.Fill(0);
  const float qx[4] = {3, 12, 12, 3}, qy[4] = {5, 5, 9, 9};
  for (int32_t i = 0; i < 4; ++i) {
    xs.data[i] = qx[i];
    ys.data[i] = qy[i];
  }
  ZEPColourModelFitter::FillPolygonMask(xs, ys, mask);
  EXPECT_EQ(mask.Row(7)[3], kMaskInsideContour);
  EXPECT_EQ(mask.Row(7)[12], kMaskInsideContour);
  EXPECT_EQ(mask.Row(7)[8], kMaskInsideContour);
  EXPECT_EQ(mask.Row(4)[8], 0);
  mask.Fill(0);
  // 1e9 still fits an int32_t but lies far off the mask, while 1e30 and NaN have no integer value
  // at all.
  const float fx[4] = {-1e9f, 1e9f, 30, -40}, fy[4] = {-1e9f, 1e9f, 1e30f, NAN};
  for (int32_t i = 0; i < 4; ++i) {
    xs.data[i] = fx[i];
    ys.data[i] = fy[i];
  }
  ZEPColourModelFitter::FillPolygonMask(xs, ys, mask);  // must not write outside
}

TEST(ContourMaskTest, EdgesJustAboveTheFirstRowDrawIntoIt) {
  // Edge rows run from int(min y) to int(max y), truncated toward zero: an
  // edge whose ends both lie in -1 < y < 0 still draws its pixel in row 0,
  // one at y <= -1 draws nothing. Each polygon's row 0 then spans from its
  // leftmost to its rightmost drawn pixel.
  struct Case {
    const char* name;
    float x[4];
    float y[4];
    // Inclusive bounds of row 0, truncated from the crossings: 8.75 gives 8 and 6.90 gives 6. In
    // the sloped and above cases the vertical sides add x = 2 and 5.
    int32_t left;
    int32_t right;
  };
  const Case cases[] = {
      // Sloped edge (2, -0.9) -> (5, -0.5): its line meets row 0 at x = 8.75.
      {"sloped", {2, 5, 5, 2}, {-0.9f, -0.5f, 5, 5}, 2, 8},
      // Vertical edge at x = 8 from y = -0.9 to -0.2; the other edges meet
      // row 0 at x = 7.86 and 6.90.
      {"vertical", {8, 8, 5, 2}, {-0.9f, -0.2f, 4, 4}, 6, 8},
      // The same sloped edge one row higher reaches only row -1.
      {"above", {2, 5, 5, 2}, {-1.9f, -1.5f, 5, 5}, 2, 5},
  };
  for (const Case& c : cases) {
    QV_AlphaBitmap mask(16, 8);
    mask.Fill(0);
    QVFloatVector xs(4, false), ys(4, false);
    for (int32_t i = 0; i < 4; ++i) {
      xs.data[i] = c.x[i];
      ys.data[i] = c.y[i];
    }
    ZEPColourModelFitter::FillPolygonMask(xs, ys, mask);
    for (int32_t x = 0; x < mask.width; ++x) {
      const bool inside = x >= c.left && x <= c.right;
      EXPECT_EQ(mask.Row(0)[x] == kMaskInsideContour, inside) << c.name << " x " << x;
    }
  }
}
