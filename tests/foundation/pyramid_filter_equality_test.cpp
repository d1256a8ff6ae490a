// FilterSeparable and the pyramids built on it, byte for byte against the
// straightforward form of the filter kept here: one line at a time, each
// product and sum in double precision rounded to float at every tap, the
// extended line gathered through MirrorIndex. Faster forms of the filter
// must give exactly these bytes for every kernel, image and size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/grey_laplacian_pyramid.h"
#include "foundation/laplacian_pyramid.h"
#include "foundation/mono_pyramid.h"
#include "foundation/pyramid_filter.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::PixelNoise;

// --- The filter as first written ------------------------------------------------------

int32_t PlainMirror(int32_t i, int32_t n) {
  // Reflects about the edge sample without repeating it: with n = 5, index -2 reads sample 2, and
  // index 6 reads 2 * 4 - 6 = 2.
  if (i < 0) i = -i;
  if (i >= n) i = 2 * (n - 1) - i;
  // One reflection is not enough when the kernel reaches further than the line is long. With n =
  // 2, index 5 reflects to 2 * 1 - 5 = -3 and is held at 0; with n = 1 every index ends at 0.
  if (i < 0) return 0;
  if (i >= n) return n - 1;
  return i;
}

// Rounds halves up by adding 0.5 and truncating, so 99.5 becomes 100. Both limits are applied
// before the cast, because converting a float outside the integer range is undefined. The
// comparisons are written so that NaN fails both and comes out as 0, while positive infinity gives
// 255; a rewrite with the operands turned round could change the NaN result.
uint8_t PlainQuantise(float sum) {
  float v = sum + 0.5f;
  v = v >= 255.0f ? 255.0f : v;
  v = v > 0.0f ? v : 0.0f;
  return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// Filters every input row across into bytes, then filters those bytes down the columns. The
// intermediate is quantised, so swapping the two passes could change the result. Output sample j
// is centred on input sample j * step and the output size is rounded down: a width of 5 at step 2
// gives two samples, centred on 0 and 2.
std::vector<uint8_t> PlainFilter(const uint8_t* src, int32_t w, int32_t h, int channels,
                                 const std::vector<float>& kernel, int32_t step) {
  const int32_t outW = w / step;
  const int32_t outH = h / step;
  const size_t ch = static_cast<size_t>(channels);
  const int32_t taps = static_cast<int32_t>(kernel.size());
  // For an odd length this is the middle tap; an even length leans to the left, so two taps cover
  // samples -1 and 0 around the centre.
  const int32_t half = taps / 2;
  std::vector<uint8_t> out(static_cast<size_t>(outW > 0 ? outW : 0) * (outH > 0 ? outH : 0) * ch);
  // A side of 1 at step 2 halves to 0, which gives an empty result and not an error.
  if (outW <= 0 || outH <= 0) return out;
  const size_t outRow = static_cast<size_t>(outW) * ch;
  // Holds all h input rows, not just the outH kept ones, because the vertical taps also reach the
  // rows that the step skips.
  std::vector<uint8_t> rows(outRow * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* line = src + static_cast<size_t>(y) * static_cast<size_t>(w) * ch;
    for (int32_t j = 0; j < outW; ++j) {
      for (size_t c = 0; c < ch; ++c) {
        float acc = 0.0f;
        for (int32_t k = 0; k < taps; ++k) {
          // The mirror works on the position in pixels and the channel is added afterwards, so a
          // reflected read stays in its own channel.
          const int32_t x = PlainMirror(j * step - half + k, w);
          // A 24-bit float weight times an 8-bit sample fits in a double exactly, so rounding
          // happens only in the sum and in its return to float. Since that occurs at each tap, the
          // order of the taps is part of the result and must stay ascending.
          acc = static_cast<float>(static_cast<double>(acc) +
                                   static_cast<double>(kernel[k]) * line[x * ch + c]);
        }
        rows[static_cast<size_t>(y) * outRow + j * ch + c] = PlainQuantise(acc);
      }
    }
  }
  for (int32_t r = 0; r < outH; ++r) {
    for (size_t e = 0; e < outRow; ++e) {
      float acc = 0.0f;
      for (int32_t k = 0; k < taps; ++k) {
        // Same mirror and same accumulation as the first pass, now over rows. The input is the
        // already rounded bytes, so the two roundings add up in the way the tested filter has to
        // reproduce.
        const int32_t y = PlainMirror(r * step - half + k, h);
        acc = static_cast<float>(static_cast<double>(acc) +
                                 static_cast<double>(kernel[k]) * rows[y * outRow + e]);
      }
      out[static_cast<size_t>(r) * outRow + e] = PlainQuantise(acc);
    }
  }
  return out;
}

// --- Images and kernels --------------------------------------------------------------

enum class Fill { Noise, White, Black, Checker, Stripes, Ramp, Sparse };

// Fills the samples row by row, then by pixel, then by channel. The random fills draw from the
// generator in that order, so reordering the loops would change the images behind the stored
// digests.
std::vector<uint8_t> MakeImage(int32_t w, int32_t h, int channels, Fill fill, uint32_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
  PixelNoise noise(seed);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) {
        uint8_t v = 0;
        switch (fill) {
          case Fill::Noise: v = noise.Byte(); break;
          case Fill::White: v = 255; break;
          case Fill::Black: v = 0; break;
          // The same value goes into all channels of a pixel here, whereas Stripes shifts its
          // pattern by the channel index, so neighbouring channels hold opposite extremes and any
          // mixing between them shows.
          case Fill::Checker: v = ((x + y) & 1) ? 255 : 0; break;
          case Fill::Stripes: v = ((x / 2 + c) & 1) ? 255 : 0; break;
          // The cast wraps modulo 256: x = 37 in the first row and channel gives 259, stored as 3.
          // The ramp therefore contains sharp drops as well as gentle slopes.
          case Fill::Ramp: v = static_cast<uint8_t>(x * 7 + y * 3 + c * 50); break;
          // The second number is drawn only when the first is not a multiple of 11, so a sample
          // uses up one or two draws and later samples depend on that count.
          case Fill::Sparse: v = (noise.Next() % 11 == 0) ? 255 : (noise.Next() % 3 == 0 ? 1 : 0);
            break;
        }
        px[(static_cast<size_t>(y) * w + x) * channels + c] = v;
      }
    }
  }
  return px;
}

