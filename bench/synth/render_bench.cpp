// The synthetic-head renderer: a plain 600 x 800 front portrait of the mean
// person (textured skin and hair), and the building of a person's head.
#include <benchmark/benchmark.h>

#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace {

// Head, scene and camera are made before the loop, so only Render and the release of its result
// are timed.
void BM_RenderFrontPortrait(benchmark::State& state) {
  const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(synth::MeanPerson()));
  const synth::Camera camera = synth::MakeCamera(600, 800, 1250, 60, false, synth::ViewSpec());
  const synth::RenderSettings settings;
  for (auto _ : state) {
    synth::RenderResult result = synth::Render(scene.meshes, camera, settings);
    benchmark::DoNotOptimize(result.image.rgb.data());
  }
}
BENCHMARK(BM_RenderFrontPortrait)->Unit(benchmark::kMillisecond);

void BM_RenderProfilePortrait(benchmark::State& state) {
  const synth::HeadScene scene = synth::SceneOfHead(synth::BuildHead(synth::DrawPerson(3)));
  synth::ViewSpec view;
  // The camera arguments otherwise match the front portrait's, so the two benchmarks differ in the
  // view and in the person drawn.
  view.yaw = 90;
  const synth::Camera camera = synth::MakeCamera(600, 800, 1250, 60, false, view);
  const synth::RenderSettings settings;
  for (auto _ : state) {
    synth::RenderResult result = synth::Render(scene.meshes, camera, settings);
    benchmark::DoNotOptimize(result.image.rgb.data());
  }
}
BENCHMARK(BM_RenderProfilePortrait)->Unit(benchmark::kMillisecond);

void BM_BuildPersonHead(benchmark::State& state) {
  // Each iteration builds a head from a new seed, so the time is an average over different persons
  // and includes drawing them. The count restarts at 0 whenever the function is called, so runs
  // with equal iteration counts use the same seeds.
  uint64_t seed = 0;
  for (auto _ : state) {
    synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed++));
    benchmark::DoNotOptimize(head.points.data());
  }
}
BENCHMARK(BM_BuildPersonHead)->Unit(benchmark::kMillisecond);

}  // namespace
