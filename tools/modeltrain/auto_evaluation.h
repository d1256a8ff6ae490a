// Measures the automatic front models on held-out pictures the way the
// automatic analysis uses them: the 74-point face search in the working
// frame of the face box, started off the true place, the 98-point step
// from the 74 true points pinned in the detail frame, and the colour search
// of the 164-point outline from the true shape widened by 10 % (and the six
// colour styles of the analysis, the one of least score kept).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeltrain/training_picture.h"

namespace modeltrain {

// The (level, iteration) pairs of the 74-point search whose matchers
// TargetsFromTruth runs from the true shape: level 2 and level 1 (profiles
// with jets), level 0 with profiles and jets (iteration 0) and with jets
// alone (iteration 4).
constexpr int kTruthSteps = 4;
constexpr int kTruthStepLevels[kTruthSteps] = {2, 1, 0, 0};
constexpr int kTruthStepIterations[kTruthSteps] = {0, 0, 0, 4};

// One step of the 74-point search seen from the lower outline points
// 54-73 (in order), each split along the true outline (positive toward the
// chin, as OutlineSlides counts it) and across it (positive outward, away
// from the true points' centre): the shape's error before the step, the
// error of the matchers' targets, and the shape's error after the step's
// model fit; and the matchers' suggested move (target minus the shape)
// along the shape's own contour at the point, which the jet displacement
// alone supplies (the candidates lie across the contour).
struct SlideTraceStep {
  int level = 0;
  int iteration = 0;
  std::vector<double> beforeAlong, beforeAcross;
  std::vector<double> targetAlong, targetAcross;
  std::vector<double> afterAlong, afterAcross;
  std::vector<double> jetAlong;
};

struct AutoPictureErrors {
  uint64_t seed = 0;
  PictureConditions conditions;  // the picture's turn of the head, light and background
  double startRms74 = 0;   // RMS point error of the 74-point start (working pixels)
  double finalRms74 = 0;   // after the search
  // The shape the analysis keeps (its face search, SearchFace74): the one
  // level 0 has reached at the search's check iteration, after the steps
  // that pair profiles with jets; the steps of jets alone that follow feed
  // the analysis's eye measures only.
  double keptRms74 = 0;
  // The 74-point model fitted to the true points within the search's
  // Mahalanobis limit: the least RMS error the search can reach.
  double modelFloorRms74 = 0;
  double regionRms74[3] = {0, 0, 0};  // of the eyes (0-35), nose (36-53), outlines (54-73)
  std::vector<double> pointErrors74;  // each point's distance to its true place at the end
  // The head's roll in the picture (the angle of the line from point 0 to
  // point 24, the outer eye corners) and the turn of the similarity that
  // best maps the found 74 points onto the true ones, both in degrees.
  double trueRoll = 0;
  double residualTurn = 0;
  // With the steps from the truth measured: each point's target after one
  // iteration from the true shape minus its true place, across its contour
  // (along the search's normal) and along it, for each of kTruthSteps.
  std::vector<double> truthStepAcross[kTruthSteps];
  std::vector<double> truthStepAlong[kTruthSteps];
  // The outline points' RMS distance to the true lower outlines, and the
  // RMS of all 74 points with the outline points counted by that distance
  // (their slide along the outline left out).
  double outlineNormalRms74 = 0;
  double curveRms74 = 0;
  // The mean signed distance of each lower outline's points to its true
  // outline, positive outside the face (away from the centre of the true
  // points 0-53): of the right outline 54-63 (the picture's left), then of
  // the left one 64-73.
  double outlineSideBias74[2] = {0, 0};
  // Each lower outline point's error along the true outline (54-73 in
  // order; positive toward the chin, at the chin point 63 toward the left
  // outline): of the search's end, and of the model fitted to the true
  // points within its limit (what the shape model alone leaves), and of
  // the model fitted to the 54 true points of the eyes and nose alone
  // (where the shape model puts the outline points from the inner face).
  std::vector<double> outlineSlides74;
  std::vector<double> floorSlides74;
  std::vector<double> innerFitSlides74;
  // With the slide traced: every step of the 74-point search in order.
  std::vector<SlideTraceStep> slideTrace;
  double mouthBefore = 0;  // RMS error of points 36-59 of the pinned 98-point fit (detail pixels)
  double mouthAfter = 0;   // after the 98-point search
  double pinnedMoved = 0;  // largest move of a pinned point by the 98-point search
  // The colour search of the 164-point outline started 10 % too wide:
  // distances of points 99-140 to the true outline (detail pixels).
  double outlineStartWorst = 0;
  double outlineWorst = 0;
  double outlineWithin = 0;  // share of those points within 2 px
  // Mean signed distances at the end, outward positive: of the face-edge
  // points 99-109 and 130-140, and of the chin points 110-129.
  double outlineEdgeBias = 0;
  double outlineChinBias = 0;
  // The six colour styles searched as the analysis does, the one of least
  // score kept: its style and its worst distance of points 99-140.
  int chosenStyle = 0;
  double chosenWorst = 0;
};

// The files in `modelDir` as train-models names them; `renders` persons from
// `firstSeed` (evaluation seeds: 1000000 and up); the 74-point search
// starts with the mean shape centred `startOffset` pixels off the true
// centroid (in a direction that turns from picture to picture). With
// `truthSteps` the matchers' targets from the true shape are measured as
// well. The pictures come over `spread`. With `traceSlides` each step of
// the 74-point search is recorded (AutoPictureErrors::slideTrace). False
// with a message when a file or a picture fails (the engine's errors are
// caught).
bool EvaluateAutoModels(const std::string& modelDir, uint64_t firstSeed, int renders,
                        float startOffset, bool truthSteps,
                        std::vector<AutoPictureErrors>* results, std::string* error,
                        PictureSpread spread = PictureSpread::kNarrow, bool traceSlides = false);

}  // namespace modeltrain
