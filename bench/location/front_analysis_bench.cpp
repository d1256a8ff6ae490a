// The guided front analysis of a 2-megapixel front photo (1224 x 1632) of a
// synthetic person, guide points at their true places, with the sample
// data set's guided main model and front example set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "large_render.h"
#include "location/image_analysis_front.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// Times whole runs of the analyser, with the rendering, path setup and input copies kept ahead of
// the timed loop. Photo() renders on its first call and hands out the same object afterwards, so
// repeated calls of the benchmark function share one picture. The resources are filled once and
// used by all iterations, while the analyser and its outputs are built anew in each.
const qvzep_bench::LargeRender& Photo() {
  static const qvzep_bench::GuideId guides[] = {
      {"EYR3", MakeTag("EYR3")}, {"EYL3", MakeTag("EYL3")}, {"S12", MakeTag("S12 ")},
      {"FB", MakeTag("FB  ")},   {"FR3", MakeTag("FR3 ")},   {"FL3", MakeTag("FL3 ")},
      {"JW22", MakeTag("JW22")}, {"JW23", MakeTag("JW23")}, {"FT", MakeTag("FT  ")}};
  // RenderLarge gets a bare pointer, so the 9 has to equal the number of entries above: a larger
  // count would read past the array, a smaller one would leave guide points out.
  static const std::unique_ptr<qvzep_bench::LargeRender> front =
      qvzep_bench::RenderLarge(1000200, 0.0, guides, 9);
  return *front;
}

void BM_GuidedFrontAnalysis2Megapixels(benchmark::State& state) {
  const char* dir = qvzep_bench::BenchSampleData(state);
  if (dir == nullptr) return;
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                   ReleaseJobResources);
  SetDataDirectory(dir);
  std::snprintf(resources->mainModelPath, kJobPathSize, "%smodel_front_guided.bin", dir);
  std::snprintf(resources->frontExamplesPath, kJobPathSize, "%sexamples_front.bin", dir);
  resources->guidePointsGiven = 1;
  const qvzep_bench::LargeRender& front = Photo();
  QVSG_FPCOORDS guide;
  guide.copy(front.guide);
  QV_Bitmap photo(front.photo);
  for (auto _ : state) {
    ClearErrorState();
    ZEPImageAnalysisFront analyser;
    QV_AlphaBitmap mask;
    QVSG_FPCOORDS points;
    QV_Bitmap hair;
    float colours[15] = {};
    try {
      analyser.DoAnalysisMetaData(guide, photo, mask, nullptr, nullptr, nullptr, points, 0,
                                  colours, hair, *resources);
    } catch (CoreException) {
      state.SkipWithError("the analysis failed");
      // SkipWithError does not leave the loop by itself, so the break has to follow it.
      break;
    }
    benchmark::DoNotOptimize(colours[12]);
  }
}
BENCHMARK(BM_GuidedFrontAnalysis2Megapixels)->Unit(benchmark::kMillisecond);

}  // namespace
