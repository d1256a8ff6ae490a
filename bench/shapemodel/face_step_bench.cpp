// The 74-point face search on a synthetic 512-pixel ellipse picture: one
// step at level 0 with the paired profile-and-jet matcher, and a whole
// search of 5 + 4 + 7 steps as the automatic face analysis runs it.
#include <benchmark/benchmark.h>

#include "shapemodel/face_fixtures.h"

namespace {

constexpr int32_t kSize = 512;
constexpr int32_t kPoints = 74;
constexpr float kCentre = 256.0f;

struct Face74Setup {
  Face74Setup() : parts(6) {
    const QV_Bitmap picture = qvzep_test::EllipsePicture(kSize, kCentre, kCentre, 120.0f, 90.0f);
    truth = qvzep_test::EllipsePoints(kPoints, kCentre, kCentre, 120.0f, 90.0f);
    qvzep_test::BuildSearchPyramid(engine.ownPyramid, picture, 5);
    engine.activePyramid = &engine.ownPyramid;
    qvzep_test::SetEllipseModel(engine, kPoints, 120.0f, 90.0f, 25.0f);
    qvzep_test::TrainModelJets(engine, engine.ownPyramid, truth, 5, 157);
    qvzep_test::TrainPartEngines(parts, engine.ownPyramid, truth, 3, 9, 2,
                                 &ZEPShapeModelSearch::MapPoint74);
    engine.exampleJetCount = 2;
  }

  void Prepare(int32_t startLevel, int32_t iterations) {
    qvzep_test::SetFace74Settings(engine);
    engine.startLevel = startLevel;
    engine.iterationsPerLevel = iterations;
    engine.fit.pose.tx = kCentre + 6.0f;
    engine.fit.pose.ty = kCentre;
    engine.InitSearchNineLevels();
  }

  ZEPShapeModelSearch engine;
  ShapeSearchArrayHolder parts;
  std::vector<float> truth;
};

void BM_Face74StepLevel0(benchmark::State& state) {
  Face74Setup setup;
  setup.Prepare(0, 1 << 30);
  for (auto _ : state) {
    setup.engine.iteration = 0;  // the paired matcher of the first iterations
    benchmark::DoNotOptimize(setup.engine.SearchStepFace74(setup.parts));
  }
}
BENCHMARK(BM_Face74StepLevel0)->Unit(benchmark::kMillisecond);

void BM_Face74Search(benchmark::State& state) {
  Face74Setup setup;
  for (auto _ : state) {
    setup.Prepare(2, 5);
    ZEPShapeModelSearch& e = setup.engine;
    int32_t result = 0;
    for (int32_t call = 0; call < 16 && result == 0; ++call) {
      qvzep_test::UpdateFace74Settings(e);
      result = e.SearchStepFace74(setup.parts);
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Face74Search)->Unit(benchmark::kMillisecond);

}  // namespace
