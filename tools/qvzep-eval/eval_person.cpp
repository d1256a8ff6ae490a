#include "eval_person.h"

#include "synthhead/front_outline.h"
#include "synthhead/image_io.h"
#include "synthhead/person.h"
#include "synthhead/synth_random.h"

namespace qvzep_eval {
namespace {

// render-head's default portrait: 1250 px of focal length on an 800 px
// tall picture, kDefaultPhotoDistance from the head.
constexpr double kFocalPerPixelHeight = 1250.0 / 800.0;
// The face lies about this far in front of the head's centre, at which the
// cameras aim (cm); in the profile the face's outline passes the centre.
constexpr double kFaceFront = 9;

// The focal length that shows the face in a view from `distance` as large as
// `focal` shows it from the default distance.
double FocalFrom(double focal, double distance, double faceBeforeTarget) {
  return focal * ((distance - faceBeforeTarget) / (kDefaultPhotoDistance - faceBeforeTarget));
}

synth::RenderSettings DrawLight(synth::Random& random, uint64_t seed) {
  synth::RenderSettings settings;
  settings.background = static_cast<synth::Background>(random.Below(synth::kBackgroundKinds));
  settings.ambient = random.Range(0.30, 0.46);
  settings.lights[0].direction = {random.Range(-0.6, 0.6), random.Range(-0.7, -0.3), -0.7};
  settings.lights[0].intensity = random.Range(0.45, 0.65);
  settings.noise = random.Range(0.0, 3.0);
  settings.seed = seed;
  return settings;
}

bool MakeView(const EvalPerson& person, double yaw, double focal, synth::Random& random,
              const PhotoSettings& photo, EvalView* view, std::string* error) {
  synth::ViewSpec spec;
  spec.yaw = yaw;
  view->camera = synth::MakeCamera(photo.width, photo.height, focal, photo.distance, photo.orthographic, spec);
  view->render = synth::Render(person.scene.meshes, view->camera, DrawLight(random, person.seed));
  view->quality = 70 + random.Below(26);
  if (!synth::EncodeJpeg(view->render.image, view->quality, &view->jpeg)) {
    *error = "cannot encode the photo of person " + std::to_string(person.seed);
    return false;
  }
  const bool front = yaw == 0;
  // A user places "FR3 " and "FL3 " on the cheek edge that the photo shows,
  // not where the surface point behind it would project.
  synth::PicturePositions visible;
  if (front) synth::TraceFrontOutline(person.head, view->camera, view->render, &visible);
  return synth::GuidePoints(person.scene, view->camera,
                            front ? synth::GuideView::kFront : synth::GuideView::kSide, !front,
                            photo.guideNoise, person.seed ^ (front ? 0xF0ull : 0x51ull),
                            &view->guides, error, &visible);
}

}  // namespace

bool MakePerson(uint64_t seed, const PhotoSettings& settings, EvalPerson* person, std::string* error) {
  person->seed = seed;
  person->head = synth::BuildHead(synth::DrawPerson(seed));
  person->scene = synth::SceneOfHead(person->head);
  synth::Random random(seed ^ 0xE7A1ull);
  // The face fills between 0.8 and 1.2 times render-head's default share
  // of the picture, from any distance.
  const double focal = kFocalPerPixelHeight * settings.height * random.Range(0.8, 1.2);
  return MakeView(*person, 0, FocalFrom(focal, settings.distance, kFaceFront), random, settings,
                  &person->front, error) &&
         MakeView(*person, 90, FocalFrom(focal, settings.distance, 0), random, settings,
                  &person->side, error);
}

}  // namespace qvzep_eval
