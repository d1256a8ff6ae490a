/*
 * Turns one synthetic person and its render settings into a list of named numbers. Colours are
 * reduced to luminances first, and each contrast is a signed difference, positive when the skin
 * has the higher luminance. The two enumerated choices go in as their index together with a list
 * of names, and the shape parameters follow at the end.
 */
#include "picture_attributes.h"

namespace realism {

namespace {

using synth::Luminance;

// The braces pick the iterator-range constructor, as a pointer to pointers does not convert to a
// string.
std::vector<std::string> Names(const char* const* names, int count) { return {names, names + count}; }

}  // namespace

std::vector<Attribute> PictureAttributes(const synth::Person& person, const synth::RenderSettings& settings,
                                         double yaw) {
  const double skin = Luminance(person.skin);
  const double hair = Luminance(person.hair);
  const double brow = Luminance(person.brow);
  std::vector<Attribute> attributes = {
      {"hairStyle", static_cast<double>(person.hairStyle),
       Names(synth::kHairStyleNames, synth::kHairStyleCount)},
      {"skinTone", person.skinTone, {}},
      {"hairLuminance", hair, {}},
      {"skinMinusHair", skin - hair, {}},
      {"browLuminance", brow, {}},
      {"skinMinusBrow", skin - brow, {}},
      {"browThickness", person.browThickness, {}},
      {"hairline", person.hairline, {}},
      {"irisLuminance", Luminance(person.iris), {}},
      {"lipRedness", person.lip.r - person.lip.g, {}},
      {"clothingLuminance", Luminance(person.clothing), {}},
      {"background", static_cast<double>(settings.background),
       Names(synth::kBackgroundNames, synth::kBackgroundKinds)},
      {"backgroundLuminance", Luminance(settings.backgroundColour), {}},
      {"skinMinusBackground", skin - Luminance(settings.backgroundColour), {}},
      {"noise", settings.noise, {}},
      {"yaw", yaw, {}},
  };
  // Name and value are paired by index alone, so both arrays must keep the same order.
  for (int k = 0; k < synth::kShapeParameterCount; ++k) {
    attributes.push_back({synth::kShapeParameterNames[k], person.shape[static_cast<size_t>(k)], {}});
  }
  return attributes;
}

}  // namespace realism
