// One contour search of the upper profile as the side analysis runs it (ten
// iterations at level 0, Mahalanobis limit 3, anchored 8 px off the true
// anchor point), on a 418-pixel synthetic profile picture, with the
// chromaticity clusters (feature type 1) and the RGB clusters (type 4); and
// the same search with every iteration run (no level ends early).
#include <benchmark/benchmark.h>

#include <vector>

#include "colourmodel/contour_fixture.h"

namespace {

constexpr int32_t kFrame = 418;

struct UpperProfileSetup {
  UpperProfileSetup(int32_t type, float convergence) {
    qvzep_test::TrueContour(20.0f, 180.0f, 90.0f, trueX, trueY);
    const QV_Bitmap picture = qvzep_test::ContourPicture(trueX, trueY, kFrame, kFrame, 11, 2);
    qvzep_test::BuildSearchPyramid(pyramid, picture, 5);
    qvzep_test::LoadContourModel(fitter);
    fitter.pyramid = &pyramid;
    fitter.featureType = type;
    fitter.iterationsPerLevel = 10;
    fitter.startLevel = 0;
    fitter.endLevel = 0;
    fitter.mahalanobisLimit = 3.0f;
    fitter.convergenceFraction = convergence;
  }
  // The search overwrites the anchor: it is written before every run.
  void Search() {
    fitter.anchorX = trueX[14] + 8.0f;
    fitter.anchorY = trueY[14];
    fitter.Search(0);
    benchmark::DoNotOptimize(fitter.resultX.data[0]);
  }
  std::vector<float> trueX, trueY;
  QV_GaussianPyramid pyramid;
  ZEPColourModelFitter fitter;
};

void BM_UpperProfileSearch(benchmark::State &state) {
  UpperProfileSetup setup(static_cast<int32_t>(state.range(0)), state.range(1) != 0 ? 0.9f : 2.0f);
  for (auto _ : state) setup.Search();
}
BENCHMARK(BM_UpperProfileSearch)
    ->ArgNames({"type", "early"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
