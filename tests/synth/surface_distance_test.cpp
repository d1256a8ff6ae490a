// qvzep-eval's surface distance inside the skin mask outline: which pixels
// count (inside the outline, both surfaces drawn, truth skin) and the RMS
// of the depth differences over them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface_distance.h"

namespace {

using qvzep_eval::SkinMaskSurfaceDistance;
using qvzep_eval::SurfaceDistance;
using Outline = std::vector<std::pair<double, double>>;

constexpr int kWidth = 10;
constexpr int kHeight = 10;

// A 10 x 10 picture: truth at depth 50 everywhere and all skin; the head at
// 50 + `offset` inside [x0, x1) x [y0, y1) and 50 elsewhere.
struct Picture {
  // The maps are stored row by row, pixel (x, y) at y * kWidth + x; a head depth of 0 stands for a
  // pixel that is not drawn.
  std::vector<float> head = std::vector<float>(kWidth * kHeight, 50.0f);
  std::vector<float> truth = std::vector<float>(kWidth * kHeight, 50.0f);
  std::vector<uint8_t> skin = std::vector<uint8_t>(kWidth * kHeight, 1);
  // Adds to the depth already there, so calls on overlapping areas pile up. Nothing is clipped:
  // the corners must stay within the picture.
  void Raise(int x0, int y0, int x1, int y1, float offset) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) head[y * kWidth + x] += offset;
    }
  }
};

// Covers columns 0 to 4 over ten rows, the 50 pixels from which the expected counts below start.
const Outline kLeftHalf = {{0, 0}, {5, 0}, {5, 10}, {0, 10}};

struct Case {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*prepare)(Picture*);
  Outline outline;
  int pixels;
  double rms;
};

TEST(SkinMaskSurfaceDistance, CountsOnlyPixelsInsideWithBothSurfacesOnSkin) {
  // Two cases worked out: 25 of 50 pixels off by 2 give sqrt(25 * 4 / 50) = sqrt(2). The concave
  // outline holds 10 * 3 + 3 * 7 = 51 pixels, and the raised square is exactly its notch, so the
  // RMS stays 0.
  const Case cases[] = {
      {"a uniform offset inside the outline", [](Picture* p) { p->Raise(0, 0, 10, 10, 2.0f); },
       kLeftHalf, 50, 2.0},
      {"errors outside the outline do not count", [](Picture* p) { p->Raise(5, 0, 10, 10, 9.0f); },
       kLeftHalf, 50, 0.0},
      {"half the pixels off by 2 gives sqrt(2)", [](Picture* p) { p->Raise(0, 0, 5, 5, 2.0f); },
       kLeftHalf, 50, std::sqrt(2.0)},
      {"the head behind the truth counts as much as in front",
       [](Picture* p) { p->Raise(0, 0, 10, 10, -3.0f); }, kLeftHalf, 50, 3.0},
      {"pixels the head does not draw are left out",
       [](Picture* p) {
         p->Raise(0, 0, 10, 10, 1.0f);
         // Clears column 0 after the raise; the other way round the raise would turn the zeros
         // into a drawn depth of 1. Ten of the 50 pixels drop out.
         for (int y = 0; y < kHeight; ++y) p->head[y * kWidth] = 0.0f;
       },
       kLeftHalf, 40, 1.0},
      {"pixels where the truth shows no skin are left out",
       [](Picture* p) {
         p->Raise(0, 0, 10, 10, 1.0f);
         // Indexes 0 to 9 are the top row, of which five pixels lie in the left half: 50 - 5 = 45.
         for (int x = 0; x < kWidth; ++x) p->skin[x] = 0;
       },
       kLeftHalf, 45, 1.0},
      {"a concave outline leaves its notch out",
       [](Picture* p) { p->Raise(3, 3, 10, 10, 5.0f); },
       Outline{{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}, 51, 0.0},
      {"an outline of two points measures nothing", [](Picture* p) { p->Raise(0, 0, 10, 10, 1.0f); },
       Outline{{0, 0}, {10, 10}}, 0, 0.0},
  };
  for (const Case& c : cases) {
    Picture p;
    c.prepare(&p);
    const SurfaceDistance d = SkinMaskSurfaceDistance(p.head, p.truth, p.skin, kWidth, c.outline);
    EXPECT_EQ(d.pixels, c.pixels) << c.what;
    // With no pixels counted the RMS must be 0, not the NaN of a division by zero.
    EXPECT_NEAR(d.rms, c.rms, 1e-9) << c.what;
  }
}

TEST(SkinMaskSurfaceDistance, MapsShorterThanThePictureStopAtTheirEnd) {
  Picture p;
  p.Raise(0, 0, 10, 10, 1.0f);
  // Leaves 20 truth depths while the other maps keep 100, so the count must end with the shortest
  // map: 5 columns by 2 rows is 10 pixels.
  p.truth.resize(kWidth * 2);  // two rows only
  const SurfaceDistance d = SkinMaskSurfaceDistance(p.head, p.truth, p.skin, kWidth, kLeftHalf);
  EXPECT_EQ(d.pixels, 10);
  EXPECT_NEAR(d.rms, 1.0, 1e-9);
}

}  // namespace
