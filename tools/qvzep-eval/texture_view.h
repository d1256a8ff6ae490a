// The front photo's texture lookup as the job's appearance stage made it:
// the front camera the reconstruction found and the texture warp fitted on
// the front photo's points, kept after the job so that the head can be
// drawn exactly as the skin texture was projected from that photo. Drawn
// so and compared with the photo, the head shows what the texturing itself
// (resampling into the skin map, the blend with the profiles, the seams,
// the finishing passes) loses, apart from the head's shape and the
// cameras' errors.
#pragma once

#include <memory>

#include "job/photo_info.h"
#include "synthhead/head_scene.h"
#include "synthhead/renderer.h"

namespace qvzep_eval {

class FrontTextureView {
 public:
  // A copy of the front record's camera and, when its warp is enabled (the
  // appearance stage ran), its texture points and projected points with
  // the warp fitted again as the appearance stage fits it.
  explicit FrontTextureView(const ZEPPhotoInfo& front);

  // The head's meshes drawn unlit at the places of the front photo from
  // which their texture was taken (camera and warp), nearer surfaces in
  // front; the picture has the photo's size.
  synth::RenderResult Draw(const synth::HeadScene& head) const;

 private:
  std::unique_ptr<ZEPPhotoInfo> record_;
};

}  // namespace qvzep_eval
