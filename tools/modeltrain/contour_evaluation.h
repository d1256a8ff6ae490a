// The upper-profile contour search of the guided side analysis measured on
// one held-out right profile: the colour fitter's search of block 0 of a
// trained guided side model file, through the analysis's cascade of cost
// attempts, anchored a given distance off the true "S9  ", against the
// profile points on the picture's outline. eval-contour and the render
// tests use it.
#pragma once

#include <cstdint>
#include <string>

#include "modeltrain/contour_fit_statistics.h"

namespace modeltrain {

constexpr int kUpperProfilePoints = 23;

// The search's settings: by default those of the guided side analysis (10
// iterations, the fitter's search half-width of 12 px, band half-width 3,
// convergence fraction 0.9, Mahalanobis limit 3, level 0 only);
// eval-contour's options change them for experiments (the search then
// runs from startLevel down to level 0).
struct UpperProfileSettings {
  int32_t iterations = 10;
  int32_t band = 3;
  float convergence = 0.9f;
  float limit = 3.0f;
  int32_t startLevel = 0;
  float halfWidth = 12.0f;  // at every level, in its pixels
  float startError = 8.0f;  // distance of the anchor from the true "S9  "
};

// What one person's search gave.
struct UpperProfileOutcome {
  int attempt = -1;  // -1: every attempt rejected or failed
  double start = 0;  // RMS error of the placed mean shape
  // The anchor's offset from the true "S9  " split along the true profile
  // (its chord from the first point to the last, downward +) and across it
  // (outward +): a smooth profile tells the search little about an offset
  // along it.
  double startAlong = 0, startAcross = 0;
  double rms = 0;
  double modelFit = 0;  // RMS of the shape model's closest fit to the truth
  // The result's error across and along the true profile.
  double normalRms = 0, tangentialRms = 0;
  FitStatistics fit;
  // The statistics the search would report for the true profile.
  FitStatistics truth;
  // RMS distance of the result points to the true profile line (the
  // outline's edge), and the result's angle and scale error against the
  // true points instead of the model's mean shape.
  double lineRms = 0;
  FitStatistics relative;
  // Per point: the signed error across the true profile (positive outward,
  // to the right of the point order) and along it.
  double across[kUpperProfilePoints] = {}, along[kUpperProfilePoints] = {};
};

// Renders the right profile of `seed`, learns the photo's clusters from the
// true guide points "EYR3", "FB  ", "S9  ", "S8  ", "EAR1" and runs the
// guided upper-profile cascade: attempts 0-3 chosen by their window tests
// beside "S9  " and "S8  " (feature types 1, 4, 1, 19), each a contour
// search anchored settings.startError px off the true "S9  " (a direction
// of the person's own), an attempt rejected by the analysis's limits giving
// way to the next. `path` is the guided side model file. With a message in
// *error when the picture lacks a point.
UpperProfileOutcome EvaluateUpperProfile(const std::string& path, uint64_t seed,
                             const UpperProfileSettings& settings, std::string* error);

}  // namespace modeltrain