// Sizes the vector first, because MakeGaussianKernel writes its taps through the raw pointer. The
// same taps then go to the library and to the plain filter, so these tests compare the filtering
// and not the making of kernels.
std::vector<float> Gaussian(float offset, float sigma, int32_t taps) {
  std::vector<float> k(static_cast<size_t>(taps));
  MakeGaussianKernel(offset, sigma, taps, k.data());
  return k;
}

struct NamedKernel {
  std::string name;
  std::vector<float> taps;
};

// Covers odd and even lengths, weights that do not sum to 1, negative weights and values that are
// not finite. With "negative" no sum rises above 0, so the output is all black. With "infinite" a
// centre sample of 0 makes infinity times 0, which is NaN and quantises to 0, while any other
// centre sample gives 255.
std::vector<NamedKernel> Kernels() {
  return {
      {"gauss5", Gaussian(0.0f, 1.0f, 5)},
      {"gauss3", Gaussian(0.0f, 0.7f, 3)},
      {"gauss7-offset", Gaussian(0.5f, 1.3f, 7)},
      {"gauss9-wide", Gaussian(0.0f, 2.5f, 9)},
      {"gauss13-narrow", Gaussian(0.0f, 1.0f, 13)},  // outer weights below 2^-21
      {"one-tap", {1.0f}},
      {"two-taps", {0.3f, 0.7f}},
      {"box4", {0.25f, 0.25f, 0.25f, 0.25f}},
      {"binomial", {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16}},
      {"sharpen", {-0.5f, 2.0f, -0.5f}},
      {"gain", {0.75f, 0.75f, 0.5f}},                 // weights summing to 2
      {"overdrive", {1.5f, 1.5f, 1.5f}},             // beyond the byte range
      {"negative", {-1.0f, -0.25f}},
      {"smallest-weight", {0x1p-21f, 1.0f - 0x1p-21f, 0x1p-21f}},
      {"below-smallest", {0x1p-22f, 0.9999f, 0x1.8p-23f}},
      {"denormal", {1e-40f, 1.0f, 1e-40f}},
      {"zeros", {0.0f, 1.0f, 0.0f, -0.0f, 0.0f}},
      {"odd-weights", {0.1f, 0.2f, 0.3f, 0.15f, 0.25f}},
      {"infinite", {0.25f, INFINITY, 0.25f}},
      {"nan", {0.25f, NAN, 0.25f}},
  };
}

struct Size {
  int32_t w, h;
};

// Sides of 1 leave no output at step 2. Sides shorter than the reach of a kernel, which is 6
// samples for 13 taps, need the clamp as well as the reflection. Widths such as 17, 33 and 65
// leave a remainder for a filter that works in blocks of 16 or more.
const Size kSizes[] = {{1, 1},  {2, 1},   {1, 2},   {2, 2},  {3, 3},   {1, 9},  {9, 1},
                       {1, 40}, {40, 1},  {5, 4},   {4, 5},  {7, 3},   {16, 2}, {17, 9},
                       {31, 6}, {32, 32}, {33, 17}, {47, 5}, {64, 3},  {65, 8}, {61, 21},
                       {130, 7}};

