// Measures the side model file on held-out right profiles the way the
// guided side analysis uses it: the ear search of block 2 started from the
// mean ear placed at the true "EAR1", and the fit of the 134-point side
// model (block 3) to its 83 pins (ear, profile contour and "EYR3") at their
// true places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modeltrain {

struct SidePictureErrors {
  uint64_t seed = 0;
  double earStart = 0;  // mean point error of the placed mean ear, frame pixels
  double earError = 0;  // the same after the search
  double modelError = 0;  // mean error of side model points 0-51 after the fit
};

// Evaluates the guided side model file at `path` on `renders` persons from
// `firstSeed` (evaluation seeds: 1000000 and up). False with a message when
// a file or a picture fails (the engine's errors are caught).
bool EvaluateSideModels(const std::string& path, uint64_t firstSeed, int renders,
                        std::vector<SidePictureErrors>* results, std::string* error);

}  // namespace modeltrain
