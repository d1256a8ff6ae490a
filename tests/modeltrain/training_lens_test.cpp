// The lenses of the training persons: the evaluation persons keep the one
// 60 cm camera, the training persons spread over the lenses with the mean
// proportions of a 60 cm camera, and every lens keeps the face's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "modeltrain/training_lens.h"
#include "synthhead/synth_random.h"

namespace {

using modeltrain::DrawTrainingLens;
using modeltrain::TrainingLens;

TEST(TrainingLens, EvaluationPersonsKeepTheSixtyCentimetreCamera) {
  for (uint64_t seed : {synth::kFirstEvaluationSeed, synth::kFirstEvaluationSeed + 7,
                        uint64_t{3000005}}) {
    const TrainingLens lens = DrawTrainingLens(seed);
    EXPECT_FALSE(lens.orthographic) << seed;
    EXPECT_EQ(lens.distance, modeltrain::kReferenceDistance) << seed;
  }
}

// Over many training persons: each lens within the range and the same on
// a second draw, one in eight orthographic, near and far lenses both
// common, and the mean inverse distance (the mean of the proportions'
// change) that of a 60 cm camera.
TEST(TrainingLens, TrainingPersonsSpreadAboutTheSixtyCentimetreProportions) {
  constexpr int kPersons = 4000;
  int orthographic = 0, nearer = 0, farther = 0;
  double inverse = 0;
  for (uint64_t seed = 1; seed <= kPersons; ++seed) {
    const TrainingLens lens = DrawTrainingLens(seed);
    const TrainingLens again = DrawTrainingLens(seed);
    ASSERT_EQ(lens.orthographic, again.orthographic);
    ASSERT_EQ(lens.distance, again.distance);
    if (lens.orthographic) {
      ++orthographic;
      continue;
    }
    ASSERT_GE(lens.distance, modeltrain::kNearestTrainingDistance) << seed;
    ASSERT_LE(lens.distance, modeltrain::kFarthestTrainingDistance) << seed;
    if (lens.distance < 45.0) ++nearer;
    if (lens.distance > 120.0) ++farther;
    inverse += 1.0 / lens.distance;
  }
  EXPECT_EQ(orthographic, kPersons / 8);
  EXPECT_GT(nearer, kPersons / 5);
  EXPECT_GT(farther, kPersons / 10);
  EXPECT_NEAR(kPersons / inverse, 60.0, 4.0);
}

// A small step across the target moves the picture point by the same
// number of pixels through every lens: the face keeps its size.
TEST(TrainingLens, EveryLensKeepsThePictureScaleAtTheTarget) {
  const synth::ViewSpec view;
  const synth::Camera reference = synth::MakeCamera(600, 800, 1250.0, 60.0, false, view);
  auto pixelsPerCentimetre = [&view](const synth::Camera& camera) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, depth = 0;
    EXPECT_TRUE(camera.Project(view.target, &x0, &y0, &depth));
    EXPECT_TRUE(camera.Project(view.target + synth::Vec3{0.1, 0, 0}, &x1, &y1, &depth));
    return std::hypot(x1 - x0, y1 - y0) / 0.1;
  };
  const double expected = pixelsPerCentimetre(reference);
  bool sawOrthographic = false;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    const synth::Camera camera = modeltrain::MakeTrainingCamera(600, 800, 1250.0, seed, modeltrain::LensChoice::kDrawn, view);
    const TrainingLens lens = DrawTrainingLens(seed);
    EXPECT_EQ(camera.orthographic, lens.orthographic) << seed;
    sawOrthographic = sawOrthographic || lens.orthographic;
    EXPECT_NEAR(pixelsPerCentimetre(camera), expected, 1e-6 * expected) << seed;
  }
  EXPECT_TRUE(sawOrthographic);
}

}  // namespace
