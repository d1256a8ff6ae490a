// Reductions and element arithmetic of QVFloatVector.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/float_vector.h"
#include "foundation/float_vector_test_util.h"

namespace {

using qvzep_test::Elements;
using qvzep_test::MakeSequence;
using qvzep_test::MakeVector;
using Floats = std::vector<float>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 1e8 + 3 rounds back to 1e8 in float; summed in double the three 3s would
// give 100000008.
const Floats kFloatSumCase = {1e8f, 3.0f, 3.0f, 3.0f};

// Copies a table row into a vector. The count comes from the row and the loop writes each slot, so
// no zero fill is asked for.
QVFloatVector FromFloats(const Floats& values) {
  QVFloatVector v(static_cast<int32_t>(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i) v.data[i] = values[i];
  return v;
}

// Pins the precision and order of the sums. Floats near 1e8 are 8 apart, so each added 3 is
// rounded away and the mean is 1e8 / 4 = 2.5e7. Adding the 3s first, or summing in double, would
// change the result. The empty row expects 0 for both means, not 0 / 0.
TEST(FloatVectorReduce, SumsRunInFloatFromFirstToLast) {
  struct Case {
    Floats values;
    float sum, mean, meanAbs;
  };
  const Case cases[] = {
      {{}, 0.0f, 0.0f, 0.0f},
      {{1, 2, 3, 4}, 10.0f, 2.5f, 2.5f},
      {{-1, 2, -3}, -2.0f, -2.0f / 3.0f, 2.0f},
      {kFloatSumCase, 1e8f, 2.5e7f, 2.5e7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const QVFloatVector v = FromFloats(c.values);
    EXPECT_EQ(v.Sum(), c.sum);
    EXPECT_EQ(v.Mean(), c.mean);
    EXPECT_EQ(v.MeanAbs(), c.meanAbs);
  }
  // With weights of 1 the dot product is the same running sum, so it has to lose the 3s in the
  // same way.
  EXPECT_EQ(FromFloats(kFloatSumCase).Dot(MakeVector({1, 1, 1, 1})), 1e8f);
}

// The divisor is last - first + 1: bounds 1 and 3 give (2 + 3 + 4) / 3 = 3, and equal bounds give
// that one element.
TEST(FloatVectorReduce, MeanOfRangeIncludesBothBounds) {
  const QVFloatVector v = MakeVector({1, 2, 3, 4, 5});
  EXPECT_EQ(v.MeanOfRange(1, 3), 3.0f);
  EXPECT_EQ(v.MeanOfRange(4, 4), 5.0f);
  EXPECT_EQ(v.MeanOfRange(0, 4), 3.0f);
}

// On ties Min and Max report the first index. Middle is the element at count / 2 in stored order,
// not a median: {-1, 7, -8, 0} gives index 4 / 2 = 2 and so -8. An empty vector gives value 0 and
// index 0, which only the count can tell from a real result.
TEST(FloatVectorReduce, MinMaxAndMiddleWithTheirIndex) {
  struct Case {
    Floats values;
    IndexedFloat min, max, middle;
  };
  const Case cases[] = {
      {{3, 1, 1}, {1, 1}, {3, 0}, {1, 1}},
      {{2, 5, 5}, {2, 0}, {5, 1}, {5, 1}},
      {{4, 4, 4, 4}, {4, 0}, {4, 0}, {4, 2}},
      {{-1, 7, -8, 0}, {-8, 2}, {7, 1}, {-8, 2}},
      {{6}, {6, 0}, {6, 0}, {6, 0}},
      {{}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const QVFloatVector v = FromFloats(c.values);
    const IndexedFloat min = v.Min(), max = v.Max(), middle = v.Middle();
    EXPECT_EQ(min.value, c.min.value);
    EXPECT_EQ(min.index, c.min.index);
    EXPECT_EQ(max.value, c.max.value);
    EXPECT_EQ(max.index, c.max.index);
    EXPECT_EQ(middle.value, c.middle.value);
    EXPECT_EQ(middle.index, c.middle.index);
  }
}

// The limit is strict: 1 and 1.5 with tolerance 0.5 fail. Elements are not compared with their
// neighbours, so 0.6 and 1.3 pass although 0.7 apart, since each is within 0.5 of the first. NaN
// fails because a comparison with it is false. Vectors of one or no element pass even at tolerance
// 0.
TEST(FloatVectorReduce, AllNearComparesWithTheFirstElement) {
  struct Case {
    Floats values;
    float tolerance;
    bool expected;
  };
  const Case cases[] = {
      {{1, 1.4f}, 0.5f, true},      {{1, 1.5f}, 0.5f, false},
      {{1, 0.6f, 1.3f}, 0.5f, true}, {{1, 1.2f, 2, 1}, 0.5f, false},
      {{1, kNaN}, 0.5f, false},     {{7}, 0.0f, true},
      {{}, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    EXPECT_EQ(FromFloats(c.values).AllNear(c.tolerance), c.expected);
  }
}

// The receiver's count sets how far the other operand is read, so the other must hold at least
// that many elements. A weight multiplies the difference before squaring; weighting the squares
// instead would give 3 * 1 + 0.5 * 4 = 5, not 10.
TEST(FloatVectorReduce, DistancesReadTheOtherForThisCount) {
  const QVFloatVector x = MakeVector({1, 2, 3});
  const QVFloatVector y = MakeVector({2, 4, 3, 100});  // the extra element is not read
  const QVFloatVector w = MakeVector({3, 0.5f, 2});
  EXPECT_EQ(x.Dot(y), 19.0f);
  EXPECT_EQ(x.SquaredDistance(y), 5.0f);
  EXPECT_EQ(x.SquaredDistance(y, &w), 10.0f);  // (-1*3)^2 + (-2*0.5)^2 + 0
  EXPECT_EQ(x.MeanSquaredDifference(y), 5.0f / 3.0f);
  EXPECT_EQ(QVFloatVector().SquaredDistance(y, &w), 0.0f);
  EXPECT_EQ(QVFloatVector().Dot(y), 0.0f);
}

// A ramp steps by (last - first) / (count - 1): 2 to -2 over 5 elements steps by -1. A count of 1
// would divide by zero, so it takes just the first value, and an empty vector stays empty.
TEST(FloatVectorFill, FillAndRamp) {
  struct Case {
    int32_t count;
    float first, last;
    Floats expected;
  };
  const Case cases[] = {
      {3, 0, 1, {0, 0.5f, 1}},
      {5, 2, -2, {2, 1, 0, -1, -2}},
      {1, 0, 1, {1}},
      {2, 0.25f, 4, {0.25f, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    QVFloatVector v(c.count, true);
    v.SetRamp(c.first, c.last);
    EXPECT_EQ(Elements(v), c.expected);
  }
  QVFloatVector empty;
  empty.SetRamp(0, 1);
  EXPECT_EQ(empty.count, 0);

  // 45 elements do not fit the inline buffer, so Fill is also checked on a heap block.
  QVFloatVector v(45, false);
  v.Fill(2.5f);
  EXPECT_EQ(Elements(v), Floats(45, 2.5f));
}

TEST(FloatVectorFill, RampEndsExactlyOnLast) {
  // first + 3 * step would land one float past 1.7.
  QVFloatVector v(4, false);
  v.SetRamp(0.1f, 1.7f);
  const float step = (1.7f - 0.1f) / 3.0f;
  // Confirms that these inputs really round away from 1.7; otherwise the exact check on the last
  // element would prove nothing.
  EXPECT_NE(0.1f + 3.0f * step, 1.7f);
  EXPECT_EQ(v.data[3], 1.7f);
  EXPECT_EQ(v.data[2], 0.1f + 2.0f * step);
}

TEST(FloatVectorInPlace, ElementFunctions) {
  struct Case {
    std::string name;
    std::function<void(QVFloatVector&)> apply;
    Floats input, expected;
  };
  // Results are compared exactly, so the expected values follow the same float rounding as the
  // code. Clamp turns NaN into the upper bound. The vector operands of +=, -= and *= carry a third
  // element, 9, that must not be read, since the receiver has two. Normalize divides by the
  // length: 3 and 4 have length 5, giving 0.6 and 0.8.
  const Case cases[] = {
      {"Sqrt", [](QVFloatVector& v) { v.Sqrt(); }, {4, 2.25f, 0}, {2, 1.5f, 0}},
      {"Square", [](QVFloatVector& v) { v.Square(); }, {-3, 0.5f}, {9, 0.25f}},
      {"Reciprocal", [](QVFloatVector& v) { v.Reciprocal(); }, {4, -0.5f}, {0.25f, -2}},
      {"Clamp", [](QVFloatVector& v) { v.Clamp(0, 1); }, {2, -1, kNaN, 0.5f, 1, 0},
       {1, 0, 1, 0.5f, 1, 0}},
      {"Normalize", [](QVFloatVector& v) { v.Normalize(); }, {3, 4}, {0.6f, 0.8f}},
      {"Normalize empty", [](QVFloatVector& v) { v.Normalize(); }, {}, {}},
      {"+= scalar", [](QVFloatVector& v) { v += 1.5f; }, {1, 2}, {2.5f, 3.5f}},
      {"-= scalar", [](QVFloatVector& v) { v -= 1.5f; }, {1, 2}, {-0.5f, 0.5f}},
      {"*= scalar", [](QVFloatVector& v) { v *= -2; }, {1, 2}, {-2, -4}},
      // Division multiplies by the float 1/s: 5 * (1/3) is not 5 / 3.
      {"/= scalar", [](QVFloatVector& v) { v /= 3; }, {5, 3}, {5 * (1.0f / 3), 3 * (1.0f / 3)}},
      {"+= vector", [](QVFloatVector& v) { v += MakeVector({1, 2, 9}); }, {1, 1}, {2, 3}},
      {"-= vector", [](QVFloatVector& v) { v -= MakeVector({1, 2, 9}); }, {1, 1}, {0, -1}},
      {"*= vector", [](QVFloatVector& v) { v *= MakeVector({3, 2, 9}); }, {1, 2}, {3, 4}},
      {"AddScaled", [](QVFloatVector& v) { v.AddScaled(MakeVector({1, 2}), 0.5f); }, {1, 1},
       {1.5f, 2}},
      {"SubtractScaled", [](QVFloatVector& v) { v.SubtractScaled(MakeVector({1, 2}), 0.5f); },
       {1, 1}, {0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVFloatVector v = FromFloats(c.input);
    c.apply(v);
    EXPECT_EQ(Elements(v), c.expected);
  }
}

// A zero vector has length 0, and there is no guard for it: the elements become NaN. Callers that
// may pass zeros have to test for that themselves.
TEST(FloatVectorInPlace, NormalizingZeroGivesNotANumber) {
  QVFloatVector v(3, true);
  v.Normalize();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(v.data[i])) << i;
}

// The result's size comes from the first operand, whatever the receiver held before, so the fourth
// element of b is not used. SetCumulativeFraction divides running sums by the total: {1, 1, 2}
// runs 1, 2, 4 over 4 and gives 0.25, 0.5, 1.
TEST(FloatVectorSet, ReceiverTakesTheCountOfTheFirstOperand) {
  const QVFloatVector a = MakeVector({1, 2, 3});
  const QVFloatVector b = MakeVector({4, 5, 6, 7});
  struct Case {
    std::string name;
    std::function<void(QVFloatVector&)> apply;
    Floats expected;
  };
  const Case cases[] = {
      {"SetSum vector", [&](QVFloatVector& r) { r.SetSum(a, b); }, {5, 7, 9}},
      {"SetSum scalar", [&](QVFloatVector& r) { r.SetSum(a, 0.5f); }, {1.5f, 2.5f, 3.5f}},
      {"SetDifference", [&](QVFloatVector& r) { r.SetDifference(a, b); }, {-3, -3, -3}},
      {"SetProduct", [&](QVFloatVector& r) { r.SetProduct(a, b); }, {4, 10, 18}},
      {"SetScaled", [&](QVFloatVector& r) { r.SetScaled(a, -1); }, {-1, -2, -3}},
      {"SetQuotient", [&](QVFloatVector& r) { r.SetQuotient(MakeVector({5, 9}), 3); },
       {5 * (1.0f / 3), 9 * (1.0f / 3)}},
      {"SetSumOfSquares", [&](QVFloatVector& r) { r.SetSumOfSquares(a, b); }, {17, 29, 45}},
      {"SetCumulativeFraction",
       [&](QVFloatVector& r) { r.SetCumulativeFraction(MakeVector({1, 1, 2})); },
       {0.25f, 0.5f, 1}},
  };
  // Receivers shorter, equal and longer than the operand, inline and heap.
  for (int32_t receiverCount : {0, 3, 5, 60}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", receiver of " << receiverCount);
      // A receiver of 60 begins on the heap; with a result of two or three elements it must return
      // to the inline buffer, as checked below.
      QVFloatVector r(receiverCount, true);
      c.apply(r);
      EXPECT_EQ(Elements(r), c.expected);
      EXPECT_TRUE(r.usesInlineBuffer);
    }
  }
}

// Works only while the receiver is not cleared first and an element is read before it is
// overwritten. {2, 2, 4} has running sums 2, 4, 8 over 8; doubling the result in place then gives
// 0.5, 1, 2.
TEST(FloatVectorSet, OperandMayBeTheReceiver) {
  QVFloatVector v = MakeVector({2, 2, 4});
  v.SetCumulativeFraction(v);
  EXPECT_EQ(Elements(v), (Floats{0.25f, 0.5f, 1}));
  v.SetSum(v, v);
  EXPECT_EQ(Elements(v), (Floats{0.5f, 1, 2}));
}

TEST(FloatVectorSet, LongOperandMovesTheReceiverToTheHeap) {
  const QVFloatVector a = MakeSequence(50);
  QVFloatVector r(2, true);
  r.SetScaled(a, 2);
  EXPECT_EQ(r.count, 50);
  EXPECT_FALSE(r.usesInlineBuffer);
  // The sequence starts at 0.5, so its last element is 49.5, doubled to 99.
  EXPECT_EQ(r.data[49], 99.0f);
}

// The left operand sets the count, so y's 30 is left out. The operators do not carry extra over: x
// has 3, the results 0.
TEST(FloatVectorOperators, NewVectorsOfTheLeftCount) {
  QVFloatVector x = MakeVector({1, 2});
  x.extra = 3.0f;
  const QVFloatVector y = MakeVector({10, 20, 30});
  struct Case {
    std::string name;
    QVFloatVector result;
    Floats expected;
  };
  const Case cases[] = {
      {"+ vector", x + y, {11, 22}}, {"+ scalar", x + 1.0f, {2, 3}},
      {"- vector", x - y, {-9, -18}}, {"- scalar", x - 1.0f, {0, 1}},
      {"* vector", x * y, {10, 40}}, {"* scalar", x * 0.5f, {0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Elements(c.result), c.expected);
    EXPECT_EQ(c.result.extra, 0.0f);
  }
  // The operands must come through unchanged, as the operators build new vectors.
  EXPECT_EQ(Elements(x), (Floats{1, 2}));
  const QVFloatVector longSum = MakeSequence(45) + 1.0f;
  EXPECT_EQ(longSum.count, 45);
  EXPECT_EQ(longSum.data[44], 45.5f);
}

}  // namespace
