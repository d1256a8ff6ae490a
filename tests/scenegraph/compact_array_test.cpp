/*
 * Checks the bit-packed coding of integer and float arrays, first straight on memory blocks and
 * then as tagged blocks in a stream. The packer is called twice with the same arguments: with a
 * null destination it yields the byte count, and the second call fills a buffer of that size.
 * Integers come back exactly, while floats are reduced to 16-bit codes between the minimum and the
 * maximum of the array. A return of 0 from the packer or unpacker means refusal, but 0 from the
 * stream functions means success, so the two must not be confused.
 */
#include "scenegraph/compact_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scenegraph/packed_array_block.h"
#include "scenegraph/tag.h"
#include "support/stream_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

// Packs 32-bit values that lie 4 bytes apart. The sizing call and the writing call must agree on
// the length, since the buffer is allocated from the first result.
Bytes PackInts(const Words& values) {
  const int32_t size =
      QVSG_COMPACT_ARRAY::packInts(values.data(), 32, static_cast<int32_t>(values.size()), 4,
                                   nullptr);
  Bytes out(static_cast<size_t>(size));
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
  // only in functions returning void.
  EXPECT_EQ(QVSG_COMPACT_ARRAY::packInts(values.data(), 32, static_cast<int32_t>(values.size()),
                                         4, out.data()),
            size);
  return out;
}

// Packs with 16-bit codes. Unless all values are equal, n values take 8 bytes plus 5 bits plus 16
// bits each, rounded up to bytes: three values give 64 + 5 + 48 = 117 bits, so 15 bytes.
Bytes PackFloats(const std::vector<float>& values) {
  const int32_t n = static_cast<int32_t>(values.size());
  Bytes out(static_cast<size_t>(QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, out.data());
  return out;
}

TEST(CompactArrayTest, GoldenIntegerBlocks) {
  struct Case {
    Words values;
    Bytes expected;
  } const cases[] = {
      {{5, 7, 6}, {0x47, 0x05, 0x06}},
      {{0, 0, 0}, {0x03, 0x00}},
      {{100000000, 100000001}, {0x00, 0xC2, 0xEB, 0x0B, 0x82}},
  };
  for (const Case& c : cases) {
    const Bytes packed = PackInts(c.values);
    EXPECT_EQ(packed, c.expected);
    // Prefilled with all bits set, so a value the unpacker leaves out cannot pass for a decoded 0.
    Words back(c.values.size(), 0xFFFFFFFF);
    EXPECT_EQ(QVSG_COMPACT_ARRAY::unpackInts(packed.data(), static_cast<uint32_t>(packed.size()),
                                             32, static_cast<int32_t>(back.size()), 4,
                                             back.data()),
              static_cast<int32_t>(packed.size()));
    EXPECT_EQ(back, c.values);
  }
  // Ten values take one byte more than the two large ones in the table, because the minimum is
  // stored once and differences of 0 or 1 need one bit each.
  Words ten(10, 100000000);
  ten[3] = 100000001;
  EXPECT_EQ(QVSG_COMPACT_ARRAY::packInts(ten.data(), 32, 10, 4, nullptr), 6);
}

TEST(CompactArrayTest, GoldenFloatBlock) {
  const Bytes packed = PackFloats({0.0f, 1.0f, 0.5f});
  // b = 16, codes 0, 65535 and 32767 (32767.5 truncated).
  EXPECT_EQ(packed, (Bytes{0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0x10, 0x00, 0xE0, 0xFF, 0xFF, 0xFF,
                           0x0F}));
  std::vector<float> back(3);
  EXPECT_EQ(QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), 15, 3, 4, back.data()), 15);
  // The two ends are exact. The middle value comes back as 32767 / 65535, about 0.4999924, and so
  // is compared within one step.
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_EQ(back[1], 1.0f);
  EXPECT_NEAR(back[2], 0.5f, 1.0 / 65535);
}

