/*
 * Renders a picture of background alone and copies it into the caller's bitmap.
 */
#include "modeltrain/face_free_photo.h"

#include "synthhead/camera.h"
#include "synthhead/renderer.h"

namespace modeltrain {

void RenderFaceFreePhoto(uint64_t seed, int32_t width, int32_t height, QV_Bitmap* photo) {
  synth::RenderSettings settings;
  settings.background = seed % 2 == 0 ? synth::Background::kClutter : synth::Background::kNoise;
  settings.noise = 3.0;
  settings.seed = seed;
  const synth::Camera camera = synth::MakeCamera(width, height, 900.0, 60.0, false, synth::ViewSpec());
  // The list of things to draw is empty, so nothing stands in front of the background that the
  // settings choose.
  const synth::RenderResult render = synth::Render({}, camera, settings);
  photo->SetFromRGB(render.image.rgb.data(), render.image.width, render.image.height);
}

}  // namespace modeltrain
