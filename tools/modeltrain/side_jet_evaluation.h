// Measures the jet models A and B on held-out right profiles the way the
// automatic side analysis finds its seven guide points, in the frame of a
// profile candidate placed on the true "S8  " and "FB  ": jet model A's
// search from the five starts (the mean place and 30 pixels off it
// diagonally), jet model B's search from the seven points pinned on each
// result, and jet model A's 43-point search from the start with the lowest
// product of the two scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QVPyramid;
class ZEPShapeModelSearch;

namespace modeltrain {

// The engine settings of the automatic side analysis's jet searches: the
// profile candidate's search (levels 2 and 1), the search from seven
// pinned points (level 1, the sums at its iteration 2) and the one from 43
// (levels 2 to 0, the colour test at every iteration); `pyramid` is the
// candidate frame's six-level pyramid.
enum class JetSearchMode { kCandidate, kSevenPinned, kAllPinned };
void SetJetSearchSettings(ZEPShapeModelSearch& engine, QVPyramid& pyramid, JetSearchMode mode);

struct SideJetPictureErrors {
  uint64_t seed = 0;
  double startRms[5] = {0, 0, 0, 0, 0};      // the seven guide points at each start, frame px
  double candidateRms[5] = {0, 0, 0, 0, 0};  // after jet model A's search from it
  int chosen = 0;                            // the start with the lowest product of scores
  double finalRms = 0;                       // after the 43-point search from the chosen one
};

// Evaluates the two files in `dir` on `renders` persons from `firstSeed`
// (evaluation seeds: 1000000 and up). False with a message when a file or a
// picture fails (the engine's errors are caught).
bool EvaluateSideJetModels(const std::string& dir, uint64_t firstSeed, int renders,
                           std::vector<SideJetPictureErrors>* results, std::string* error);

}  // namespace modeltrain
