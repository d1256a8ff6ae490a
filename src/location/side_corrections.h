// Geometric corrections of the side slot array after the side model fit.
// S[k] is slot k (x in xs, y in ys; 202 values each, else
// ZEP_ERR_SIZE_MISMATCH); the guide points are those of the normalised
// guide array. All run in the normalised side frame except
// EnforceCrownDistance, which runs in photo pixels.
//
// The steps that use the side shape model take an engine holding block 3
// of the side model file (134 points, loaded by the caller).
#pragma once

#include <cstdint>

#include "location/side_guide_points.h"

class QVFloatVector;
class QVSG_FPCOORDS;
class ZEPShapeModelSearch;

// When S[0] lies below "FT  ", moves it up along the profile direction
// S[171] -> S[139] by the front view's proportion of the head above "S9  "
// (front "FT  ", "S9  ", "FB  " of frontSet, photo pixels), at most 0.7333
// of the height difference, and drags S[12] .. S[15] and S[135] .. S[137]
// with a radial warp. Skipped when a front point is not set, "FB  "
// coincides with "S9  " or S[139] with S[171].
void ExtendHeadTop(QVFloatVector& xs, QVFloatVector& ys, const SideGuidePoints& guide,
                   const QVSG_FPCOORDS& frontSet);

// Keeps S[15] (and S[14] with it) behind the line through S[135] and
// S[139]; nothing when that line is level (its x at the height of S[15] is
// undefined).
void ClampForeheadSlots(QVFloatVector& xs, QVFloatVector& ys);

// Photo pixels: when |S[10] - S[181]| is less than 0.4 |S[12] - S[149]|,
// S[10] moves away from S[181] to that distance and S[11], S[12] follow by
// a radial warp. Skipped when either distance is 0.
void EnforceCrownDistance(QVFloatVector& xs, QVFloatVector& ys);

// S[16] and S[83] from the side model's mean shape aligned onto S[137] ..
// S[140].
void PredictUpperProfileSlots(ZEPShapeModelSearch& sideModel, QVFloatVector& xs,
                              QVFloatVector& ys);

// When "FT  " lies above S[0] or "S3  " behind S[12], refits the crown
// S[0], S[10] .. S[15] from the guide points and moves the two guide points
// onto the refitted crown line (guide is updated). In every case S[10] and
// S[11] are kept from lying behind their nearest prior-map slot (182 ..
// 191). The second engine is a further block-3 engine for the alignments.
void CorrectCrown(ZEPShapeModelSearch& fitModel, ZEPShapeModelSearch& alignModel,
                  QVFloatVector& xs, QVFloatVector& ys, SideGuidePoints& guide);

// S[14] and S[15] halfway toward the mean shape aligned onto S[0] and S[135].
void PredictForeheadSlots(ZEPShapeModelSearch& sideModel, QVFloatVector& xs, QVFloatVector& ys);

// True when the eye guide point lies more than 31 from every profile slot
// (135 .. 181); the x of S[39], S[49], S[50], S[70], S[71] and S[87] are then
// taken from the mean shape aligned onto the profile slots, their y stay.
bool CorrectEyeRegion(ZEPShapeModelSearch& sideModel, QVFloatVector& xs, QVFloatVector& ys,
                      const SideGuidePoints& guide);
