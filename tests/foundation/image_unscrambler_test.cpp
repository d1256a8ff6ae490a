// Scrambled images: the keystream layout, checked against a standard twister
// engine, and its use on colour and alpha.
#include "foundation/image_unscrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image_file_test_util.h"
#include "reference_twister.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::Pixels;

// Keystream bytes of an image of `pixels` pixels, from the format alone.
std::vector<uint8_t> ExpectedKeystream(size_t pixels) {
  std::mt19937 generator = qvzep_test::ReferenceTwister(kImageSeed);
  std::vector<uint8_t> bytes(pixels * 3, 0);
  for (size_t j = 0; j + 4 <= bytes.size(); j += 4) {
    const uint32_t word = static_cast<uint32_t>(generator());
    for (int b = 0; b < 4; ++b) bytes[j + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return bytes;
}

TEST(ImageUnscrambler, ColourBytesTakeTheKeystreamInMemoryOrder) {
  // 5 x 3 pixels: 45 bytes, so the last one is left as stored.
  for (auto size : {std::pair<int, int>{5, 3}, {4, 4}, {1, 1}, {7, 2}}) {
    QV_Bitmap bitmap(size.first, size.second);
    bitmap.Fill(0);
    QVImageUnscrambler unscrambler;
    unscrambler.UnscrambleBitmap(bitmap);
    EXPECT_EQ(Pixels(bitmap), ExpectedKeystream(bitmap.ByteCount() / 3))
        << size.first << " x " << size.second;
    unscrambler.BuildKeystream(bitmap);
    EXPECT_EQ(Pixels(*unscrambler.KeystreamImage()), Pixels(bitmap));
  }
}

TEST(ImageUnscrambler, AlphaTakesTheRedBytesKeystream) {
  QV_AlphaBitmap alpha(5, 3);
  alpha.Fill(0x11);
  QVImageUnscrambler unscrambler;
  unscrambler.UnscrambleAlpha(alpha);
  const std::vector<uint8_t> key = ExpectedKeystream(15);
  for (size_t i = 0; i < 15; ++i) ASSERT_EQ(alpha.data[i], 0x11 ^ key[3 * i + 2]) << i;
}

TEST(ImageUnscrambler, EveryImageStartsTheKeystreamAfresh) {
  const QV_Bitmap scrambled = qvzep_test::MakeNoiseBitmap(9, 7, 3);
  QV_Bitmap first(scrambled);
  QV_Bitmap second(scrambled);
  QVImageUnscrambler unscrambler;
  unscrambler.UnscrambleBitmap(first);
  unscrambler.UnscrambleBitmap(second);
  EXPECT_EQ(Pixels(first), Pixels(second));
  unscrambler.UnscrambleBitmap(first);  // XOR again: back to the stored bytes
  EXPECT_EQ(Pixels(first), Pixels(scrambled));
}

}  // namespace
