// mtimes float for float against the plain product: each element one float
// accumulator rounded after every multiply-add (operands and sum widened to
// double), over the inner index in ascending order; pinv to digests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "arraylib/mw_elementwise.h"
#include "arraylib/mw_linear_algebra.h"

namespace {

// Holds mtimes to bit-for-bit agreement with a simple triple loop, and pinv to stored digests of
// its output bits. RandomArray makes repeatable inputs, PlainProductBits computes the reference,
// and Bits exposes the raw words of a result, so that even 0.0 and -0.0 count as different. The
// awkward inputs mix magnitudes across 80 powers of two, which makes a change in summation order
// or rounding likely to show.
_mwArray RandomArray(int rows, int cols, uint32_t seed, bool awkward) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-40, 40);
  _mwArray a(rows, cols);
  for (int k = 0; k < rows * cols; ++k) {
    float v = dist(rng);
    if (awkward) {
      v = std::ldexp(v, exponent(rng));
      // Elements 5, 18, 31 and so on become negative zero after their random draws, so the rest of
      // the sequence is not shifted.
      if (k % 13 == 5) v = -0.0f;
    }
    a.Floats()[k] = v;
  }
  return a;
}

// Results are collected column by column, the same order in which Bits copies an array's storage,
// so the two vectors can be compared directly.
std::vector<uint32_t> PlainProductBits(const _mwArray& a, const _mwArray& b) {
  std::vector<uint32_t> out;
  const float* x = a.Floats();  // both numeric, column-major
  const float* y = b.Floats();
  for (int j = 0; j < b.cols; ++j) {
    for (int i = 0; i < a.rows; ++i) {
      // Starting from +0.0 matters: with an inner size of 1, a product of -0.0 still ends as +0.0,
      // whereas starting from the first product would leave -0.0 and different bits.
      float s = 0.0f;
      for (int l = 0; l < a.cols; ++l) {
        // The product of two floats is exact in double, so rounding happens only in the addition
        // and in the narrowing back to float at each step.
        s = static_cast<float>(static_cast<double>(s) +
                               static_cast<double>(x[i + static_cast<size_t>(l) * a.rows]) *
                                   static_cast<double>(y[l + static_cast<size_t>(j) * b.rows]));
      }
      uint32_t bits;
      std::memcpy(&bits, &s, 4);
      out.push_back(bits);
    }
  }
  return out;
}

// The array must hold floats. An empty one skips the copy, since the vector's data pointer may
// then be null.
std::vector<uint32_t> Bits(const _mwArray& r) {
  std::vector<uint32_t> out(static_cast<size_t>(r.rows) * r.cols);
  if (!out.empty()) std::memcpy(out.data(), r.Floats(), out.size() * 4);
  return out;
}

TEST(MtimesEquality, RandomMatricesOfAwkwardSizes) {
  const int sides[] = {1, 3, 7, 17, 64, 65, 400};
  uint32_t seed = 3;
  for (int rows : sides) {
    for (int inner : sides) {
      for (int cols : sides) {
        // Limits the work per product: 400 x 400 x 1 is 160000 multiply-adds and runs, 65 x 65 x
        // 64 is 270400 and is skipped.
        if (static_cast<long long>(rows) * inner * cols > 200000) continue;
        if (rows * inner == 1 || inner * cols == 1) continue;  // a scalar operand scales
        for (bool awkward : {false, true}) {
          const _mwArray a = RandomArray(rows, inner, seed++, awkward);
          const _mwArray b = RandomArray(inner, cols, seed++, awkward);
          const _mwArray r = mtimes(a, b);
          ASSERT_EQ(r.rows, rows);
          ASSERT_EQ(r.cols, cols);
          ASSERT_EQ(Bits(r), PlainProductBits(a, b))
              << rows << " x " << inner << " times " << inner << " x " << cols;
        }
      }
    }
  }
}

// Shapes across the edges of the kernel's blocks, up to a full 400 x 400
// product.
TEST(MtimesEquality, OddShapesMatchThePlainProduct) {
  struct Shape {
    int rows, inner, cols;
  };
  const Shape shapes[] = {{3, 7, 5}, {65, 33, 129}, {13, 1, 9}, {400, 400, 400}};
  uint32_t seed = 700;
  for (const Shape& s : shapes) {
    for (bool awkward : {false, true}) {
      const _mwArray a = RandomArray(s.rows, s.inner, seed++, awkward);
      const _mwArray b = RandomArray(s.inner, s.cols, seed++, awkward);
      ASSERT_EQ(Bits(mtimes(a, b)), PlainProductBits(a, b))
          << s.rows << " x " << s.inner << " times " << s.inner << " x " << s.cols;
    }
  }
}

// A 64-bit FNV-1a hash over the float bits, taking the low byte of each word first by shifting, so
// host byte order does not matter. The shape is not hashed.
uint64_t Digest(const _mwArray& r) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t bits : Bits(r)) {
    for (int byte = 0; byte < 4; ++byte) {
      h ^= (bits >> (8 * byte)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// A mismatch shows that at least one output bit changed, not by how much. The digests depend on
// the exact random inputs, so changing the seed formula or RandomArray invalidates them.
TEST(MtimesEquality, PinvKeepsItsFloats) {
  struct Case {
    int rows, cols;
    uint64_t digest;
  };
  const Case cases[] = {{3, 3, 0x3e5f69b3de00d175ull}, {7, 3, 0x1937d06f87d064c7ull}, {3, 7, 0xdaa2d2a57f13930full}, {17, 17, 0x211975f2574572cdull}, {65, 64, 0x766aa60caf3a6ecdull}, {120, 120, 0xe88a611de7c905eeull}};
  for (const Case& c : cases) {
    // The seed comes from the shape, so cases can be reordered or added without altering the
    // others: 7 x 3 uses 500 + 21 + 3 = 524.
    const _mwArray a = RandomArray(c.rows, c.cols, 500u + c.rows * 3u + c.cols, false);
    const uint64_t d = Digest(pinv(a));
    EXPECT_EQ(d, c.digest) << c.rows << "x" << c.cols << std::hex << " 0x" << d;
  }
}

}  // namespace