TEST(CompactArrayTest, EqualFloatsTakeEightBytes) {
  // With a range of 0 nothing tells the values apart, so the block ends after the minimum and the
  // range, 4 bytes each, without width field or codes. The unpacker has to fill all four outputs
  // from the minimum.
  const Bytes packed = PackFloats({2.5f, 2.5f, 2.5f, 2.5f});
  EXPECT_EQ(packed.size(), 8u);
  std::vector<float> back(4, 0.0f);
  EXPECT_EQ(QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), 8, 4, 4, back.data()), 8);
  for (float v : back) EXPECT_EQ(v, 2.5f);
}

TEST(CompactArrayTest, FloatsComeBackAtMostOneQuantisationStepBelow) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(-40.0f, 250.0f);
  std::vector<float> values(1000);
  for (float& v : values) v = value(rng);
  const Bytes packed = PackFloats(values);
  // Minimum and range take 64 bits and the code width 5, which makes 69. With 16,000 bits of codes
  // and 7 for rounding up, 16,076 / 8 gives 2,009 bytes.
  EXPECT_EQ(packed.size(), static_cast<size_t>((69 + 16 * 1000 + 7) / 8));
  std::vector<float> back(values.size());
  QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), static_cast<uint32_t>(packed.size()), 1000, 4,
                                   back.data());
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // One step is at most 290 / 65,535 here, about 0.0044. The 1e-4 in the bounds below allows for
  // float rounding and is too small to hide a code that is one too high.
  const double step = (static_cast<double>(*hi) - *lo) / 65535;
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_LE(back[i], values[i] + 1e-4) << i;
    EXPECT_GE(back[i], values[i] - step - 1e-4) << i;
  }
  EXPECT_EQ(back[lo - values.begin()], *lo);
  // The maximum only up to the rounding of the range to float.
  EXPECT_NEAR(back[hi - values.begin()], *hi, 1e-4);
}

TEST(CompactArrayTest, UnpackedFloatsPackAgainIntoTheSameOrTheNextLowerCode) {
  // Codes are truncated, so a value that came out of a block may go back in
  // one code lower; the minimum, the range and every other code stay.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-0.1f, 0.12f);
  std::vector<float> values(5000);
  for (float& v : values) v = value(rng);
  const Bytes packed = PackFloats(values);
  std::vector<float> back(values.size());
  QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), static_cast<uint32_t>(packed.size()), 5000, 4,
                                   back.data());
  const Bytes again = PackFloats(back);
  ASSERT_EQ(again.size(), packed.size());
  // The first 8 bytes hold the minimum and the range. They must match exactly, or the two sets of
  // codes would be measured on different scales and could not be compared.
  EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + 8, again.begin()));
  // The cursor takes a non-const pointer, hence the casts. Both cursors start behind the 8 bytes,
  // and the 5-bit width must be read first so that they stand on the first code.
  QVSG_BITCURSOR first{const_cast<uint8_t*>(packed.data() + 8), 0};
  QVSG_BITCURSOR second{const_cast<uint8_t*>(again.data() + 8), 0};
  ASSERT_EQ(QVSG_COMPACT_ARRAY::readBits(first, 5), 16u);
  ASSERT_EQ(QVSG_COMPACT_ARRAY::readBits(second, 5), 16u);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint32_t a = QVSG_COMPACT_ARRAY::readBits(first, 16);
    const uint32_t b = QVSG_COMPACT_ARRAY::readBits(second, 16);
    // With a = 0 only b = 0 passes, since a 16-bit b plus one is never 0.
    ASSERT_TRUE(b == a || b + 1 == a) << i << ": " << a << " then " << b;
  }
}

TEST(CompactArrayTest, NaNIsPackedAsAValidCode) {
  std::vector<float> values = {0.0f, std::nanf(""), 1.0f};
  const Bytes packed = PackFloats(values);
  std::vector<float> back(3);
  // A positive result shows that the block is still well formed. What the NaN itself decodes to is
  // left open; it must not disturb the minimum or the maximum.
  EXPECT_GT(QVSG_COMPACT_ARRAY::unpackFloats(packed.data(), static_cast<uint32_t>(packed.size()),
                                             3, 4, back.data()),
            0);
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_EQ(back[2], 1.0f);
}

