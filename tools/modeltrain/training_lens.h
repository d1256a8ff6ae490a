// The camera a training person is photographed with. Real photos are taken
// from a selfie at arm's length to a long portrait lens that draws the face
// nearly orthographically, and the distance changes the face's proportions
// in the picture (the cheeks against the eye-to-chin height, the nose
// against the face). A model trained at one distance learns one set of
// proportions; so every training person gets a lens of its own, drawn from
// its seed: one in eight scaled orthographic, the others perspective with
// the inverse distance uniform between 1/250 and 1/30 per cm. The change
// of the proportions goes with the inverse distance, so the persons' mean
// proportions stay those of a camera at about 60 cm (the evaluation
// persons' camera) and the models' mean shapes stay where the pre-fits
// expect them, while the modes learn the spread. The persons of the
// evaluation seeds keep the one 60 cm perspective camera.
//
// The guided front models' pictures take these lenses. The automatic
// front models' pictures and the right profiles keep the 60 cm camera:
// trained over the lenses, the automatic search placed its guide points
// farther from the truth on 60 cm photos (and finds the face on long-lens
// photos as it is), and the upper-profile model fitted the held-out
// profiles' own scale less often.
#pragma once

#include <cstdint>

#include "synthhead/camera.h"

namespace modeltrain {

constexpr double kReferenceDistance = 60.0;  // cm: the evaluation persons' camera
constexpr double kNearestTrainingDistance = 30.0;
constexpr double kFarthestTrainingDistance = 250.0;

struct TrainingLens {
  double distance = kReferenceDistance;  // cm, of a perspective lens
  bool orthographic = false;
};

// The lens of the person of the seed; the same seed gives the same lens.
// Seeds from synth::kFirstEvaluationSeed on give the 60 cm perspective one.
TrainingLens DrawTrainingLens(uint64_t seed);

// The camera a training picture is taken with: the 60 cm one, or the lens
// drawn for the seed.
enum class LensChoice { kReference, kDrawn };

// A camera of the chosen lens with the view's angles. The focal length is
// scaled with the distance so that the target keeps the picture scale that
// `focal` gives at 60 cm; a scaled orthographic camera keeps that scale
// throughout.
synth::Camera MakeTrainingCamera(int width, int height, double focal, uint64_t seed,
                                 LensChoice choice, const synth::ViewSpec& view);

}  // namespace modeltrain
