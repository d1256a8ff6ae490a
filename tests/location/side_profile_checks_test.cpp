// Plausibility checks of the profile searches.
#include "location/side_profile_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "support/image_fixtures.h"
#include "foundation/float_vector.h"

namespace {

using qvzep_test::CaughtCode;

// Rows sit on both sides of each limit and use both signs, as the size of a deviation counts: a
// guided upper fit passes at an angle of -0.3 and fails at 0.31. Automatic location allows larger
// offsets, so 21.5 across passes there while 11.5 already fails when guided. A NaN angle must be
// refused too.
TEST(SideProfileChecks, FitLimits) {
  const struct {
    const char* name;
    bool lower, automatic;
    float angle, scale, dx, dy;
    bool accepted;
  } cases[] = {
      {"upper within", false, false, -0.3f, 0.5f, 11, -13.5f, true},
      {"upper rotated", false, false, 0.31f, 0, 0, 0, false},
      {"upper scaled", false, false, 0, -0.51f, 0, 0, false},
      {"upper across", false, false, 0, 0, 11.5f, 0, false},
      {"upper across, automatic", false, true, 0, 0, 21.5f, 26.5f, true},
      {"upper along, automatic", false, true, 0, 0, 0, 27.5f, false},
      {"lower within", true, false, 0.22f, 0.22f, 16, 12.5f, true},
      {"lower rotated", true, false, 0.23f, 0, 0, 0, false},
      {"lower along", true, false, 0, 0, 0, 12.6f, false},
      {"lower across, automatic", true, true, 0, 0, -32, 0, true},
      {"not a number", true, true, NAN, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    ZEPColourModelFitter fitter;
    // The fit results are set by hand, so no search has to run.
    fitter.fitAngle = c.angle;
    fitter.fitScaleError = c.scale;
    fitter.fitOffsetX = c.dx;
    fitter.fitOffsetY = c.dy;
    const ProfileFitLimits limits =
        c.lower ? LowerProfileLimits(c.automatic) : UpperProfileLimits(c.automatic);
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
      // Reset for each attempt, so it is still false when the call raises instead of returning.
      bool accepted = false;
      const int code = CaughtCode([&] { accepted = ProfileFitAccepted(fitter, limits, attempt); });
      if (c.accepted) {
        EXPECT_TRUE(accepted) << c.name;
      } else {
        // A refusal on attempts 0 to 2 just returns false, leaving room for another try; on
        // attempt 3 it raises ZEP_ERR_SIDE_PART. The -1 stands for a call that raised nothing.
        EXPECT_EQ(code, attempt > 2 ? ZEP_ERR_SIDE_PART : -1) << c.name << attempt;
        EXPECT_FALSE(accepted) << c.name;
      }
    }
  }
}

// Index 41 is held against S8 at x = 300 and index 48 against S9 at 320, and both must be near.
// Guided, 313 passes (13 off) and 314 does not; for S9, 331 passes (11 off) and 331.5 does not.
// Automatic location widens this: 326 and 298 pass, 326.5 and 297.5 fail.
TEST(SideProfileChecks, UpperProfileNearGuides) {
  SideGuidePoints guide;
  guide.x[kGuideS8] = 300;
  guide.x[kGuideS9] = 320;
  const struct {
    float x41, x48;
    bool automatic, near;
  } cases[] = {{313, 331, false, true},  {314, 320, false, false}, {300, 331.5f, false, false},
               {286, 309, false, false}, {326, 342, true, true},   {326.5f, 320, true, false},
               {300, 298, true, true},   {300, 297.5f, true, false}};
  for (const auto& c : cases) {
    QVFloatVector xs(82, true);
    xs.data[41] = c.x41;
    xs.data[48] = c.x48;
    EXPECT_EQ(UpperProfileNearGuides(xs, guide, c.automatic), c.near) << c.x41 << " " << c.x48;
  }
}

// The saved point is fixed at (100, 200) and the table moves the new one around it. A limit itself
// counts as overlap: 12.5 to the left passes, 13 does not. The limit to the right applies to
// automatic location only.
TEST(SideProfileChecks, LowerPartOverlap) {
  const struct {
    float x10, y10;
    bool automatic, overlaps;
  } cases[] = {
      {100, 200, false, false},  // on the saved point
      {87.5f, 200, false, false}, {87, 200, false, true},  // 13 or more to the left
      {100, 193.5f, false, false}, {100, 193, false, true},  // 7 or more above
      {110, 200, false, false},  // right of it: guided does not mind
      {103.5f, 200, true, false}, {104, 200, true, true},  // automatic: 4 or more right
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerPartOverlaps(100, 200, c.x10, c.y10, c.automatic), c.overlaps)
        << c.x10 << " " << c.y10 << " " << c.automatic;
  }
}

}  // namespace
