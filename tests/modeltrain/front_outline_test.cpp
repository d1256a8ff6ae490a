// The lower face outline of the training pictures lies on the edge the
// render draws: along the outline's normal the photo's strongest
// brightness change is at the truth, down the cheeks (the occluding
// contour) and under the chin (the jaw line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/training_picture.h"
#include "synthhead/front_outline.h"
#include "synthhead/model_point_dictionary.h"

namespace {

double Brightness(const QV_Bitmap& photo, double x, double y) {
  const QVPixel p = photo.SampleBilinear(static_cast<float>(x), static_cast<float>(y));
  return 0.299 * p.red + 0.587 * p.green + 0.114 * p.blue;
}

// The offset along the unit normal (nx, ny), within +-reach pixels, where
// the brightness changes most (half-pixel steps, over a 2-pixel base).
double StrongestChange(const QV_Bitmap& photo, double x, double y, double nx, double ny,
                       double reach) {
  double best = 0, bestOffset = 0;
  for (double t = -reach; t <= reach; t += 0.5) {
    const double change = std::fabs(Brightness(photo, x + (t + 1) * nx, y + (t + 1) * ny) -
                                    Brightness(photo, x + (t - 1) * nx, y + (t - 1) * ny));
    if (change > best) {
      best = change;
      bestOffset = t;
    }
  }
  return bestOffset;
}

struct Offsets {
  std::vector<double> cheek;
  std::vector<double> chin;
};

void CollectOffsets(const modeltrain::TrainingPicture& picture, bool right, Offsets* offsets) {
  const std::vector<std::string>& chain = synth::FrontOutlineChain(right);
  std::vector<double> xs, ys;
  for (const std::string& id : chain) {
    double x = 0, y = 0;
    ASSERT_TRUE(picture.Point(id, &x, &y)) << id;
    xs.push_back(x);
    ys.push_back(y);
  }
  for (size_t i = 1; i + 1 < xs.size(); ++i) {
    const double tx = xs[i + 1] - xs[i - 1], ty = ys[i + 1] - ys[i - 1];
    const double length = std::hypot(tx, ty);
    ASSERT_GT(length, 0.0) << chain[i];
    const double offset = StrongestChange(picture.Photo(), xs[i], ys[i], -ty / length, tx / length, 8.0);
    // The upper stretch runs down the cheek; from the jaw guide point on
    // it follows the jaw line.
    (i <= static_cast<size_t>(synth::kOutlineArcPoints) ? offsets->cheek : offsets->chin)
        .push_back(std::fabs(offset));
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST(FrontOutlineTruth, LiesOnTheDrawnEdge) {
  Offsets offsets;
  for (uint64_t seed = 1000000; seed < 1000004; ++seed) {
    const modeltrain::TrainingPicture picture(seed);
    for (const bool right : {true, false}) CollectOffsets(picture, right, &offsets);
  }
  const double cheek = Median(offsets.cheek), chin = Median(offsets.chin);
  EXPECT_LE(cheek, 1.5);
  EXPECT_LE(chin, 1.5);
}

// On heads turned away by 5 degrees or more, the cheekbone's outer slope
// turns away from the camera on the far side and hides a strip of the
// cheek behind it; the cheek shows again beyond it, out to the face's edge.
// The outline's top points "FR3 " / "FL3 " lie on that edge, not on the
// fold (which put about one in six of them 3.5 to 8 pixels off the
// strongest brightness change across the outline); the few left that far
// off are where the cheek's own shading outdoes a pale background.
TEST(FrontOutlineTruth, CheekPointsOfTurnedHeadsLieOnTheEdgeNotOnAFold) {
  std::vector<double> offsets;
  for (uint64_t seed = 1000000; seed < 1000040; ++seed) {
    const modeltrain::TrainingPicture picture(seed);
    if (std::fabs(picture.Conditions().view.yaw) < 5.0) continue;
    for (const bool right : {true, false}) {
      const std::vector<std::string>& chain = synth::FrontOutlineChain(right);
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      ASSERT_TRUE(picture.Point(chain[0], &x0, &y0));
      ASSERT_TRUE(picture.Point(chain[1], &x1, &y1));
      const double length = std::hypot(x1 - x0, y1 - y0);
      ASSERT_GT(length, 0.0);
      offsets.push_back(std::fabs(StrongestChange(picture.Photo(), x0, y0, -(y1 - y0) / length,
                                                  (x1 - x0) / length, 8.0)));
    }
  }
  ASSERT_GE(offsets.size(), 20u);
  const auto far = std::count_if(offsets.begin(), offsets.end(), [](double d) { return d > 3.0; });
  EXPECT_LE(Median(offsets), 1.0);
  EXPECT_LE(static_cast<double>(far), 0.12 * static_cast<double>(offsets.size()));
}

// The temple points "FR4 " / "FL4 " (which the front analysis hands on as
// the tops of the ears) lie on the head's visible edge: across the face,
// the strongest brightness change near each is at the point itself. The
// temple points on the face (the automatic shapes' face outline runs
// through them) stay inside the edge, a few pixels towards the nose.
TEST(FrontOutlineTruth, TemplePointsLieOnTheHeadsEdge) {
  std::vector<double> offsets, inside;
  for (uint64_t seed = 1000000; seed < 1000004; ++seed) {
    const modeltrain::TrainingPicture picture(seed);
    double rx = 0, ry = 0, lx = 0, ly = 0, frx = 0, fry = 0, flx = 0, fly = 0;
    ASSERT_TRUE(picture.Point("FR4", &rx, &ry));
    ASSERT_TRUE(picture.Point("FL4", &lx, &ly));
    ASSERT_TRUE(picture.Point(synth::FaceTemplePointId(true), &frx, &fry));
    ASSERT_TRUE(picture.Point(synth::FaceTemplePointId(false), &flx, &fly));
    const double length = std::hypot(lx - rx, ly - ry);
    ASSERT_GT(length, 0.0);
    const double ux = (lx - rx) / length, uy = (ly - ry) / length;
    offsets.push_back(std::fabs(StrongestChange(picture.Photo(), rx, ry, -ux, -uy, 20.0)));
    offsets.push_back(std::fabs(StrongestChange(picture.Photo(), lx, ly, ux, uy, 20.0)));
    inside.push_back((frx - rx) * ux + (fry - ry) * uy);
    inside.push_back((lx - flx) * ux + (ly - fly) * uy);
  }
  EXPECT_LE(Median(offsets), 1.5);
  EXPECT_GE(*std::min_element(inside.begin(), inside.end()), 0.0);
  EXPECT_GE(Median(inside), 3.0);
}

}  // namespace