// Lists the values of Fill by hand; a new one is not run by the full product of cases until it is
// added here.
const Fill kFills[] = {Fill::Noise,   Fill::White, Fill::Black, Fill::Checker,
                       Fill::Stripes, Fill::Ramp,  Fill::Sparse};

// --- Tests ---------------------------------------------------------------------------

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}


// Runs the full product: 20 kernels, 22 sizes, 7 fills, 2 channel counts and 2 steps make 12320
// comparisons. The expected bytes are computed each time, so kernels, sizes and fills can be added
// without updating any digest.
TEST(PyramidFilterEquality, EveryKernelSizeFillChannelCountAndStep) {
  uint32_t seed = 1;
  for (const NamedKernel& kernel : Kernels()) {
    for (const Size& size : kSizes) {
      for (Fill fill : kFills) {
        for (int channels : {1, 3}) {
          // Each image gets its own seed, and both steps filter the same image.
          const std::vector<uint8_t> image = MakeImage(size.w, size.h, channels, fill, seed++);
          for (int32_t step : {1, 2}) {
            const std::vector<uint8_t> want =
                PlainFilter(image.data(), size.w, size.h, channels, kernel.taps, step);
            // One extra byte marks the end of the output. It also keeps the buffer from being
            // empty when the expected image has no samples, a case in which the filter must still
            // return true and write nothing.
            std::vector<uint8_t> got(want.size() + 1, 0xA5);
            ASSERT_TRUE(FilterSeparable(image.data(), size.w, size.h, channels, kernel.taps.data(),
                                        static_cast<int32_t>(kernel.taps.size()), step, got.data()));
            EXPECT_EQ(got.back(), 0xA5) << "wrote past the output";
            // Drops the marker so that the sizes match for the comparison.
            got.pop_back();
            ASSERT_EQ(got, want) << kernel.name << " " << size.w << "x" << size.h << " fill "
                                 << static_cast<int>(fill) << " channels " << channels << " step "
                                 << step;
          }
        }
      }
    }
  }
}

TEST(PyramidFilterEquality, WideAndTallImagesWithOtherChannelCounts) {
  const std::vector<float> k5 = Gaussian(0.0f, 1.0f, 5);
  // Adds channel counts 2 and 4 and lines far longer or shorter than the kernel. On the side of 3,
  // five taps at position 0 read index -2 as 2, and at position 2 they read index 4 as 0, so both
  // edges reflect within one short line.
  const struct {
    int32_t w, h;
    int channels;
  } cases[] = {{1000, 3, 3}, {3, 600, 3}, {999, 4, 1}, {777, 5, 2}, {45, 7, 4}, {258, 13, 3}};
  uint32_t seed = 900;
  for (const auto& c : cases) {
    const std::vector<uint8_t> image = MakeImage(c.w, c.h, c.channels, Fill::Noise, seed++);
    for (int32_t step : {1, 2}) {
      const std::vector<uint8_t> want = PlainFilter(image.data(), c.w, c.h, c.channels, k5, step);
      std::vector<uint8_t> got(want.size());
      ASSERT_TRUE(FilterSeparable(image.data(), c.w, c.h, c.channels, k5.data(), 5, step,
                                  got.data()));
      ASSERT_EQ(got, want) << c.w << "x" << c.h << "x" << c.channels << " step " << step;
    }
  }
}

