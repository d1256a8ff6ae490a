/*
 * Sets textures and material colours while a walk visits appearances and materials. The hair
 * callback chooses by the group flags of the walk, the glasses callback by the name of the visited
 * node.
 */
#include "finishing/hair_appearance_callback.h"

#include <cstring>

#include "scenegraph/appearance.h"
#include "scenegraph/material.h"
#include "scenegraph/tag.h"

namespace {

constexpr uint32_t kNosePads[2] = {MakeTag("NPL "), MakeTag("NPR ")};
constexpr uint32_t kLenses[4] = {MakeTag("LNBL"), MakeTag("LNFL"), MakeTag("LNBR"),
                                 MakeTag("LNFR")};

// Takes components from 0 to 255 and stores fractions: 128 becomes about 0.5.
void SetColour(float out[4], float r, float g, float b, float a) {
  out[0] = r / 255.0f;
  out[1] = g / 255.0f;
  out[2] = b / 255.0f;
  out[3] = a / 255.0f;
}

}  // namespace

void QVHAIRAPPCALLBACK::OnAppearance(const QVSG_MATRIX4X4&, QVSG_APPEARANCE* appearance) {
  if ((groupFlags & kHair1) != 0) {
    appearance->setTexture((groupFlags & kHairHelper) != 0 ? hatTexture : firstLayer);
  }
  if ((groupFlags & kHair2) != 0) appearance->setTexture(secondLayer);
  // Unlike the textures, the material does not depend on the group flags.
  appearance->setMaterial(material);
}

bool QV_SPECSCALLBACK::IsPadOrLens(uint32_t name) {
  for (uint32_t n : kNosePads) {
    if (n == name) return true;
  }
  for (uint32_t n : kLenses) {
    if (n == name) return true;
  }
  return false;
}

void QV_SPECSCALLBACK::OnMaterial(const QVSG_MATRIX4X4&, QVSG_MATERIAL* m, QVSG_APPEARANCE*) {
  const uint32_t name = m->getName();
  bool pad = false;
  for (uint32_t n : kNosePads) pad = pad || n == name;
  // Pads must be handled before the next test, which also matches them and would give them the
  // lens colours.
  if (pad) {
    if (tinted) {
      SetColour(m->ambient, 48, 56, 69, 150);
    } else {
      SetColour(m->ambient, 128, 128, 128, 150);
    }
    // Alpha is copied too; specular, emissive and shininess stay as they were.
    std::memcpy(m->diffuse, m->ambient, sizeof(m->diffuse));
    return;
  }
  if (IsPadOrLens(name)) {
    if (tinted) {
      SetColour(m->ambient, 48, 56, 69, 200);
    } else {
      SetColour(m->ambient, 200, 200, 200, 100);
    }
    std::memcpy(m->diffuse, m->ambient, sizeof(m->diffuse));
    return;
  }
  std::memcpy(m->ambient, ambient, sizeof(ambient));
  std::memcpy(m->diffuse, diffuse, sizeof(diffuse));
  std::memcpy(m->specular, specular, sizeof(specular));
  std::memcpy(m->emissive, emissive, sizeof(emissive));
  m->shininess = shininess;
}

void QV_SPECSCALLBACK::OnAppearance(const QVSG_MATRIX4X4&, QVSG_APPEARANCE* appearance) {
  // Tests the appearance's own name, whereas OnMaterial tests the material's.
  if (!IsPadOrLens(appearance->getName())) appearance->setTexture(texture);
}