TEST(CompactArrayTest, NarrowWidthKeepsTheUpperBitsOfTheDestination) {
  const Words values = {0x1234, 0x00FF};
  const int32_t size = QVSG_COMPACT_ARRAY::packInts(values.data(), 8, 2, 4, nullptr);
  Bytes packed(static_cast<size_t>(size));
  QVSG_COMPACT_ARRAY::packInts(values.data(), 8, 2, 4, packed.data());
  // At a width of 8 the packer takes 0x34 from 0x1234, and the unpacker replaces just the low byte
  // of each destination word. The filler shows whether the other 24 bits survive.
  Words out = {0xAABBCCDD, 0x11223344};
  QVSG_COMPACT_ARRAY::unpackInts(packed.data(), static_cast<uint32_t>(size), 8, 2, 4, out.data());
  EXPECT_EQ(out, (Words{0xAABBCC34, 0x112233FF}));
}

TEST(CompactArrayTest, StridedValues) {
  struct Pair {
    uint32_t value;
    uint32_t other;
  };
  std::vector<Pair> pairs = {{9, 1}, {12, 2}, {10, 3}};
  // A stride of 8 steps over whole pairs, so the second member is neither packed nor overwritten.
  // The stride leaves no trace in the block, which equals that of the contiguous values 9, 12, 10.
  const int32_t size = QVSG_COMPACT_ARRAY::packInts(pairs.data(), 32, 3, 8, nullptr);
  Bytes packed(static_cast<size_t>(size));
  QVSG_COMPACT_ARRAY::packInts(pairs.data(), 32, 3, 8, packed.data());
  EXPECT_EQ(packed, PackInts({9, 12, 10}));
  std::vector<Pair> back = {{0, 7}, {0, 8}, {0, 9}};
  QVSG_COMPACT_ARRAY::unpackInts(packed.data(), static_cast<uint32_t>(size), 32, 3, 8,
                                 back.data());
  EXPECT_EQ(back[1].value, 12u);
  EXPECT_EQ(back[1].other, 8u);
}

TEST(CompactArrayTest, RangeThatNeedsThirtyTwoBitsIsRefused) {
  // As signed numbers these are one apart, but the range is measured on the unsigned patterns and
  // comes to 0xFFFFFFFF, which needs 32 bits.
  const Words wide = {0, 0xFFFFFFFF};  // 0 and -1
  EXPECT_EQ(QVSG_COMPACT_ARRAY::packInts(wide.data(), 32, 2, 4, nullptr), 0);
  // A difference of 0x7FFFFFFF needs 31 bits, the widest that still packs.
  const Words justFits = {0, 0x7FFFFFFF};
  const Bytes packed = PackInts(justFits);
  Words back(2);
  QVSG_COMPACT_ARRAY::unpackInts(packed.data(), static_cast<uint32_t>(packed.size()), 32, 2, 4,
                                 back.data());
  EXPECT_EQ(back, justFits);
}

TEST(CompactArrayTest, BlockThatAnnouncesMoreBitsThanItsLengthIsRefused) {
  const Bytes ints = PackInts({5, 7, 6});
  const Bytes wide = PackInts({100000000, 100000001});
  const Bytes floats = PackFloats({0.0f, 1.0f, 0.5f});
  Bytes zeroBits = floats;
  // The width field sits in the low 5 bits of byte 8, right after minimum and range. The mask
  // clears it and keeps the code bits above it.
  zeroBits[8] &= 0xE0;  // b = 0
  Words words(8);
  std::vector<float> out(8);
  // Length and count come from the caller and have to be checked against the header of the block.
  // Four floats, for instance, need 64 + 5 + 64 = 133 bits, or 17 bytes, where the block has 15.
  struct Case {
    const char* name;
    bool isFloat;
    const Bytes* block;
    uint32_t length;
    int32_t count;
  } const cases[] = {
      {"ints, one byte short", false, &ints, 2, 3},
      {"ints, count above the block", false, &ints, 3, 8},
      {"ints, empty", false, &ints, 0, 3},
      {"32-bit form, header cut", false, &wide, 4, 2},
      {"floats, one byte short", true, &floats, 14, 3},
      {"floats, header cut", true, &floats, 7, 3},
      {"floats, count above the block", true, &floats, 15, 4},
      {"floats, zero width", true, &zeroBits, 15, 3},
      {"negative count", false, &ints, 3, -1},
  };
  for (const Case& c : cases) {
    const int32_t consumed =
        c.isFloat ? QVSG_COMPACT_ARRAY::unpackFloats(c.block->data(), c.length, c.count, 4,
                                                     out.data())
                  : QVSG_COMPACT_ARRAY::unpackInts(c.block->data(), c.length, 32, c.count, 4,
                                                   words.data());
    EXPECT_EQ(consumed, 0) << c.name;
  }
}