// Every level of the photo the pyramid benchmark measures, through the
// Gaussian pyramid as the benchmark builds it. The first levels are compared
// with the plain filter; all of them with digests of the plain filter's
// levels (which the slow emulated builds could not afford to recompute).
TEST(PyramidFilterEquality, EveryLevelOfTheBenchmarkPhoto) {
  // Indexed by level. The first entry only fills the slot, since the loop starts at 1.
  const uint64_t digests[] = {0,  // level 0 is the photo itself
                              0xd1d547c8273b0a0cull, 0xef055483abedebeeull, 0x57421c9d3351818cull,
                              0x464b0b53aac61f59ull, 0xeb96c71c27946705ull, 0xb2f907c6f0aecfb6ull,
                              0x79be0102b60a511aull, 0x41eefbb23bf053d3ull, 0xa1826ca08f9adbd2ull,
                              0x58ada8dfa2b35346ull};
  const int32_t w = 2304, h = 1728;
  QV_Bitmap photo = qvzep_test::MakePhotoBitmap(w, h, 13);
  QV_GaussianPyramid pyramid;
  pyramid.SetSource(&photo, true);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.BuildLevels(false);
  // Halving goes on while both sides are at least 1: 2304 >> 10 is 2 and 1728 >> 10 is 1, which
  // makes level 10 the last of 11. The check is fatal because the loop indexes the digest table by
  // level.
  ASSERT_EQ(pyramid.GetLevelCount(), 11);
  const std::vector<float> k5 = Gaussian(0.0f, 1.0f, 5);
  for (int32_t level = 1; level < pyramid.GetLevelCount(); ++level) {
    const QV_Bitmap* got = pyramid.GetLevel(level);
    // Without padding an odd side loses its last half, so each size is the source size shifted
    // down: level 6 is 36 x 27 and level 7 is 18 x 13.
    ASSERT_EQ(got->width, w >> level);
    ASSERT_EQ(got->height, h >> level);
    const uint64_t digest = Fnv(got->data, got->ByteCount());
    EXPECT_EQ(digest, digests[level]) << "level " << level << std::hex << " 0x" << digest;
    // From level 3 on, 288 x 216 and smaller, the level is also recomputed from the one above it.
    // Levels 1 and 2 rest on their digests alone.
    if (level >= 3) {
      const QV_Bitmap* from = pyramid.GetLevel(level - 1);
      ASSERT_EQ(std::vector<uint8_t>(got->data, got->data + got->ByteCount()),
                PlainFilter(from->data, from->width, from->height, 3, k5, 2))
          << "level " << level;
    }
  }
}

// The mono pyramid with padding of odd sizes, on a noise mask.
TEST(PyramidFilterEquality, MonoPyramidLevelsWithPadding) {
  const int32_t w = 301, h = 203;
  QV_AlphaBitmap* mask = qvzep_test::NewNoiseAlpha(w, h, 77);
  QV_MonoPyramid pyramid;
  pyramid.SetSource(mask, false);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.BuildLevels(true);
  const std::vector<float> k5 = Gaussian(0.0f, 1.0f, 5);
  // Works on pairs of neighbouring levels, so each expected level is filtered from the library's
  // own finer level and a mismatch points to a single reduction.
  for (int32_t level = 0; level + 1 < pyramid.GetLevelCount(); ++level) {
    const QV_AlphaBitmap* from = pyramid.GetLevel(level);
    const QV_AlphaBitmap* to = pyramid.GetLevel(level + 1);
    const int32_t outW = from->width / 2, outH = from->height / 2;
    const std::vector<uint8_t> want = PlainFilter(from->data, from->width, from->height, 1, k5, 2);
    // A level other than the coarsest is padded to even sizes after it is
    // built: its last column and row may be copies.
    ASSERT_GE(to->width, outW);
    ASSERT_GE(to->height, outH);
    // Compares row by row because the strides can differ: a level of 151 columns padded to even
    // has rows of 152 bytes, while the expected rows stay at 151. Comparing both buffers in one
    // block would slip by a byte with each row. Padded columns and rows are not checked.
    for (int32_t y = 0; y < outH; ++y) {
      ASSERT_EQ(std::memcmp(to->data + static_cast<size_t>(y) * to->width,
                            want.data() + static_cast<size_t>(y) * outW, static_cast<size_t>(outW)),
                0)
          << "level " << level + 1 << " row " << y;
    }
  }
}

// --- Laplacian pyramids: digests of the bands and the rebuilt images ---------------------

// Values in little-endian order, whatever the host.
uint64_t FnvValues(const int16_t* v, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    // Low byte first: -2 is 0xFFFE and is hashed as FE, then FF. Going through uint16_t makes the
    // shift work on the bit pattern and not on a negative number.
    const uint8_t b[2] = {static_cast<uint8_t>(v[i] & 0xff),
                          static_cast<uint8_t>((static_cast<uint16_t>(v[i]) >> 8) & 0xff)};
    h = Fnv(b, 2, h);
  }
  return h;
}

struct Digests {
  uint64_t bands;    // after Build
  uint64_t rebuilt;  // the bitmap (colour) or band level 0 (grey) after Collapse
};

struct LaplacianCase {
  int32_t w, h;
  Fill fill;
  Digests colour, grey;
};

