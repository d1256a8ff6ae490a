#include "foundation/elementary_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using qvmath::Atan;
using qvmath::Atan2;
using qvmath::Cos;
using qvmath::Exp;
using qvmath::Hypot;
using qvmath::Log;
using qvmath::Log2;
using qvmath::Pow;
using qvmath::Sin;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979311600;

uint64_t Bits(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Distance in representable doubles (0 for equal values and for two NaNs).
double UlpDistance(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return 0;
  if (a == b) return 0;
  auto ordered = [](double d) {
    int64_t i = 0;
    std::memcpy(&i, &d, sizeof i);
    return i < 0 ? INT64_MIN - i : i;
  };
  return static_cast<double>(std::llabs(ordered(a) - ordered(b)));
}

// Arguments from a fixed integer sequence, so that every build draws the
// same ones without calling anything that rounds.
class Arguments {
 public:
  // Uniform in [-1, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(static_cast<int64_t>(state_ >> 11) - (int64_t{1} << 52)) /
           static_cast<double>(int64_t{1} << 52);
  }
  // |value| spread over 2^-19 .. 2^19 by powers of two.
  double Spread() { return std::ldexp(Next(), static_cast<int>(Next() * 19.0)); }

 private:
  uint64_t state_ = 12345;
};

TEST(ElementaryFunctions, AgreeWithTheCLibraryWithinAFewUnitsInTheLastPlace) {
  Arguments args;
  double worst[9] = {0};
  for (int i = 0; i < 200000; ++i) {
    const double x = args.Spread();
    const double y = args.Spread();
    const double e = args.Next() * 700.0;
    const double p = args.Next() * 8.0;
    const double b = std::fabs(args.Next()) * 10.0;
    const double a = std::fabs(x);
    worst[0] = std::fmax(worst[0], UlpDistance(Sin(x), std::sin(x)));
    worst[1] = std::fmax(worst[1], UlpDistance(Cos(x), std::cos(x)));
    worst[2] = std::fmax(worst[2], UlpDistance(Exp(e), std::exp(e)));
    worst[3] = std::fmax(worst[3], UlpDistance(Log(a), std::log(a)));
    worst[4] = std::fmax(worst[4], UlpDistance(Log2(a), std::log2(a)));
    worst[5] = std::fmax(worst[5], UlpDistance(Atan(x), std::atan(x)));
    worst[6] = std::fmax(worst[6], UlpDistance(Atan2(y, x), std::atan2(y, x)));
    worst[7] = std::fmax(worst[7], UlpDistance(Hypot(x, y), std::hypot(x, y)));
    worst[8] = std::fmax(worst[8], UlpDistance(Pow(b, p), std::pow(b, p)));
  }
  const char* names[] = {"sin", "cos", "exp", "log", "log2", "atan", "atan2", "hypot", "pow"};
  // pow goes through exp(y log x): its error grows with |y log x| (<= 18 here).
  const double allowed[] = {2, 2, 2, 2, 3, 2, 2, 3, 128};
  for (int k = 0; k < 9; ++k) EXPECT_LE(worst[k], allowed[k]) << names[k];
}

