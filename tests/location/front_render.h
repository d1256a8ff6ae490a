// Front pictures of synthetic persons for the front analysis tests: the
// photo, every named point at its exact picture position, which mesh drew
// each pixel, and the job resources that point at the sample data set's
// guided models.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/file_access.h"
#include "job/job_resources.h"
#include "modeltrain/front_analysis_evaluation.h"
#include "modeltrain/front_models.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "support/build_paths.h"
#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_random.h"

namespace qvzep_test {

struct FrontPicture {
  QV_Bitmap photo;
  std::map<std::string, std::pair<double, double>> points;
  std::vector<int16_t> meshIds;
  std::vector<bool> skinMesh;  // per mesh id

  bool Point(const std::string& id, double* x, double* y) const {
    const auto it = points.find(id);
    if (it == points.end()) return false;
    *x = it->second.first;
    *y = it->second.second;
    return true;
  }
  // The outer-eye-corner distance.
  double D() const {
    double rx = 0, ry = 0, lx = 0, ly = 0;
    Point("EYR3", &rx, &ry);
    Point("EYL3", &lx, &ly);
    return std::hypot(rx - lx, ry - ly);
  }
  bool IsSkin(int32_t x, int32_t y) const {
    const int16_t id = meshIds[static_cast<size_t>(y) * static_cast<size_t>(photo.width) + x];
    return id >= 0 && skinMesh[static_cast<size_t>(id)];
  }
  bool IsBackground(int32_t x, int32_t y) const {
    return meshIds[static_cast<size_t>(y) * static_cast<size_t>(photo.width) + x] < 0;
  }
};

// A held-out person (seed from 1,000,000) seen from the front with a small
// turn, 300 x 400 pixels (outer eye corners about 100 pixels apart) unless
// another size and focal length are given.
inline FrontPicture RenderFrontPicture(uint64_t seed, synth::Background background,
                                       int width = 300, int height = 400, double focal = 640.0) {
  synth::HeadOptions options;
  options.textureSize = 512;
  options.segments = 160;
  options.rings = 96;
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed), options);
  synth::Random random(seed ^ 0x5EEDF00Dull);
  synth::ViewSpec view;
  view.yaw = random.Range(-6.0, 6.0);
  view.pitch = random.Range(-5.0, 5.0);
  view.roll = random.Range(-5.0, 5.0);
  const synth::Camera camera = synth::MakeCamera(width, height, focal, 60.0, false, view);
  synth::RenderSettings settings;
  settings.background = background;
  settings.noise = 1.0;
  settings.seed = seed;
  const synth::RenderResult render = synth::Render(head.meshes, camera, settings);
  FrontPicture out;
  out.photo.SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  out.meshIds = render.meshIds;
  for (const synth::RenderMesh& m : head.meshes) out.skinMesh.push_back(m.isSkin);
  for (const synth::NamedPoint& p : head.points) {
    double x = 0, y = 0, depth = 0;
    if (camera.Project(p.position, &x, &y, &depth)) out.points[p.id] = {x, y};
  }
  return out;
}

inline uint32_t TagOf(const std::string& text) {
  const char four[5] = {text[0], text[1], text[2], text[3], 0};
  return MakeTag(four);
}

// The nine guide points at their true places, each moved by (dx, dy).
inline void TrueGuideSet(const FrontPicture& picture, QVSG_FPCOORDS& set, double dx = 0,
                         double dy = 0) {
  set.setCollection(MakeTag("FUND"));
  for (const modeltrain::GuideShift& g : modeltrain::kFrontGuideIds) {
    double x = 0, y = 0;
    if (picture.Point(g.id, &x, &y)) {
      set.setPoint(TagOf(g.tag), static_cast<float>(x + dx), static_cast<float>(y + dy), 0.0f, 1.0f);
    }
  }
}

// The sample data set's directory, or empty when the build has none.
inline std::string SampleDataDirectory() {
#ifdef QVZEP_SAMPLE_DATA_DIR
  return QVZEP_SAMPLE_DATA_DIR;
#else
  return std::string();
#endif
}

using ResourcesPtr = std::unique_ptr<JobResources, void (*)(JobResources*)>;

// Resources of a guided job that read the sample data set's guided models.
inline ResourcesPtr SampleResources() {
  ResourcesPtr resources(MakeJobResources(), ReleaseJobResources);
  const std::string dir = SampleDataDirectory();
  SetDataDirectory(dir.c_str());
  std::snprintf(resources->mainModelPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kMainModelGuidedFile);
  std::snprintf(resources->frontExamplesPath, kJobPathSize, "%s%s", dir.c_str(),
                modeltrain::kFrontExampleSetFile);
  resources->guidePointsGiven = 1;
  return resources;
}

}  // namespace qvzep_test
