// The guided upper-profile search on held-out rendered right profiles with
// the sample data set's side model file, anchored 8 px off the true "S9  ":
// every render takes an accepted attempt and ends closer to its true points
// than it started, and a fit that lands on the true profile line reports
// the statistics of the person's own profile (a tilted or large head has a
// true profile with an angle and a scale error of its own), not those of
// the model's mean shape, in most of the fits that land on the line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "modeltrain/contour_evaluation.h"
#include "modeltrain/side_models.h"
#include "support/sample_data.h"
#include "synthhead/synth_random.h"

namespace {

constexpr int kRenders = 10;
constexpr double kLineLimit = 1.5;  // px, RMS to the true profile line
constexpr float kStatisticLimit = 0.05f;

TEST(UpperProfileSearchRenders, LandsOnTheProfileWithTheTruthsStatistics) {
  QVZEP_REQUIRE_SAMPLE_DATA();
  const std::string dir = qvzep_test::SampleDataDir();
  SetDataDirectory(dir.c_str());
  const std::string path = dir + modeltrain::kSideModelGuidedFile;
  const modeltrain::UpperProfileSettings analysis;  // the guided side analysis's settings
  int onLine = 0;
  int withTruthsStatistics = 0;
  for (uint64_t seed = synth::kFirstEvaluationSeed; seed < synth::kFirstEvaluationSeed + kRenders;
       ++seed) {
    ClearErrorState();
    std::string error;
    const modeltrain::UpperProfileOutcome o =
        modeltrain::EvaluateUpperProfile(path, seed, analysis, &error);
    ASSERT_TRUE(error.empty()) << seed << ": " << error;
    EXPECT_GE(o.attempt, 0) << seed;
    EXPECT_LT(o.rms, o.start) << seed;
    if (o.lineRms >= kLineLimit) continue;
    ++onLine;
    const bool matches = modeltrain::StatisticsMatchTruth(o.fit, o.truth, kStatisticLimit);
    if (matches) ++withTruthsStatistics;
    std::printf("%llu: on the line, angle %.4f (true %.4f), scale error %.4f (true %.4f)%s\n",
                static_cast<unsigned long long>(seed), o.fit.angle, o.truth.angle,
                o.fit.scaleError, o.truth.scaleError, matches ? "" : " -- statistics off");
  }
  // 7 of the 10 land on the line and 5 of those carry the truth's
  // statistics (36 and 21 of the first 50 held-out renders): the block ends
  // at the nose base, and some fits squeeze the stretch under the nose
  // (scale error 0.09 where the truth's is 0.01).
  EXPECT_GE(onLine, 7);
  EXPECT_GE(withTruthsStatistics, 4);
  SetDataDirectory(nullptr);
  ClearErrorState();
}

}  // namespace
