// One search step of a 190-point part on a 352-pixel patch, with grey
// profiles and with jets, and one multi-scale jet compared at one point.
#include <benchmark/benchmark.h>

#include "shapemodel/multiscale_jet.h"
#include "shapemodel/search_fixtures.h"

namespace {

constexpr int32_t kPatch = 352;
constexpr int32_t kPoints = 190;
// The middle of pixel positions 0 to 351: 351 / 2 = 175.5.
constexpr float kCentre = 175.5f;

// Builds an engine ready to step. The pyramid comes first because training reads it, and
// InitSearch comes last, once model, settings and start pose are in place.
struct StepSetup {
  explicit StepSetup(bool jets) {
    const QV_Bitmap picture = qvzep_test::EllipsePicture(kPatch, kCentre, kCentre, 90.0f, 120.0f);
    truth = qvzep_test::EllipsePoints(kPoints, kCentre, kCentre, 90.0f, 120.0f);
    qvzep_test::BuildSearchPyramid(engine.ownPyramid, picture, 4);
    engine.activePyramid = &engine.ownPyramid;
    qvzep_test::SetEllipseModel(engine, kPoints, 90.0f, 120.0f, 25.0f);
    if (jets) {
      qvzep_test::TrainJets(engine, engine.ownPyramid, truth, 3);
      engine.useJets = 1;
    } else {
      qvzep_test::TrainProfiles(engine, engine.ownPyramid, truth, 1, 7);
    }
    engine.searchHalfWidth = 4.0f;
    engine.iterationsPerLevel = 1 << 30;  // the level never ends
    engine.convergenceFraction = 2.0f;
    // Starts 3 pixels right of and 2 above the true centre, so the first steps have an offset to
    // work on.
    engine.fit.pose.tx = kCentre + 3.0f;
    engine.fit.pose.ty = kCentre - 2.0f;
    engine.InitSearch();
  }
  ZEPShapeModelSearch engine;
  std::vector<float> truth;
};

void BM_SearchStep190Profiles(benchmark::State& state) {
  StepSetup setup(false);
  // The engine is not reset between iterations, so each step continues from the pose and shape the
  // last one left.
  for (auto _ : state) benchmark::DoNotOptimize(setup.engine.SearchStep());
}
BENCHMARK(BM_SearchStep190Profiles)->Unit(benchmark::kMillisecond);

void BM_SearchStep190Jets(benchmark::State& state) {
  StepSetup setup(true);
  for (auto _ : state) benchmark::DoNotOptimize(setup.engine.SearchStep());
}
BENCHMARK(BM_SearchStep190Jets)->Unit(benchmark::kMillisecond);

void BM_JetAtOnePoint(benchmark::State& state) {
  StepSetup setup(true);
  ZEPShapeModelSearch& e = setup.engine;
  float mag[kMultiScaleCoefficients];
  float phase[kMultiScaleCoefficients];
  // The reference jet is assembled once, outside the timing; only computing and comparing are
  // measured.
  AssembleReferenceJet(e.jetTableA, e.jetTableB, 0, 0, 0, 0, mag, phase);
  for (auto _ : state) {
    // truth holds all x values and then all y values, so point 0 is at indices 0 and kPoints. The
    // jet stays in gaborBank, where the comparison below picks it up.
    ComputeMultiScaleJet(e.gaborBank, e.ownPyramid, 0, setup.truth[0], setup.truth[kPoints], 1);
    benchmark::DoNotOptimize(e.gaborBank.CompareJetsFromLevel(mag, phase, 0));
  }
}
BENCHMARK(BM_JetAtOnePoint)->Unit(benchmark::kMicrosecond);

}  // namespace
