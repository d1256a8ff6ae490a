// A whole guided job through the public interface, photos to head file:
// a front photo and a right profile of a synthetic person (qvzep-eval's
// first evaluation person) with their guide points, at 600 x 800 and at
// 2 megapixels (1224 x 1632). The figure the speed target speaks of is
// BM_GuidedFrontSideJob/1224/1632: processor time on one core.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "eval_person.h"
#include "job_modes.h"
#include "qvzep.h"

namespace {

const char* SampleData(benchmark::State& state) {
#ifdef QVZEP_BENCH_SAMPLE_DATA
  static_cast<void>(state);
  return QVZEP_BENCH_SAMPLE_DATA;
#else
  state.SkipWithError("the build has no sample data set");
  return nullptr;
#endif
}

// One person per photo size, drawn once.
const qvzep_eval::EvalPerson* Person(int width, int height, benchmark::State& state) {
  static std::map<std::pair<int, int>, std::unique_ptr<qvzep_eval::EvalPerson>> persons;
  std::unique_ptr<qvzep_eval::EvalPerson>& person = persons[{width, height}];
  if (person == nullptr) {
    qvzep_eval::PhotoSettings settings;
    settings.width = width;
    settings.height = height;
    person.reset(new qvzep_eval::EvalPerson);
    std::string error;
    if (!qvzep_eval::MakePerson(qvzep_eval::kFirstPersonSeed, settings, person.get(), &error)) {
      person.reset();
      state.SkipWithError(error.c_str());
      return nullptr;
    }
  }
  return person.get();
}

void RunGuidedJobs(benchmark::State& state, qvzep_eval::JobMode mode) {
  const char* data = SampleData(state);
  const qvzep_eval::EvalPerson* person =
      data == nullptr ? nullptr
                      : Person(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               state);
  if (person == nullptr) return;
  if (QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0) != 0) {
    state.SkipWithError("the library is not ready");
    return;
  }
  for (auto _ : state) {
    const qvzep_eval::JobOutcome outcome = qvzep_eval::RunJob(*person, mode, data);
    if (outcome.result != ZEP_RESULT_OK) {
      state.SkipWithError(("the job ended with result " + std::to_string(outcome.result)).c_str());
      return;
    }
    benchmark::DoNotOptimize(outcome.head.data());
  }
}

void BM_GuidedFrontSideJob(benchmark::State& state) {
  RunGuidedJobs(state, qvzep_eval::JobMode::kGuidedFrontSide);
}
BENCHMARK(BM_GuidedFrontSideJob)
    ->Args({600, 800})
    ->Args({1224, 1632})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

void BM_GuidedFrontJob(benchmark::State& state) {
  RunGuidedJobs(state, qvzep_eval::JobMode::kGuidedFront);
}
BENCHMARK(BM_GuidedFrontJob)
    ->Args({1224, 1632})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

}  // namespace
