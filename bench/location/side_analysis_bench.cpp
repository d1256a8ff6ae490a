// The guided side analysis of a 2-megapixel right profile (1224 x 1632) of
// a synthetic person, the seven guide points at their true places, with the
// sample data set's guided side model and side example set (the front
// photo whose mask the analysis relabels is small).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "location/image_analysis_side.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace {

struct LargeProfile {
  QV_Bitmap photo;
  QVSG_FPCOORDS guide;
};

const LargeProfile& Profile() {
  static const std::unique_ptr<LargeProfile> profile = [] {
    std::unique_ptr<LargeProfile> out(new LargeProfile);
    const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(1000201));
    synth::ViewSpec view;
    view.yaw = 90.0;
    const synth::Camera camera = synth::MakeCamera(1224, 1632, 2600.0, 60.0, false, view);
    synth::RenderSettings settings;
    settings.background = synth::Background::kGradient;
    settings.noise = 2.0;
    const synth::RenderResult render = synth::Render(head.meshes, camera, settings);
    out->photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
    out->guide.setCollection(MakeTag("FUND"));
    const struct {
      const char* id;
      uint32_t tag;
    } guides[] = {{"S8", MakeTag("S8  ")},   {"FB", MakeTag("FB  ")},   {"S9", MakeTag("S9  ")},
                  {"EYR3", MakeTag("EYR3")}, {"EAR1", MakeTag("EAR1")}, {"FT", MakeTag("FT  ")},
                  {"S3", MakeTag("S3  ")}};
    for (const auto& g : guides) {
      double x = 0, y = 0, depth = 0;
      camera.Project(head.Find(g.id)->position, &x, &y, &depth);
      out->guide.setPoint(g.tag, static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
    }
    return out;
  }();
  return *profile;
}

void BM_GuidedSideAnalysis2Megapixels(benchmark::State& state) {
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
  std::snprintf(resources->secondModelPath, kJobPathSize, "%smodel_side_guided.bin", dir);
  std::snprintf(resources->sideExamplesPath, kJobPathSize, "%sexamples_side.bin", dir);
  resources->guidePointsGiven = 1;
  const LargeProfile& profile = Profile();
  QVSG_FPCOORDS guide;
  guide.copy(profile.guide);
  QV_Bitmap photo(profile.photo);
  QV_Bitmap front(320, 400);
  front.Fill(128);
  for (auto _ : state) {
    ClearErrorState();
    ZEPImageAnalysisSide analyser;
    QV_AlphaBitmap frontMask(front.width, front.height), sideMask(photo.width, photo.height);
    frontMask.Fill(13);
    QVSG_FPCOORDS points, frontPoints;
    QV_Bitmap hair;
    float colours[15] = {};
    try {
      analyser.DoAnalysisReadAsNeed(guide, front, frontMask, photo, sideMask, nullptr, points, 2,
                                    colours, hair, *resources, frontPoints);
    } catch (CoreException) {
      state.SkipWithError("the analysis failed");
      break;
    }
    benchmark::DoNotOptimize(colours[9]);
  }
}
BENCHMARK(BM_GuidedSideAnalysis2Megapixels)->Unit(benchmark::kMillisecond);

}  // namespace
