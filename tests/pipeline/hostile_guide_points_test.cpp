// Guide points that no face could have: far outside any photo, all on one
// pixel, mirrored or upside down. The job must refuse them through the
// result of the view they belong to (1 front, 2 side) before it writes
// anything, without reading outside a buffer (the sanitizer stages run the
// same table).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "qvzep.h"
#include "sample_job.h"
#include "support/job_reset.h"

namespace {

using qvzep_test::SampleJob;

void ForEach(GuidePoint* points, int count, const std::function<void(GuidePoint&)>& change) {
  for (int i = 0; i < count; ++i) {
    if (points[i].code != 0) change(points[i]);
  }
}

// The mean place of the points given (their codes left 0).
GuidePoint Middle(const GuidePoint* points, int count) {
  int64_t x = 0, y = 0, n = 0;
  for (int i = 0; i < count; ++i) {
    if (points[i].code == 0) continue;
    x += points[i].x;
    y += points[i].y;
    ++n;
  }
  if (n == 0) return GuidePoint{0, 0, 0};
  return GuidePoint{0, static_cast<int32_t>(x / n), static_cast<int32_t>(y / n)};
}

// Reflects the points given through their mean place along one axis.
void Reflect(GuidePoint* points, int count, int32_t GuidePoint::*axis) {
  const GuidePoint middle = Middle(points, count);
  ForEach(points, count, [&](GuidePoint& g) { g.*axis = 2 * (middle.*axis) - g.*axis; });
}

struct HostileCase {
  const char* name;
  bool withSide;
  std::function<void(InputPhotos&)> change;
  int result;
};

class HostileGuidePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
  }
  void TearDown() override { qvzep_test::ResetJobState(); }
};

TEST_F(HostileGuidePoints, AreRefusedWithTheResultOfTheirView) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const HostileCase cases[] = {
      {"an outer eye corner at the largest x", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) {
           if (g.code == 13301) g.x = kMax;
         });
       },
       1},
      {"the chin at the smallest y", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) {
           if (g.code == 13305) g.y = kMin;
         });
       },
       1},
      {"every front point on one pixel", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) { g.x = g.y = 100; });
       },
       1},
      {"the front mirrored left to right", false,
       [](InputPhotos& p) { Reflect(p.frontPoints, ZEP_FRONT_POINT_COUNT, &GuidePoint::x); },
       1},
      {"the front upside down", false,
       [](InputPhotos& p) { Reflect(p.frontPoints, ZEP_FRONT_POINT_COUNT, &GuidePoint::y); },
       1},
      {"every side point on one pixel", true,
       [](InputPhotos& p) {
         ForEach(p.sidePoints, ZEP_SIDE_POINT_COUNT, [](GuidePoint& g) { g.x = g.y = 100; });
       },
       2},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, c.withSide);
    c.change(job.photos);
    EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir),
              c.result);
    EXPECT_EQ(job.out, nullptr);
    qvzep_test::ResetJobState();
  }
}

}  // namespace
