/*
 * Turns a seed into a front portrait and the picture positions of its named points. A picture not
 * in the process-wide cache goes through head building, camera, render, projection and outline
 * tracing, in that order. Turn, focal length, light and noise come one after another from a single
 * random stream, so adding, dropping or moving a draw changes what the later ones get. The cache
 * is shared between threads behind one mutex, which is not held while a picture is rendered.
 */
#include "modeltrain/training_picture.h"

#include <deque>
#include <mutex>

#include "synthhead/front_outline.h"
#include "synthhead/person.h"

namespace modeltrain {

namespace {

// The pictures rendered last: the trainers of one run (the guided and the
// automatic front models) draw the same persons, and a render costs far more
// than a copy. A copy is the same picture to the bit.

struct CachedPicture {
  uint64_t seed;
  LensChoice lens;
  PictureSpread spread;
  QV_Bitmap photo;
  PicturePoints points;
  PictureConditions conditions;
};

// A function-local static is built on first use, and C++ makes that step thread-safe, so pictures
// can also be made during static initialisation.
std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hold CacheMutex() for as long as the returned reference is in use. The oldest entry is at the
// front.
std::deque<CachedPicture>& Cache() {
  static std::deque<CachedPicture> cache;
  return cache;
}

}  // namespace

synth::HeadOptions TrainingHeadOptions() {
  synth::HeadOptions options;
  options.textureSize = 512;
  options.segments = 192;
  options.rings = 112;
  return options;
}

void ProjectNamedPoints(const synth::SynthHead& head, const synth::Camera& camera,
                        PicturePoints* points) {
  for (const synth::NamedPoint& point : head.points) {
    double x = 0, y = 0, depth = 0;
    // A point that does not project gets no entry, and an entry already in the map stays; Point()
    // then reports a missing one as false.
    if (camera.Project(point.position, &x, &y, &depth)) (*points)[point.id] = {x, y};
  }
}

synth::Background PhotoBackground(uint64_t seed) {
  // The cast needs the enum to count from 0 without gaps: with four kinds, seed 6 gives kind 2.
  return static_cast<synth::Background>(seed % synth::kBackgroundKinds);
}

// Matches the exact lower-case words and leaves *spread untouched on any other text.
bool ParseSpreadOption(const std::string& text, PictureSpread* spread) {
  if (text != "narrow" && text != "photos") return false;
  *spread = text == "photos" ? PictureSpread::kPhotos : PictureSpread::kNarrow;
  return true;
}

synth::RenderResult RenderTrainingView(const synth::SynthHead& head, const synth::Camera& camera,
                                       synth::Random& random, uint64_t seed, QV_Bitmap* photo,
                                       PicturePoints* points,
                                       const synth::Background* background,
                                       synth::RenderSettings* drawn, const double* keyIntensity) {
  synth::RenderSettings settings;
  // Drawn even if an override follows: skipping it would shift the ambient level, light direction
  // and noise taken from the same stream.
  settings.background = random.Below(2) == 0 ? synth::Background::kGradient : synth::Background::kNoise;
  if (background != nullptr) settings.background = *background;
  settings.ambient = random.Range(0.30, 0.46);
  // A braced list is evaluated left to right, so x is drawn before y; as plain function arguments
  // the order would be unspecified.
  settings.lights[0].direction = {random.Range(-0.6, 0.6), random.Range(-0.7, -0.3), -0.7};
  settings.noise = random.Range(0.0, 3.0);
  settings.seed = seed;
  if (keyIntensity != nullptr) settings.lights[0].intensity = *keyIntensity;
  // Copied after both overrides, so the caller gets the settings really used.
  if (drawn != nullptr) *drawn = settings;
  synth::RenderResult render = synth::Render(head.meshes, camera, settings);
  photo->SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
  ProjectNamedPoints(head, camera, points);
  return render;
}

TrainingPicture::TrainingPicture(uint64_t seed, LensChoice lens, PictureSpread spread) {
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    for (const CachedPicture& cached : Cache()) {
      if (cached.seed == seed && cached.lens == lens && cached.spread == spread) {
        photo_ = cached.photo;
        points_ = cached.points;
        conditions_ = cached.conditions;
        return;
      }
    }
  }
  // Rendered without the lock so that other threads can go on. Two threads missing the same key
  // both render and store it; the lookup takes the first match, which holds the same picture.
  Render(seed, lens, spread);
  std::lock_guard<std::mutex> lock(CacheMutex());
  // Drops the entry stored first, not the one used least recently, since a hit does not move its
  // entry.
  if (Cache().size() >= kCachedTrainingPictures) Cache().pop_front();
  Cache().push_back({seed, lens, spread, photo_, points_, conditions_});
}

void TrainingPicture::Render(uint64_t seed, LensChoice lens, PictureSpread spread) {
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed), TrainingHeadOptions());
  // The turn of the head, the light and the background: their own stream
  // of the seed, apart from the person's.
  synth::Random random(seed ^ 0x5EEDF00Dull);
  synth::ViewSpec view;
  view.yaw = random.Range(-8.0, 8.0);
  view.pitch = random.Range(-6.0, 6.0);
  view.roll = random.Range(-6.0, 6.0);
  conditions_.view = view;
  // This is the value before the lens scales it: with 1200 drawn and a lens at 30 cm, the camera
  // gets 1200 * 30 / 60 = 600.
  conditions_.focal = random.Range(1100.0, 1400.0);
  const synth::Camera camera = MakeTrainingCamera(600, 800, conditions_.focal, seed, lens, view);
  // The photos' spread: the background of the seed's turn and the key
  // light's intensity from a stream of its own, so that everything else
  // stays as drawn above.
  synth::Random look(seed ^ 0xBAC6F00Dull);
  const synth::Background background = PhotoBackground(seed);
  const double keyIntensity = look.Range(0.45, 0.65);
  const bool photos = spread == PictureSpread::kPhotos;
  const synth::RenderResult render =
      RenderTrainingView(head, camera, random, seed, &photo_, &points_,
                         photos ? &background : nullptr, &conditions_.settings,
                         photos ? &keyIntensity : nullptr);
  // Comes last because it takes the finished render and works on the points already projected.
  synth::TraceFrontOutline(head, camera, render, &points_);
}

bool PicturePointSet::Point(const std::string& id, double* x, double* y) const {
  const auto it = points_.find(id);
  if (it == points_.end()) return false;
  *x = it->second.first;
  *y = it->second.second;
  return true;
}

bool PicturePointSet::ListPositions(synth::ModelPointList list, std::vector<double>* xs,
                                     std::vector<double>* ys, std::string* error) const {
  return synth::ModelPointPositions(
      list, [this](const std::string& id, double* x, double* y) { return Point(id, x, y); }, xs, ys,
      error);
}

}  // namespace modeltrain
