// The side model fits of a full profile analysis: the ear search, the
// outline model and the 134-point side model fitted to what the searches
// found, and the check of the final shape against example shapes.
//
// Profile vectors X, Y (82 values, model order of the profile searches):
// 0 .. 34 ear, 35 .. 57 upper profile, 56 .. 81 lower profile.
#pragma once

#include <cstdint>

#include "location/side_guide_points.h"

class QVFloatVector;
class QVPyramid;
class ZEPShapeModelSearch;

constexpr int32_t kProfileVectorCount = 82;
constexpr int32_t kOutlinePointCount = 62;

// The guided ear search with the ear model (block 2 of the side model file,
// loaded into `ear`) on the pyramid, started from the mean ear placed at the
// ear guide point; X, Y 0 .. 34 := the found ear, or the placed mean ear
// when the found one is rotated or scaled by more than 0.4 or its first
// point lies more than 12.5 across or 30 along from the guide point. A
// search that does not finish within its level and iteration count raises
// ZEP_ERR_SEARCH_LEVEL.
void SearchEar(ZEPShapeModelSearch& ear, QVPyramid& pyramid, const SideGuidePoints& guide,
               QVFloatVector& xs, QVFloatVector& ys);

// The ear search of automatic location: nine starts less three corners
// ((-40, -40), (-40, 40), (40, 40)) around the mean ear placed at the ear
// guide point; X, Y 0 .. 34 := the start with the least score (the first
// of equals). Raises ZEP_ERR_PROFILE_NOT_FOUND when that ear's score,
// together with the profile search score of step B, its rotation, scale or
// offset from the guide point is implausible (AutomaticEarRejected).
void SearchEarAuto(ZEPShapeModelSearch& ear, QVPyramid& pyramid, const SideGuidePoints& guide,
                   float profileScore, QVFloatVector& xs, QVFloatVector& ys);
// The test of the automatic ear: score p, rotation r, scale c, offset (dx,
// dy) of its first point from the guide point. Values that are not numbers
// are rejected.
bool AutomaticEarRejected(float p, float r, float c, float dx, float dy, float profileScore);

// The outline model (block 4, 62 points, loaded into `outline`) fitted to
// the profile points X, Y 35 .. 81 (model points 15 .. 61).
void FitOutlineModel(ZEPShapeModelSearch& outline, const QVFloatVector& xs,
                     const QVFloatVector& ys, QVFloatVector& outlineX, QVFloatVector& outlineY);

// The side model (block 3, loaded into `side`) fitted to the ear and
// profile (model points 52 .. 133) and the eye guide point (model point
// 28); slots 0 .. 181 := the fitted shape, then the found ear (and, unless
// the lower part overlaps the upper one, the found profile) over it and
// slot 2 := outline point 12. Slots 182 .. 201 stay.
void FitSideModel(ZEPShapeModelSearch& side, const QVFloatVector& xs, const QVFloatVector& ys,
                  const SideGuidePoints& guide, const QVFloatVector& outlineX,
                  const QVFloatVector& outlineY, bool lowerPartOverlap, QVFloatVector& slotX,
                  QVFloatVector& slotY);

// Photo pixels: compares the shape with the example shapes of the example
// file (scaled by 0.5) and, when even the best one is farther than 1000,
// rebuilds the slots from the second example set. An example file whose
// examples are not 134-point shapes, or that holds none, raises
// ZEP_ERR_MODEL_VERSION; a degenerate rebuild ZEP_ERR_DEGENERATE.
void CheckAgainstExamples(QVFloatVector& slotX, QVFloatVector& slotY, const char* examplesPath);

// The number of SearchStep calls a search of startLevel and iterations per
// level may take before it is declared stuck.
int32_t SearchStepBound(int32_t startLevel, int32_t iterationsPerLevel);
