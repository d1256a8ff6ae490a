#include "modeltrain/side_photo.h"

#include "synthhead/person.h"

namespace modeltrain {

void RenderSideProfile(uint64_t seed, SideRender* out, const synth::Background* background) {
  out->head = synth::BuildHead(synth::DrawPerson(seed), TrainingHeadOptions());
  // The turn of the head, the light and the background: their own stream
  // of the seed, apart from the person's and the front picture's.
  synth::Random random(seed ^ 0x51DEF00Dull);
  synth::ViewSpec view;
  view.yaw = 90.0 + random.Range(-6.0, 6.0);
  view.pitch = random.Range(-5.0, 5.0);
  view.roll = random.Range(-5.0, 5.0);
  const synth::Camera camera =
      synth::MakeCamera(480, 600, random.Range(800.0, 1000.0), 60.0, false, view);
  out->points.clear();
  out->render = RenderTrainingView(out->head, camera, random, seed, &out->photo, &out->points,
                                   background);
}

SidePhoto::SidePhoto(uint64_t seed) {
  SideRender render;
  RenderSideProfile(seed, &render);
  photo_.Swap(render.photo);
  points_ = std::move(render.points);
}

}  // namespace modeltrain
