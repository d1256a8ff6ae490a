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
#include "large_render.h"
#include "location/image_analysis_side.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// Measures the side analysis from ready inputs: Profile() renders once, on first use, and the
// benchmark copies that photo and its guide points before timing starts. The sample folder is
// checked first, so a build without one is marked as failed before anything is rendered. Each
// iteration makes its own analyser, masks and results; the paths, the guide and both photos carry
// over.
const qvzep_bench::LargeRender& Profile() {
  // The id finds the point on the head; its projection is stored under the tag, padded with blanks
  // to four characters.
  static const qvzep_bench::GuideId guides[] = {
      {"S8", MakeTag("S8  ")},   {"FB", MakeTag("FB  ")},   {"S9", MakeTag("S9  ")},
      {"EYR3", MakeTag("EYR3")}, {"EAR1", MakeTag("EAR1")}, {"FT", MakeTag("FT  ")},
      {"S3", MakeTag("S3  ")}};
  static const std::unique_ptr<qvzep_bench::LargeRender> profile =
      qvzep_bench::RenderLarge(1000201, 90.0, guides, 7);
  return *profile;
}

void BM_GuidedSideAnalysis2Megapixels(benchmark::State& state) {
  const char* dir = qvzep_bench::BenchSampleData(state);
  if (dir == nullptr) return;
  std::unique_ptr<JobResources, void (*)(JobResources*)> resources(MakeJobResources(),
                                                                   ReleaseJobResources);
  SetDataDirectory(dir);
  std::snprintf(resources->secondModelPath, kJobPathSize, "%smodel_side_guided.bin", dir);
  std::snprintf(resources->sideExamplesPath, kJobPathSize, "%sexamples_side.bin", dir);
  resources->guidePointsGiven = 1;
  const qvzep_bench::LargeRender& profile = Profile();
  QVSG_FPCOORDS guide;
  guide.copy(profile.guide);
  QV_Bitmap photo(profile.photo);
  // At 320 x 400 this has 128,000 pixels against the profile's 1,997,568, about one for every
  // sixteen.
  QV_Bitmap front(320, 400);
  front.Fill(128);
  for (auto _ : state) {
    ClearErrorState();
    ZEPImageAnalysisSide analyser;
    QV_AlphaBitmap frontMask(front.width, front.height), sideMask(photo.width, photo.height);
    // The analysis relabels this mask, so it is filled again in each pass; otherwise a pass would
    // start from the labels the last one left.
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
