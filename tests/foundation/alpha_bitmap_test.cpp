// QV_AlphaBitmap: storage, rows and copies.
#include "foundation/alpha_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/failing_malloc.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::AlphaBytes;

TEST(AlphaBitmap, StorageFollowsThePixelCount) {
  // With one side zero the sizes are still kept as given, so height stays 3 although there is no
  // block behind it.
  QV_AlphaBitmap empty(0, 3);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.height, 3);

  QV_AlphaBitmap a(4, 6);
  ASSERT_NE(a.data, nullptr);
  for (size_t i = 0; i < a.ByteCount(); ++i) a.data[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> before = AlphaBytes(a);
  const uint8_t* block = a.data;

  a.Resize(6, 4);  // same count: block and bytes kept
  EXPECT_EQ(a.data, block);
  EXPECT_EQ(AlphaBytes(a), before);
  a.Resize(5, 5);  // new count: new block
  EXPECT_EQ(a.width, 5);
  EXPECT_EQ(a.height, 5);
  ASSERT_NE(a.data, nullptr);
  a.Resize(0, 0);
  EXPECT_EQ(a.data, nullptr);

  // This guard comes after the blocks above were obtained. A bitmap whose block cannot be had must
  // report 0 x 0, so that code looping over width and height never reaches the null data.
  qvzep_test::ScopedFailingMalloc failing;
  QV_AlphaBitmap unobtainable(16, 16);
  EXPECT_EQ(unobtainable.width, 0);
  EXPECT_EQ(unobtainable.height, 0);
  EXPECT_EQ(unobtainable.data, nullptr);
}

TEST(AlphaBitmap, RowIsNullOutsideTheImage) {
  QV_AlphaBitmap a(3, 2);
  EXPECT_EQ(a.Row(0), a.data);
  // Rows are packed at one byte per pixel, so row 1 starts width = 3 bytes into the block.
  EXPECT_EQ(a.Row(1), a.data + 3);
  EXPECT_EQ(a.Row(2), nullptr);
  EXPECT_EQ(a.Row(-1), nullptr);
}

TEST(AlphaBitmap, FillAndCopyFrom) {
  QV_AlphaBitmap a(3, 2);
  a.Fill(200);
  EXPECT_EQ(AlphaBytes(a), std::vector<uint8_t>(6, 200));

  // 2 x 3 and 3 x 2 both hold six pixels, so the assignment changes only the shape.
  QV_AlphaBitmap b(2, 3);
  const uint8_t* block = b.data;
  b = a;
  EXPECT_EQ(b.data, block);  // same pixel count: block reused
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(AlphaBytes(b), AlphaBytes(a));

  QV_AlphaBitmap c;
  c = a;
  EXPECT_NE(c.data, a.data);
  EXPECT_EQ(AlphaBytes(c), AlphaBytes(a));
  // Self-assignment must not release or clear the block before the bytes are read from it.
  c = *&c;
  EXPECT_EQ(AlphaBytes(c), AlphaBytes(a));
}

}  // namespace
