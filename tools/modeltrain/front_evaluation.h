// Measures the guided front models on held-out pictures the way the guided
// analysis uses them: the part 0-3 jet searches started from their mean
// shapes in the patch frame of the true guide points, and the fit of the
// 190-point part to its pins at their true places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/training_picture.h"

namespace modeltrain {

struct FrontPictureErrors {
  uint64_t seed = 0;
  double partError[4] = {0, 0, 0, 0};  // mean point error / outer-eye-corner distance
  double fullFaceError = 0;             // the same for the 190-point fit
};

// Evaluates the main model file at `mainModelPath` on `renders` persons
// from `firstSeed` (evaluation seeds: 1000000 and up) pictured over
// `spread`. False with a message when a file or a picture fails (the
// engine's errors are caught).
bool EvaluateFrontModels(const std::string& mainModelPath, uint64_t firstSeed, int renders,
                         std::vector<FrontPictureErrors>* results, std::string* error,
                         PictureSpread spread = PictureSpread::kNarrow);

}  // namespace modeltrain
