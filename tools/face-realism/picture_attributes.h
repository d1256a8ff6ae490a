// The attributes of a synthetic person and of its picture that face-realism
// breaks its hit rates down by: hair style, the tones of skin, hair, brows,
// eyes and clothing and their contrasts, the shape parameters, and the
// picture's background, noise and turn.
#pragma once

#include <vector>

#include "hit_breakdown.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"

namespace realism {

std::vector<Attribute> PictureAttributes(const synth::Person& person, const synth::RenderSettings& settings,
                                         double yaw);

}  // namespace realism
