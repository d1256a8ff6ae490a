// What the analysis benchmarks share: a 2-megapixel render (1224 x 1632)
// of a synthetic person with guide points at their true places, and the
// sample data set's folder.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "foundation/bitmap.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace qvzep_bench {

struct LargeRender {
  QV_Bitmap photo;
  QVSG_FPCOORDS guide;
};

struct GuideId {
  const char* id;  // of the synthetic head
  uint32_t tag;    // of the "FUND" set
};

// The person of the seed seen with the given turn (90: right profile) over
// a gradient, its guide points projected into the photo.
inline std::unique_ptr<LargeRender> RenderLarge(uint64_t seed, double yaw, const GuideId* guides,
                                                int count) {
  std::unique_ptr<LargeRender> out(new LargeRender);
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed));
  synth::ViewSpec view;
  view.yaw = yaw;
  const synth::Camera camera = synth::MakeCamera(1224, 1632, 2600.0, 60.0, false, view);
  synth::RenderSettings settings;
  settings.background = synth::Background::kGradient;
  settings.noise = 2.0;
  const synth::RenderResult render = synth::Render(head.meshes, camera, settings);
  out->photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  out->guide.setCollection(MakeTag("FUND"));
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0, depth = 0;
    camera.Project(head.Find(guides[i].id)->position, &x, &y, &depth);
    out->guide.setPoint(guides[i].tag, static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
  }
  return out;
}

// The sample data set's folder (ending in '/'), or nullptr with the
// benchmark marked as failed when the build has none.
inline const char* BenchSampleData(benchmark::State& state) {
#ifdef QVZEP_BENCH_SAMPLE_DATA
  const char* dir = QVZEP_BENCH_SAMPLE_DATA;
#else
  const char* dir = "";
#endif
  if (dir[0] != '\0') return dir;
  state.SkipWithError("the build has no sample data set");
  return nullptr;
}

}  // namespace qvzep_bench
