// Small synthetic heads keep the tests fast; the shapes are the same as
// at full size.
#pragma once

#include "synthhead/head_builder.h"

namespace synth_test {

inline synth::HeadOptions SmallHead() {
  synth::HeadOptions options;
  options.textureSize = 256;
  options.segments = 128;
  options.rings = 72;
  options.neckRings = 20;
  return options;
}

}  // namespace synth_test
