// QVHAIRAPPCALLBACK: puts the hair textures and the hair material on the
// appearances of the hair groups.
#pragma once

#include <cstdint>

#include "finishing/zep_traverse_callback.h"

class QVSG_NODE;

class QVHAIRAPPCALLBACK : public ZEP_TRAVERSECALLBACK {
 public:
  QVHAIRAPPCALLBACK() = default;
  // Inside "hgr1": the hat texture when also inside "hgrh", else the first
  // layer; inside "hgr2": the second layer (wins over "hgr1"); always the
  // hair material. Null textures and material are set as null.
  void OnAppearance(const QVSG_MATRIX4X4& world, QVSG_APPEARANCE* appearance) override;

  QVSG_NODE* firstLayer = nullptr;
  QVSG_NODE* secondLayer = nullptr;
  QVSG_NODE* hatTexture = nullptr;
  QVSG_NODE* material = nullptr;
};

// QV_SPECSCALLBACK: puts the glasses texture and material colours on the
// glasses. Nose pads and lenses keep their own look (grey, or tinted).
class QV_SPECSCALLBACK : public ZEP_TRAVERSECALLBACK {
 public:
  QV_SPECSCALLBACK() = default;
  void OnMaterial(const QVSG_MATRIX4X4& world, QVSG_MATERIAL* material,
                  QVSG_APPEARANCE* appearance) override;
  void OnAppearance(const QVSG_MATRIX4X4& world, QVSG_APPEARANCE* appearance) override;

  // The nose pads and lenses: "NPL ", "NPR ", "LNBL", "LNFL", "LNBR", "LNFR".
  static bool IsPadOrLens(uint32_t name);

  float ambient[4] = {0, 0, 0, 1};
  float diffuse[4] = {0, 0, 0, 1};
  float specular[4] = {0, 0, 0, 1};
  float emissive[4] = {0, 0, 0, 1};
  float shininess = 0.0f;
  QVSG_NODE* texture = nullptr;
  bool tinted = false;
};
