// One evaluation person: a synthetic head drawn from a seed, photographed
// from the front and as a right profile under light, background, JPEG
// quality and face size drawn from the same seed, with the guide points of
// both photos moved by pixel noise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synthhead/camera.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/picture_truth.h"
#include "synthhead/renderer.h"

namespace qvzep_eval {

// Evaluation persons start here: above the training seeds (below
// 1,000,000) and the other evaluations' seeds (1,000,000 on).
constexpr uint64_t kFirstPersonSeed = 3000000;

// The cameras' distance from the head unless told otherwise: render-head's
// default portrait (cm).
constexpr double kDefaultPhotoDistance = 60;

struct PhotoSettings {
  int width = 600;
  int height = 800;
  double guideNoise = 1.0;  // bell-shaped, within +-2 of this many pixels
  // Scaled orthographic cameras of the pinholes' scale at the head instead
  // of the pinholes: photos without perspective.
  bool orthographic = false;
  // The cameras' distance from the head, cm; the lens follows it so that
  // the face keeps its size in the picture.
  double distance = kDefaultPhotoDistance;
};

struct EvalView {
  synth::Camera camera;
  synth::RenderResult render;  // as drawn, before the JPEG encoding
  std::vector<uint8_t> jpeg;
  int quality = 0;
  std::vector<synth::GuidePointLine> guides;
};

struct EvalPerson {
  uint64_t seed = 0;
  synth::SynthHead head;
  synth::HeadScene scene;  // the head's meshes and its "MOFP" points
  EvalView front;
  EvalView side;
};

// False with a message when the head lacks a guide point or a photo cannot
// be encoded.
bool MakePerson(uint64_t seed, const PhotoSettings& settings, EvalPerson* person, std::string* error);

}  // namespace qvzep_eval
