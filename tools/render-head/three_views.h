// One picture of a head seen from three sides: the front, the right profile
// and three-quarter (45 degrees toward the person's right), side by side,
// optionally after the photo the head was made from.
#pragma once

#include <string>

#include "synthhead/head_scene.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_types.h"

namespace render_head {

// Each view is a panel of panelWidth x panelHeight pixels, framed on the
// head's largest mesh so that it fills nine tenths of the panel; panels are
// separated by white gaps of `gap` pixels. A non-empty photoPath (a JPEG file) is scaled to
// the panel height and placed first. False with a message when the scene
// has no vertex or the photo cannot be read.
bool RenderThreeViews(const synth::HeadScene& scene, int panelWidth, int panelHeight, int gap,
                      const synth::RenderSettings& settings, const std::string& photoPath,
                      synth::Image* out, std::string* error);

}  // namespace render_head
