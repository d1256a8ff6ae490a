// The guided front analysis of a 2-megapixel front photo (1224 x 1632) of a
// synthetic person, guide points at their true places, with the sample
// data set's guided main model and front example set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "location/image_analysis_front.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace {

struct LargeFront {
  QV_Bitmap photo;
  QVSG_FPCOORDS guide;
};

const LargeFront& Photo() {
  static const std::unique_ptr<LargeFront> front = [] {
    std::unique_ptr<LargeFront> out(new LargeFront);
    const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(1000200));
    const synth::Camera camera = synth::MakeCamera(1224, 1632, 2600.0, 60.0, false, synth::ViewSpec());
    synth::RenderSettings settings;
    settings.background = synth::Background::kGradient;
    settings.noise = 2.0;
    const synth::RenderResult render = synth::Render(head.meshes, camera, settings);
    out->photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
    out->guide.setCollection(MakeTag("FUND"));
    const struct {
      const char* id;
      uint32_t tag;
    } guides[] = {{"EYR3", MakeTag("EYR3")}, {"EYL3", MakeTag("EYL3")}, {"S12", MakeTag("S12 ")},
                  {"FB", MakeTag("FB  ")},   {"FR3", MakeTag("FR3 ")},   {"FL3", MakeTag("FL3 ")},
                  {"JW22", MakeTag("JW22")}, {"JW23", MakeTag("JW23")}, {"FT", MakeTag("FT  ")}};
    for (const auto& g : guides) {
      double x = 0, y = 0, depth = 0;
      camera.Project(head.Find(g.id)->position, &x, &y, &depth);
      out->guide.setPoint(g.tag, static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
    }
    return out;
  }();
  return *front;
}

void BM_GuidedFrontAnalysis2Megapixels(benchmark::State& state) {
#ifdef QVZEP_BENCH_SAMPLE_DATA
  const char* dir = QVZEP_BENCH_SAMPLE_DATA;
#else
  const char* dir = "";
#endif
  if (dir[0] == '\0') {
    state.SkipWithError("the build has no sample data set");
    return;
  }
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                   ReleaseJobResources);
  SetDataDirectory(dir);
  std::snprintf(resources->mainModelPath, kJobPathSize, "%smodel_front_guided.bin", dir);
  std::snprintf(resources->frontExamplesPath, kJobPathSize, "%sexamples_front.bin", dir);
  resources->guidePointsGiven = 1;
  const LargeFront& front = Photo();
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
      break;
    }
    benchmark::DoNotOptimize(colours[12]);
  }
}
BENCHMARK(BM_GuidedFrontAnalysis2Megapixels)->Unit(benchmark::kMillisecond);

}  // namespace
