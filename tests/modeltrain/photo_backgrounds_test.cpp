// Side profiles over the kinds of background the photos come over, each
// over its seed's own person, turn and light.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>

#include "modeltrain/side_photo.h"
#include "modeltrain/side_picture.h"
#include "modeltrain/training_picture.h"

namespace {

// The summed channel differences of the two frames over a square of their
// top left corner, which shows the background in every side frame.
int CornerDifference(const QV_Bitmap& a, const QV_Bitmap& b) {
  int sum = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint8_t* p = a.PixelAt(x, y);
      const uint8_t* q = b.PixelAt(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
  }
  return sum;
}

TEST(PhotoBackgrounds, ConsecutivePersonsComeOverEveryKind) {
  // Any four consecutive persons show each kind once, so that a few
  // renders already see them alike often.
  for (const uint64_t first : {1ull, 998ull}) {
    std::set<synth::Background> kinds;
    for (uint64_t seed = first; seed < first + 4; ++seed) {
      kinds.insert(modeltrain::PhotoBackground(seed));
    }
    EXPECT_EQ(kinds.size(), 4u) << first;
  }
  // A person over clutter, which the seed's own draw (gradient or noise)
  // never gives: the head and its points stay where the seed's own picture
  // has them, the background around it changes.
  constexpr uint64_t kSeed = 43;
  ASSERT_EQ(modeltrain::PhotoBackground(kSeed), synth::Background::kClutter);
  const modeltrain::SidePicture own(kSeed);
  const synth::Background background = modeltrain::PhotoBackground(kSeed);
  const modeltrain::SidePicture other(kSeed, modeltrain::SideFrame(), &background);
  for (const char* id : {"S8", "FB", "S9", "EYR3", "EAR1", "FT", "S3"}) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(own.Point(id, &x0, &y0) && other.Point(id, &x1, &y1)) << id;
    EXPECT_EQ(x0, x1) << id;
    EXPECT_EQ(y0, y1) << id;
  }
  EXPECT_EQ(own.HairMask(), other.HairMask());
  EXPECT_GT(CornerDifference(own.Frame(), other.Frame()), 20 * 20 * 3 * 5);
}

}  // namespace
