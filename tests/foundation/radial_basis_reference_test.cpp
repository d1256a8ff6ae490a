// QV_RADIALBASIS fitted to 400 point pairs: exact interpolation, agreement
// with an independent double-precision solution of the same equations, and
// an interrupt from a second thread during the fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/qv_matrix.h"
#include "foundation/radial_basis_morph.h"
#include "support/job_reset.h"
#include "support/radial_basis_pairs.h"
#include "support/reference/dense.h"
#include "support/reference/reference_morph.h"

namespace {

using qvzep_test::Dense;
using qvzep_test::kPointCount;
using qvzep_test::MakePointPairs;
using qvzep_test::MakeReferenceMorph;
using qvzep_test::PointPairs;
using qvzep_test::ReferenceMorph;

Dense MapOurs(const QV_RADIALBASIS& morph, const Dense& p) {
  float x, y, z;
  morph.MapPoint(float(p(0)), float(p(1)), float(p(2)), &x, &y, &z);
  return Dense::Vector({x, y, z});
}

class RadialBasisFourHundred : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qvzep_test::ResetJobState();  // runs before the per-test reset
    pairs_ = new PointPairs(MakePointPairs());
    morph_ = new QV_RADIALBASIS;
    morph_->Fit(pairs_->source, pairs_->target);
  }
  static void TearDownTestSuite() {
    delete morph_;
    delete pairs_;
  }
  static PointPairs* pairs_;
  static QV_RADIALBASIS* morph_;
};

PointPairs* RadialBasisFourHundred::pairs_ = nullptr;
QV_RADIALBASIS* RadialBasisFourHundred::morph_ = nullptr;

TEST_F(RadialBasisFourHundred, EverySourceMapsOntoItsTarget) {
  const double extent = (pairs_->high - pairs_->low).maxCoeff();
  double worst = 0.0;
  for (int i = 0; i < kPointCount; ++i) {
    const QV_MATRIX &source = pairs_->source, &target = pairs_->target;
    const Dense s = Dense::Vector({source(i, 0), source(i, 1), source(i, 2)});
    const Dense t = Dense::Vector({target(i, 0), target(i, 1), target(i, 2)});
    worst = std::max(worst, (MapOurs(*morph_, s) - t).cwiseAbs().maxCoeff());
  }
  RecordProperty("worstInterpolationError", std::to_string(worst));
  EXPECT_LE(worst, 1e-3 * extent);
}

TEST_F(RadialBasisFourHundred, AgreesWithADoublePrecisionSolutionOnAGrid) {
  const ReferenceMorph reference = MakeReferenceMorph(*pairs_);
  // 10,000 points: a 25 x 20 x 20 grid over the bounding box.
  const Dense low = pairs_->low, size = pairs_->high - pairs_->low;
  double worst = 0.0, largestDisplacement = 0.0;
  for (int i = 0; i < 25; ++i) {
    for (int j = 0; j < 20; ++j) {
      for (int k = 0; k < 20; ++k) {
        const Dense p =
            low + Dense::Vector({size(0) * i / 24, size(1) * j / 19, size(2) * k / 19});
        const Dense expected = reference.Map(p);
        worst = std::max(worst, (MapOurs(*morph_, p) - expected).cwiseAbs().maxCoeff());
        largestDisplacement = std::max(largestDisplacement, (expected - p).cwiseAbs().maxCoeff());
      }
    }
  }
  RecordProperty("worstGridDifference", std::to_string(worst));
  RecordProperty("largestDisplacement", std::to_string(largestDisplacement));
  EXPECT_LE(worst, 1e-3 * largestDisplacement);
}

// A second thread interrupts the job while Fit runs. The checkpoint after the
// inversion (or, should the interrupt arrive later, the next one) turns it
// into CoreException 49; the progress callback holds the fit at that next
// checkpoint until the interrupt has been requested, so the outcome does not
// depend on timing.
std::atomic<int> g_ticks{0};
std::atomic<bool> g_buildStarted{false};
std::atomic<bool> g_interruptRequested{false};

int HoldUntilInterrupted(int code) {
  if (code != 1) return 0;
  const int tick = ++g_ticks;
  if (tick == 2) g_buildStarted = true;  // BuildSystem begins
  if (tick >= 3) {
    while (!g_interruptRequested) std::this_thread::yield();
  }
  return 0;
}

TEST(RadialBasisInterrupt, SecondThreadInterruptsALongFit) {
  const PointPairs pairs = MakePointPairs();
  g_ticks = 0;
  g_buildStarted = false;
  g_interruptRequested = false;
  ProgressCallback.store(&HoldUntilInterrupted);

  std::thread host([] {
    while (!g_buildStarted) std::this_thread::yield();
    RequestInterrupt();
    g_interruptRequested = true;
  });

  QV_RADIALBASIS morph;
  int thrown = 0;
  try {
    morph.Fit(pairs.source, pairs.target);
  } catch (CoreException e) {
    thrown = e;
  }
  host.join();

  EXPECT_EQ(thrown, ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  // Abandoned after the inversion and before any coefficient was solved.
  EXPECT_EQ(morph.Inverse().Rows(), kPointCount + 4);
  EXPECT_EQ(morph.Weights().Rows(), 0);
  EXPECT_EQ(morph.Affine().Rows(), 0);
}

}  // namespace
