// A synthetic person: the shape parameters of the head and the colours and
// style of skin, eyes, brows and hair. The mean person (every shape
// parameter 0) is the one the sample templates are made from.
#pragma once

#include <array>
#include <cstdint>

#include "synthhead/synth_types.h"

namespace synth {

// Shape parameters, each about -2 .. 2 (0 is the mean head).
enum ShapeParameter : int {
  kFaceWidth,
  kFaceLength,
  kHeadDepth,
  kJawWidth,
  kChinProjection,
  kChinHeight,
  kCheekFullness,
  kCheekboneHeight,
  kNoseLength,
  kNoseWidth,
  kNoseProjection,
  kNoseBridge,
  kEyeSpacing,
  kEyeSize,
  kEyeHeight,
  kBrowHeight,
  kBrowRidge,
  kLipFullness,
  kMouthWidth,
  kForeheadSlope,
  kEarSize,
  kEarProtrusion,
  kNeckWidth,
  kSocketDepth,
  kShapeParameterCount
};
// Their names in the tools' tables, in the order of ShapeParameter.
constexpr const char* kShapeParameterNames[kShapeParameterCount] = {
    "faceWidth", "faceLength", "headDepth", "jawWidth", "chinProjection", "chinHeight",
    "cheekFullness", "cheekboneHeight", "noseLength", "noseWidth", "noseProjection",
    "noseBridge", "eyeSpacing", "eyeSize", "eyeHeight", "browHeight", "browRidge",
    "lipFullness", "mouthWidth", "foreheadSlope", "earSize", "earProtrusion", "neckWidth",
    "socketDepth"};

enum class HairStyle : int { kNone, kShort, kLong };
// Their names in the tools' tables, in the order of HairStyle.
constexpr int kHairStyleCount = 3;
constexpr const char* kHairStyleNames[kHairStyleCount] = {"none", "short", "long"};

struct Person {
  std::array<double, kShapeParameterCount> shape{};
  double skinTone = 0.6;   // 0 darkest .. 1 lightest
  Rgb skin{0.80, 0.62, 0.52};
  Rgb lip{0.70, 0.40, 0.38};
  Rgb iris{0.35, 0.22, 0.12};
  Rgb brow{0.22, 0.15, 0.10};
  Rgb hair{0.22, 0.15, 0.10};
  Rgb clothing{0.25, 0.30, 0.40};
  HairStyle hairStyle = HairStyle::kShort;
  double browThickness = 1.0;  // 0.6 .. 1.5
  double hairline = 0.0;       // degrees the front hairline lies lower (+) or higher
  uint32_t textureSeed = 1;    // the skin's and hair's fine noise
};

Person MeanPerson();
// The person of a seed (the same seed, the same person everywhere).
Person DrawPerson(uint64_t seed);

}  // namespace synth
