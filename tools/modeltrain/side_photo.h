// A rendered right profile as the side analyses receive it: a synthetic
// person seen from the right with a small random turn of the head, the
// photo as the library reads it and the exact photo positions of the head's
// named points. The side frame pictures are resampled from it.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "modeltrain/training_picture.h"
#include "synthhead/head_builder.h"
#include "synthhead/renderer.h"

namespace modeltrain {

struct SideRender {
  synth::SynthHead head;
  synth::RenderResult render;
  QV_Bitmap photo;
  PicturePoints points;
};

// Renders the right profile of the person of the seed; the same seed gives
// the same render. A background given replaces the one drawn for the seed.
void RenderSideProfile(uint64_t seed, SideRender* out,
                       const synth::Background* background = nullptr);

// The photo and named points of one right profile.
class SidePhoto : public PicturePointSet {
 public:
  explicit SidePhoto(uint64_t seed);

  const QV_Bitmap& Photo() const { return photo_; }

 private:
  QV_Bitmap photo_;
};

}  // namespace modeltrain