// The seed is not stored with a case but follows from its place: entry i uses 300 + i for colour
// and 600 + i for grey. Inserting or moving an entry changes the random images after it and their
// digests. In the 1 x 1 grey entry both digests agree, since Collapse leaves the single value as
// it was.
const LaplacianCase kLaplacianCases[] = {
    {1, 1, Fill::Noise, {0xacf0c0e2a1896833ull, 0x98efde5df34f01cfull},
     {0x790b4b0e72b34893ull, 0x790b4b0e72b34893ull}},
    {5, 3, Fill::Noise, {0xb133eeb16c6cb1fdull, 0x4587010e5472087bull},
     {0xc51cfc10991ca926ull, 0xe9ce82da3c8fda8bull}},
    {64, 48, Fill::Noise, {0xf25c53b2c722e90full, 0x7ea72513017e0412ull},
     {0xd7463fe30f705e92ull, 0x6996ce19f3746053ull}},
    {97, 41, Fill::Checker, {0xa301b8a0b401d08dull, 0x133e9007569c44fbull},
     {0xd17ff05d8bdcd74dull, 0xe9e2f49ad1455483ull}},
    {130, 67, Fill::Ramp, {0xe960e046791ad70aull, 0xee78039ba4aac363ull},
     {0xb3246481aef82ddaull, 0xaa408f5414c09875ull}},
    {33, 200, Fill::Sparse, {0x840f67d9b020ed8aull, 0xd7e051ca35f2299cull},
     {0x4602e2f20cc9bef2ull, 0xf671f8859303c67cull}},
    {320, 240, Fill::White, {0x71564d8ac6cd281bull, 0x7149686c86c41783ull},
     {0x6133c2d765a5178bull, 0x1c295fe246449383ull}},
};

QV_Bitmap ColourImage(int32_t w, int32_t h, Fill fill, uint32_t seed) {
  QV_Bitmap b(w, h);
  const std::vector<uint8_t> px = MakeImage(w, h, 3, fill, seed);
  // Copies the image as one block, which relies on the bitmap storing three bytes a pixel with no
  // gap between rows.
  std::memcpy(b.data, px.data(), px.size());
  return b;
}

TEST(PyramidFilterEquality, ColourLaplacianBandsAndCollapse) {
  uint32_t seed = 300;
  for (const LaplacianCase& c : kLaplacianCases) {
    QV_LaplacianPyramid lp;
    // The image is a temporary that ends with this statement, so the pyramid must hold what Build
    // needs by itself.
    lp.SetSource(ColourImage(c.w, c.h, c.fill, seed++));
    lp.SetGaussianKernel(0.0f, 1.0f, 5);
    lp.Build();
    // Taken before Collapse, so that it covers the bands exactly as Build left them.
    const uint64_t bands = FnvValues(lp.levelData, static_cast<size_t>(lp.totalValues));
    // With a null argument Collapse returns a bitmap that the caller has to delete, which is done
    // once its digest is taken.
    QV_Bitmap* rebuilt = lp.Collapse(nullptr);
    const uint64_t image = Fnv(rebuilt->data, rebuilt->ByteCount());
    delete rebuilt;
    EXPECT_EQ(bands, c.colour.bands) << c.w << "x" << c.h << std::hex << " bands 0x" << bands;
    EXPECT_EQ(image, c.colour.rebuilt) << c.w << "x" << c.h << std::hex << " rebuilt 0x" << image;
  }
}

TEST(PyramidFilterEquality, GreyLaplacianBandsAndCollapse) {
  uint32_t seed = 600;
  for (const LaplacianCase& c : kLaplacianCases) {
    QV_AlphaBitmap mask(c.w, c.h);
    const std::vector<uint8_t> px = MakeImage(c.w, c.h, 1, c.fill, seed++);
    std::memcpy(mask.data, px.data(), px.size());
    QV_GreyLaplacianPyramid lp;
    lp.SetSource(mask);
    lp.SetGaussianKernel(0.0f, 1.0f, 5);
    lp.Build();
    // Must come before Collapse, which leaves the rebuilt image in the same levelData array and so
    // overwrites band values.
    const uint64_t bands = FnvValues(lp.levelData, static_cast<size_t>(lp.totalValues));
    lp.Collapse();
    // The offset at which level 1 starts is also the number of values in level 0, the part that
    // holds the rebuilt image. It has to be set even when the pyramid has a single level, as in
    // the 1 x 1 case.
    const int32_t level0 = lp.levelOffsets[1];
    const uint64_t image = FnvValues(lp.levelData, static_cast<size_t>(level0));
    EXPECT_EQ(bands, c.grey.bands) << c.w << "x" << c.h << std::hex << " bands 0x" << bands;
    EXPECT_EQ(image, c.grey.rebuilt) << c.w << "x" << c.h << std::hex << " rebuilt 0x" << image;
  }
}

}  // namespace