TEST(ElementaryFunctions, SpecialValuesFollowTheCLibrary) {
  struct Case {
    const char* what;
    double got;
    double want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"exp(0)", Exp(0.0), 1.0},
      {"exp(-inf)", Exp(-kInf), 0.0},
      {"exp(1000)", Exp(1000.0), kInf},
      {"exp(-1000)", Exp(-1000.0), 0.0},
      // Results near the ends of the range, where the scaling by 2^k meets
      // subnormal numbers and overflow.
      {"exp(-708.5)", Exp(-708.5), std::exp(-708.5)},
      {"exp(-720)", Exp(-720.0), std::exp(-720.0)},
      {"exp(-744)", Exp(-744.0), std::exp(-744.0)},
      {"exp(709.7)", Exp(709.7), std::exp(709.7)},
      {"log(1)", Log(1.0), 0.0},
      {"log(0)", Log(0.0), -kInf},
      {"log(-1)", Log(-1.0), nan},
      {"log(inf)", Log(kInf), kInf},
      {"log2(1024)", Log2(1024.0), 10.0},
      {"log2(0.125)", Log2(0.125), -3.0},
      {"pow(2, 10)", Pow(2.0, 10.0), 1024.0},
      {"pow(2, -3)", Pow(2.0, -3.0), 0.125},
      {"pow(-2, 3)", Pow(-2.0, 3.0), -8.0},
      {"pow(-2, 0.5)", Pow(-2.0, 0.5), nan},
      {"pow(0, 2.5)", Pow(0.0, 2.5), 0.0},
      {"pow(0, -2.5)", Pow(0.0, -2.5), kInf},
      {"pow(x, 0)", Pow(nan, 0.0), 1.0},
      {"pow(1.5, 2)", Pow(1.5, 2.0), 2.25},
      {"sin(0)", Sin(0.0), 0.0},
      {"sin(inf)", Sin(kInf), nan},
      {"cos(0)", Cos(0.0), 1.0},
      {"sin(pi)", Sin(kPi), std::sin(kPi)},
      {"cos(pi/2)", Cos(kPi / 2), std::cos(kPi / 2)},
      {"atan(inf)", Atan(kInf), kPi / 2},
      {"atan2(0, -1)", Atan2(0.0, -1.0), kPi},
      {"atan2(-0, -1)", Atan2(-0.0, -1.0), -kPi},
      {"atan2(1, 0)", Atan2(1.0, 0.0), kPi / 2},
      {"atan2(-1, -inf)", Atan2(-1.0, -kInf), -kPi},
      {"atan2(inf, inf)", Atan2(kInf, kInf), kPi / 4},
      {"hypot(3, 4)", Hypot(3.0, 4.0), 5.0},
      {"hypot(-inf, nan)", Hypot(-kInf, nan), kInf},
      {"hypot(1e300, 1e300)", Hypot(1e300, 1e300), std::hypot(1e300, 1e300)},
  };
  for (const Case& c : cases) {
    EXPECT_LE(UlpDistance(c.got, c.want), 1.0) << c.what << ": " << c.got << " against " << c.want;
  }
}

TEST(ElementaryFunctions, LargeAnglesStayFiniteAndBounded) {
  for (double x : {1e6, -3e7, 1e12, 1.7e308}) {
    EXPECT_LE(std::fabs(Sin(x)), 1.0) << x;
    EXPECT_LE(std::fabs(Cos(x)), 1.0) << x;
  }
}

// The reason these functions exist: the same arguments give the same bits
// in every build. The digest below was taken from a 64-bit build; the
// 32-bit build runs this test too.
TEST(ElementaryFunctions, EveryBuildGivesTheSameBits) {
  Arguments args;
  uint64_t digest = 1469598103934665603ULL;
  auto mix = [&digest](double v) {
    const uint64_t u = Bits(v);
    for (int k = 0; k < 8; ++k) {
      digest ^= (u >> (8 * k)) & 0xFF;
      digest *= 1099511628211ULL;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const double x = args.Spread();
    const double y = args.Spread();
    mix(Sin(x));
    mix(Cos(x));
    mix(Exp(args.Next() * 700.0));
    mix(Log(std::fabs(x)));
    mix(Log2(std::fabs(y)));
    mix(Atan(x));
    mix(Atan2(y, x));
    mix(Hypot(x, y));
    mix(Pow(std::fabs(args.Next()) * 10.0, args.Next() * 8.0));
    mix(Sin(static_cast<float>(x)));
    mix(Exp(static_cast<float>(args.Next() * 80.0)));
  }
  EXPECT_EQ(digest, 16654078095209037004ULL);
}

}  // namespace

// Exp over an array gives Exp's bits for each argument: the decaying range
// in groups of four, around each case's boundary (2^-28, ln 2 / 2,
// 3 ln 2 / 2, -700), and groups with an argument outside it (positive,
// below -700, infinite, NaN) or a tail shorter than a group.
TEST(ElementaryFunctions, ExpOfEachGivesExpsBits) {
  const double kLn2 = 0.6931471805599453;
  std::vector<double> args;
  for (double edge : {0.0, 0x1p-28, 0.5 * kLn2, 1.5 * kLn2, 700.0, 745.2}) {
    for (double d = std::max(edge * 0.999, 0.0); d <= edge * 1.001 + 1e-30; d += std::max(edge, 1e-12) * 1e-4) {
      args.push_back(-d);
    }
    args.push_back(-std::nextafter(edge, 0.0));
    args.push_back(-std::nextafter(edge, 1e300));
  }
  uint64_t state = 12345;
  for (int i = 0; i < 4000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state >> 11) * 0x1p-53;
    args.push_back(-unit * unit * 40.0);
  }
  for (double odd : {0.5, -0.0, -kInf, std::nan(""), -800.0, 3.0, -1.0}) {
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(args.size() / 2), odd);
  }
  args.push_back(-2.0);  // a tail
  std::vector<double> out(args.size());
  qvmath::ExpOfEach(args.data(), out.data(), static_cast<int>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) {
    ASSERT_EQ(Bits(out[i]), Bits(Exp(args[i]))) << "exp(" << args[i] << ")";
  }
}