TEST(PackedArrayBlockTest, RoundTripThroughACompressedStream) {
  Words ints(5000);
  std::vector<float> floats(3000);
  for (size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<uint32_t>(i * 37 % 9000);
  for (size_t i = 0; i < floats.size(); ++i) floats[i] = std::sin(static_cast<float>(i));
  qvzep_test::StreamBuffer buffer(true);
  // The reads below follow the order of the writes, with the same tags and counts; the caller has
  // to know the counts.
  EXPECT_EQ(WritePackedInts(buffer.writer(), MakeTag("TRSZ"), ints.data(), 5000), 0);
  EXPECT_EQ(WritePackedFloats(buffer.writer(), MakeTag("NMSZ"), floats.data(), 3000), 0);
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  Words intsBack(5000);
  std::vector<float> floatsBack(3000);
  EXPECT_EQ(ReadPackedInts(reader, MakeTag("TRSZ"), intsBack.data(), 5000), 0);
  EXPECT_EQ(ReadPackedFloats(reader, MakeTag("NMSZ"), floatsBack.data(), 3000), 0);
  EXPECT_EQ(intsBack, ints);
  // The sines span almost 2, so one quantisation step is about 2 / 65,535.
  for (size_t i = 0; i < floats.size(); ++i) EXPECT_NEAR(floatsBack[i], floats[i], 2.0 / 65535);
}

TEST(PackedArrayBlockTest, UncodableArrayFailsTheWriterAndWritesNothing) {
  const Words wide = {0, 0xFFFFFFFF};
  qvzep_test::StreamBuffer buffer;
  // No byte goes out, not even the tag, so whether the array can be packed must be settled before
  // the block is started.
  EXPECT_EQ(WritePackedInts(buffer.writer(), MakeTag("TRSZ"), wide.data(), 2), 8);
  EXPECT_TRUE(buffer.writer().hasFailed());
  EXPECT_TRUE(buffer.bytes().empty());
}

TEST(PackedArrayBlockTest, ReaderRefusesBadBlocks) {
  // In the stream a block is a four-character tag, the byte length and the packed data. The
  // char[5] parameter takes the four characters and the closing zero.
  auto block = [](const char (&tag)[5], uint32_t length, const Bytes& data) {
    Bytes bytes;
    qvzep_test::Append(bytes, tag);
    qvzep_test::AppendU32(bytes, length);
    for (uint8_t b : data) bytes.push_back(b);
    return bytes;
  };
  const Bytes good = {0x47, 0x05, 0x06};
  // Code 3 covers two kinds of refusal, and the failed flag tells them apart: a wrong tag leaves
  // the stream unfailed, while a length or count that the data cannot satisfy marks it as failed.
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t count;
    int code;
    bool failed;
  } const cases[] = {
      {"good", block("TRSZ", 3, good), 3, 0, false},
      {"fewer values than the block holds", block("TRSZ", 3, good), 2, 0, false},
      {"wrong tag", block("XXSZ", 3, good), 3, 3, false},
      {"length beyond the data", block("TRSZ", 4, good), 3, 3, true},
      {"length 4 GB", block("TRSZ", 0xFFFFFFFF, good), 3, 3, true},
      {"count beyond the block", block("TRSZ", 3, good), 6, 3, true},
      {"empty block", block("TRSZ", 0, Bytes{}), 3, 3, true},
  };
  for (const Case& c : cases) {
    QVSG_MEMORYSTREAM s;
    s.setReadBuffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    Words out(8);
    EXPECT_EQ(ReadPackedInts(s, MakeTag("TRSZ"), out.data(), c.count), c.code) << c.name;
    EXPECT_EQ(s.hasFailed(), c.failed) << c.name;
  }
}

}  // namespace
