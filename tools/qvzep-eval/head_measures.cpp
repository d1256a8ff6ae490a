#include "head_measures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "affine_alignment.h"
#include "eval-head/head_metrics.h"
#include "surface_distance.h"
#include "synthhead/head_scene.h"
#include "synthhead/renderer.h"

namespace qvzep_eval {
namespace {

std::string Trimmed(std::string id) {
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

bool Finite(const synth::Vec3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool AnyNonFinite(const synth::HeadScene& scene) {
  for (const synth::RenderMesh& mesh : scene.meshes) {
    for (const synth::Vec3& p : mesh.positions) {
      if (!Finite(p)) return true;
    }
  }
  for (const synth::PointSet& set : scene.pointSets) {
    for (const synth::NamedPoint& p : set.points) {
      if (!Finite(p.position)) return true;
    }
  }
  return false;
}

int MagentaTexels(const synth::HeadScene& scene) {
  std::set<const synth::Image*> seen;
  int count = 0;
  for (const synth::RenderMesh& mesh : scene.meshes) {
    const synth::Image* texture = mesh.texture.get();
    if (texture == nullptr || !seen.insert(texture).second) continue;
    for (size_t i = 0; i + 2 < texture->rgb.size(); i += 3) {
      if (texture->rgb[i] == 255 && texture->rgb[i + 1] == 0 && texture->rgb[i + 2] == 255) ++count;
    }
  }
  return count;
}

bool Project(const synth::Camera& camera, const synth::Vec3& p, double* x, double* y) {
  double depth = 0;
  return camera.Project(p, x, y, &depth);
}

// The front photo's pixels that show the true head's skin.
std::vector<uint8_t> TruthSkin(const EvalPerson& person) {
  const synth::RenderResult& render = person.front.render;
  std::vector<uint8_t> skin(render.meshIds.size(), 0);
  for (size_t i = 0; i < skin.size(); ++i) {
    const int mesh = render.meshIds[i];
    skin[i] = mesh >= 0 && static_cast<size_t>(mesh) < person.scene.meshes.size() &&
              person.scene.meshes[mesh].isSkin;
  }
  return skin;
}

// The face region of the front photo: skin of the true render inside the
// box of the projected "FT", "FB", "FR3" and "FL3".
std::vector<uint8_t> FaceRegion(const EvalPerson& person, const std::map<std::string, synth::Vec3>& truth) {
  const synth::RenderResult& render = person.front.render;
  std::vector<uint8_t> region = TruthSkin(person);
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (const char* id : {"FT", "FB", "FR3", "FL3"}) {
    const auto it = truth.find(id);
    double x = 0, y = 0;
    if (it == truth.end() || !Project(person.front.camera, it->second, &x, &y)) {
      return std::vector<uint8_t>(region.size(), 0);
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  const int width = render.image.width;
  for (size_t i = 0; i < region.size(); ++i) {
    const double x = static_cast<double>(i % width);
    const double y = static_cast<double>(i / width);
    region[i] = region[i] && x >= left && x <= right && y >= top && y <= bottom;
  }
  return region;
}

// The head's meshes carried into the truth's frame and drawn unlit (the
// textures hold the photos' shading) through the true front camera. The
// photos are drawn lit, so their pixels hold the same shading: drawing the
// head lit again would darken it twice.
template <typename Map>
synth::RenderResult DrawInTruthFrame(const synth::HeadScene& head, const Map& toTruth,
                                     const EvalPerson& person) {
  std::vector<synth::RenderMesh> meshes = head.meshes;
  for (synth::RenderMesh& mesh : meshes) {
    for (synth::Vec3& p : mesh.positions) p = toTruth.Apply(p);
    mesh.lit = false;
  }
  synth::RenderSettings settings;
  settings.noise = 0;
  return synth::Render(meshes, person.front.camera, settings);
}

// The drawn head compared with the front photo as drawn, in the region.
double FrontPsnr(const synth::Image& drawn, const EvalPerson& person, const std::vector<uint8_t>& region) {
  const synth::Image& photo = person.front.render.image;
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < region.size(); ++i) {
    if (!region[i]) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = static_cast<double>(drawn.rgb[i * 3 + c]) - photo.rgb[i * 3 + c];
      sum += d * d;
    }
    count += 3;
  }
  if (count == 0) return 0;
  const double mse = std::max(sum / static_cast<double>(count), 1e-10);
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The truth's skin mask outline ("SMSK": temples, eye corners, cheeks,
// mouth corners and chin round to the throat) projected through the true
// front camera; empty when the truth lacks one of its points. The region
// is the person's, so heads of different widths are measured on the same
// pixels (an outline taken from the head itself would measure a narrow
// head on a smaller, flatter region and reward the narrowness).
std::vector<std::pair<double, double>> SkinMaskOutline(const synth::PointSet& points,
                                                        const synth::Camera& camera) {
  static const char* const kOutline[] = {"TXR9", "TXR8", "ROR5", "EYR3", "RCR0",
                                         "MR",   "FR1",  "ADAM", "FL1",  "ML",
                                         "LCR0", "EYL3", "LOR5", "TXL8", "TXL9"};
  std::map<std::string, synth::Vec3> byName;
  for (const synth::NamedPoint& p : points.points) byName[Trimmed(p.id)] = p.position;
  std::vector<std::pair<double, double>> outline;
  for (const char* id : kOutline) {
    const auto it = byName.find(id);
    double x = 0, y = 0;
    if (it == byName.end() || !Project(camera, it->second, &x, &y)) return {};
    outline.emplace_back(x, y);
  }
  return outline;
}

// The compared points' offsets and their truth positions about their
// mean, in FT-FB heights.
std::vector<PointOffset> Offsets(const std::vector<std::string>& ids, const std::vector<synth::Vec3>& from,
                                 const std::vector<synth::Vec3>& to, const recon_eval::Similarity& toTruth,
                                 double height) {
  synth::Vec3 mean;
  for (const synth::Vec3& p : to) mean = mean + p * (1.0 / static_cast<double>(to.size()));
  std::vector<PointOffset> offsets;
  for (size_t i = 0; i < ids.size(); ++i) {
    offsets.push_back({ids[i], (to[i] - mean) * (1 / height), (toTruth.Apply(from[i]) - to[i]) * (1 / height)});
  }
  return offsets;
}

// Photo, drawn head and their difference side by side.
synth::Image ComparisonPicture(const synth::Image& photo, const synth::Image& drawn,
                               const std::vector<uint8_t>& region) {
  synth::Image picture;
  picture.width = photo.width * 3;
  picture.height = photo.height;
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  for (size_t i = 0; i < region.size(); ++i) {
    const size_t row = i / static_cast<size_t>(photo.width), column = i % static_cast<size_t>(photo.width);
    uint8_t* out = &picture.rgb[(row * static_cast<size_t>(picture.width) + column) * 3];
    const size_t third = static_cast<size_t>(photo.width) * 3;
    for (int c = 0; c < 3; ++c) {
      const int a = photo.rgb[i * 3 + c], b = drawn.rgb[i * 3 + c];
      out[c] = static_cast<uint8_t>(a);
      out[third + c] = static_cast<uint8_t>(b);
      out[2 * third + c] = static_cast<uint8_t>(region[i] ? std::min(255, 3 * std::abs(a - b)) : c == 2 ? 64 : 0);
    }
  }
  return picture;
}

// The pixels of `region` where a drawing shows the head.
std::vector<uint8_t> CoveredPart(const std::vector<uint8_t>& region, const synth::RenderResult& drawing) {
  std::vector<uint8_t> covered = region;
  for (size_t i = 0; i < covered.size(); ++i) covered[i] = covered[i] && drawing.meshIds[i] >= 0;
  return covered;
}

}  // namespace

HeadMeasures MeasureHead(const std::vector<uint8_t>& bytes, const EvalPerson& person,
                         synth::Image* comparison, const FrontTextureView* textureView,
                         synth::Image* asTextured) {
  HeadMeasures m;
  synth::HeadScene head;
  if (!synth::LoadHeadScene(bytes, &head, &m.error)) return m;
  m.loaded = true;
  m.nan = AnyNonFinite(head);
  m.magentaTexels = MagentaTexels(head);
  const synth::PointSet* found = head.FindSet("MOFP");
  const synth::PointSet* truthSet = person.scene.FindSet("MOFP");
  if (found == nullptr || truthSet == nullptr || m.nan) {
    m.error = found == nullptr ? "the head has no \"MOFP\" points" : m.error;
    return m;
  }
  std::map<std::string, synth::Vec3> truth;
  for (const synth::NamedPoint& p : truthSet->points) truth[Trimmed(p.id)] = p.position;
  std::vector<synth::Vec3> from, to;
  std::vector<std::string> ids;
  for (const synth::NamedPoint& p : found->points) {
    const std::string id = Trimmed(p.id);
    const auto it = truth.find(id);
    if (it == truth.end() || recon_eval::GroupOf(id) < 0) continue;
    ids.push_back(id);
    from.push_back(p.position);
    to.push_back(it->second);
  }
  m.pointsCompared = static_cast<int>(from.size());
  const auto ft = truth.find("FT");
  const auto fb = truth.find("FB");
  if (m.pointsCompared < 3 || ft == truth.end() || fb == truth.end()) {
    m.error = "too few \"MOFP\" points to compare";
    return m;
  }
  const double height = synth::Length(ft->second - fb->second);
  const recon_eval::Similarity toTruth = recon_eval::AlignSimilarity(from, to);
  m.rms3d = recon_eval::Rms(from, to, toTruth) / height;
  m.xyRms = recon_eval::PlaneRms(from, to) / height;
  m.offsets = Offsets(ids, from, to, toTruth, height);
  const synth::RenderResult drawn = DrawInTruthFrame(head, toTruth, person);
  const std::vector<uint8_t> region = FaceRegion(person, truth);
  m.frontPsnr = FrontPsnr(drawn.image, person, region);
  // Without the pixels where the head's outline misses the truth's: what
  // the texture's colours and placement alone give.
  m.frontPsnrOnHead = FrontPsnr(drawn.image, person, CoveredPart(region, drawn));
  // The head stretched by the affine map that lands its points best: what
  // the texture gives once the head's proportions are taken out.
  AffineMap stretch;
  if (AlignAffine(from, to, &stretch)) {
    m.frontPsnrStretched = FrontPsnr(DrawInTruthFrame(head, stretch, person).image, person, region);
  }
  // The head drawn where its texture came from in the front photo, where
  // it covers the region: what the texturing keeps of the photo, apart
  // from the shape, the cameras and the outline.
  if (textureView != nullptr) {
    const synth::RenderResult tv = textureView->Draw(head);
    const std::vector<uint8_t> covered = CoveredPart(region, tv);
    m.frontPsnrAsTextured = FrontPsnr(tv.image, person, covered);
    if (asTextured != nullptr) *asTextured = ComparisonPicture(person.front.render.image, tv.image, covered);
  }
  if (comparison != nullptr) *comparison = ComparisonPicture(person.front.render.image, drawn.image, region);
  const SurfaceDistance surface = SkinMaskSurfaceDistance(
      drawn.depth, person.front.render.depth, TruthSkin(person), person.front.render.image.width,
      SkinMaskOutline(*truthSet, person.front.camera));
  m.smskPixels = surface.pixels;
  m.smskSurfaceRms = surface.rms / height;
  return m;
}

}  // namespace qvzep_eval
