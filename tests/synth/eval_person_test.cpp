// qvzep-eval's persons: photos from further away keep the face's size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eval_person.h"

namespace {

using qvzep_eval::EvalPerson;
using qvzep_eval::MakePerson;
using qvzep_eval::PhotoSettings;

// The pixel distance between two named points in a view's photo.
double PictureDistance(const EvalPerson& person, const qvzep_eval::EvalView& view, const char* a,
                       const char* b) {
  const synth::NamedPoint* pa = person.head.Find(a);
  const synth::NamedPoint* pb = person.head.Find(b);
  if (pa == nullptr || pb == nullptr) return NAN;
  double xa = 0, ya = 0, xb = 0, yb = 0, depth = 0;
  if (!view.camera.Project(pa->position, &xa, &ya, &depth) ||
      !view.camera.Project(pb->position, &xb, &yb, &depth)) {
    return NAN;
  }
  return std::hypot(xb - xa, yb - ya);
}

TEST(EvalPerson, PhotosFromFurtherAwayKeepTheFaceSizeAndFlattenThePerspective) {
  PhotoSettings near, far;
  near.width = far.width = 150;
  near.height = far.height = 200;
  far.distance = 240;
  EvalPerson a, b;
  std::string error;
  ASSERT_TRUE(MakePerson(qvzep_eval::kFirstPersonSeed, near, &a, &error)) << error;
  ASSERT_TRUE(MakePerson(qvzep_eval::kFirstPersonSeed, far, &b, &error)) << error;
  EXPECT_EQ(b.front.camera.distance, 240);
  // The face's height ("FT" to "FB", both at the front of the head) keeps
  // its size within a few per cent ...
  const double heightNear = PictureDistance(a, a.front, "FT", "FB");
  const double heightFar = PictureDistance(b, b.front, "FT", "FB");
  EXPECT_NEAR(heightFar / heightNear, 1.0, 0.03);
  // So does the profile's, from the nose's root to the chin, whose outline
  // passes the head's centre (the nose stays inside the photo).
  EXPECT_NEAR(PictureDistance(b, b.side, "DN5", "DN40") / PictureDistance(a, a.side, "DN5", "DN40"),
              1.0, 0.03);
  // ... while the ears, further from the camera than the eyes, show wider
  // against the eyes from further away.
  const double ratioNear =
      PictureDistance(a, a.front, "EAR1", "EAL1") / PictureDistance(a, a.front, "EYR3", "EYL3");
  const double ratioFar =
      PictureDistance(b, b.front, "EAR1", "EAL1") / PictureDistance(b, b.front, "EYR3", "EYL3");
  EXPECT_GT(ratioFar, ratioNear * 1.03);
}

}  // namespace
