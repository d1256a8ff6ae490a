/*
 * Checks a six-dimensional float array: the extents it stores, the single block sized by their
 * product, and the state a Resize leaves when memory cannot be had. Shapes travel as six-element
 * arrays, which ResizeTo spreads into the call and ExtentsOf reads back axis by axis, so a whole
 * shape compares at once. Failure cases go through ExpectAllocationFailure, which turns the thrown
 * ZEPException into a return value. Two states outside the array are watched as well: the small
 * block pool's counter and the global error code and message buffer.
 */
#include "foundation/float_array_6d.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "foundation/zep_exception.h"
#include "support/failing_malloc.h"

namespace {

using Extents = std::array<int32_t, 6>;

void ResizeTo(QVFloatArray6D& table, const Extents& e) {
  table.Resize(e[0], e[1], e[2], e[3], e[4], e[5]);
}

Extents ExtentsOf(const QVFloatArray6D& table) {
  Extents e;
  for (int axis = 0; axis < 6; ++axis) e[static_cast<size_t>(axis)] = table.Extent(axis);
  return e;
}

// Runs Resize, expecting the allocation failure; returns the thrown exception.
ZEPException ExpectAllocationFailure(QVFloatArray6D& table, const Extents& e) {
  try {
    ResizeTo(table, e);
  } catch (const ZEPException& thrown) {
    return thrown;
  }
  ADD_FAILURE() << "Resize did not throw";
  // ADD_FAILURE does not leave the function, so a value is still needed; code 0 also fails the
  // callers' comparison with 10.
  return ZEPException(0, "none");
}

TEST(FloatArray6D, StartsEmpty) {
  const QVFloatArray6D table;
  EXPECT_EQ(ExtentsOf(table), (Extents{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(table.Total(), 0);
  EXPECT_EQ(table.Data(), nullptr);
}

TEST(FloatArray6D, ResizeStoresExtentsAndGivesABlockOfTheProduct) {
  QVFloatArray6D table;
  for (const Extents& e : {Extents{2, 3, 1, 1, 1, 1}, Extents{4, 5, 6, 2, 1, 3},
                           Extents{7, 1, 1, 1, 1, 1}, Extents{1, 1, 1, 1, 1, 1000}}) {
    SCOPED_TRACE(testing::PrintToString(e));
    ResizeTo(table, e);
    EXPECT_EQ(ExtentsOf(table), e);
    const int32_t total = e[0] * e[1] * e[2] * e[3] * e[4] * e[5];
    EXPECT_EQ(table.Total(), total);
    ASSERT_NE(table.Data(), nullptr);
    // Every element is addressable (the sanitizer build checks the bounds).
    for (int32_t i = 0; i < total; ++i) table.Data()[i] = static_cast<float>(i);
    EXPECT_EQ(table.Data()[total - 1], static_cast<float>(total - 1));
  }
}

// Both shapes hold 6 elements, so Resize only rewrites the extents. The values stay in block order
// and are not moved to match the new axes.
TEST(FloatArray6D, SameProductKeepsBlockAndContents) {
  QVFloatArray6D table;
  table.Resize(2, 3, 1, 1, 1, 1);
  for (int i = 0; i < 6; ++i) table.Data()[i] = static_cast<float>(10 + i);
  const float* const block = table.Data();
  table.Resize(1, 1, 3, 1, 2, 1);
  EXPECT_EQ(table.Data(), block);
  EXPECT_EQ(ExtentsOf(table), (Extents{1, 1, 3, 1, 2, 1}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(table.Data()[i], static_cast<float>(10 + i));
}

TEST(FloatArray6D, EmptyBlockIsReleasedToo) {
  // Read before the inner scope and compared after it, so the blocks from all four Resize calls,
  // including those with a zero product, must be back in the pool.
  const int before = GetSmallBlockPoolStats().blocksInUse;
  {
    QVFloatArray6D table;
    table.Resize(3, 1, 1, 1, 1, 1);
    table.Resize(0, 1, 1, 1, 1, 1);
    EXPECT_EQ(table.Total(), 0);
    table.Resize(2, 1, 1, 1, 1, 1);
    table.Resize(5, 0, 1, 1, 1, 1);
  }
  EXPECT_EQ(GetSmallBlockPoolStats().blocksInUse, before);
}

TEST(FloatArray6D, FailedAllocationThrowsCode10AndLeavesNoStorage) {
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  QVFloatArray6D table;
  // 4 elements first, then 9: a different product is needed, because an equal one would keep the
  // block and allocate nothing.
  table.Resize(2, 2, 1, 1, 1, 1);
  {
    qvzep_test::ScopedFailingMalloc failing;
    const ZEPException e = ExpectAllocationFailure(table, {3, 3, 1, 1, 1, 1});
    EXPECT_EQ(e.Code(), 10);
    EXPECT_EQ(e.Message(), nullptr);
  }
  EXPECT_EQ(InternalErrorCode, 0);
  EXPECT_EQ(ErrorMessageBuffer[0], 'x');
  EXPECT_EQ(table.Data(), nullptr);
  EXPECT_EQ(table.Total(), 0);
  // The extents stay at the last successful shape although the total is 0. The next Resize to that
  // same shape must therefore allocate, not stop because the extents match.
  EXPECT_EQ(ExtentsOf(table), (Extents{2, 2, 1, 1, 1, 1}));

  // With memory back the same extents get a block again.
  table.Resize(2, 2, 1, 1, 1, 1);
  ASSERT_NE(table.Data(), nullptr);
  EXPECT_EQ(table.Total(), 4);
}

TEST(FloatArray6D, ExtentsThatCannotBeAllocatedFailTheSameWay) {
  const Extents cases[] = {
      {1 << 30, 1, 1, 1, 1, 1},                    // 2^32 bytes
      {65536, 65536, 1, 1, 1, 1},                  // product wraps to 0 in 32 bits
      {2, 2, 2, 2, 2, 1 << 27},                    // the same, over six extents
      {46341, 46341, 1, 1, 1, 1},                  // product past INT32_MAX
      {65536, 65536, 65536, 65536, 65536, 65536},  // past 64 bits
      {-1, 1, 1, 1, 1, 1},
      {-2, -3, 1, 1, 1, 1},  // a positive product of negative extents
      {4, 1, 1, 1, 1, -1},
  };
  for (const Extents& e : cases) {
    SCOPED_TRACE(testing::PrintToString(e));
    QVFloatArray6D table;
    // A live block comes first, so the null pointer and zero total below show that the failed call
    // gave it up.
    table.Resize(3, 1, 1, 1, 1, 1);
    EXPECT_EQ(ExpectAllocationFailure(table, e).Code(), 10);
    EXPECT_EQ(table.Data(), nullptr);
    EXPECT_EQ(table.Total(), 0);
    EXPECT_EQ(InternalErrorCode, 0);
  }
}

}  // namespace
