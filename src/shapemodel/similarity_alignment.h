// The weighted least-squares similarity that maps model points onto target
// points. One routine for every alignment of the engine and of the colour
// fitter.
#pragma once

#include "foundation/float_vector.h"
#include "shapemodel/shape_fit.h"

// Solves for (a, b, tx, ty) with X = a x - b y + tx, Y = b x + a y + ty in
// the weighted least-squares sense, overwrites the model points with their
// mapped positions and returns the pose: angle atan(b / a) (between -pi/2
// and pi/2), scale sign(a) hypot(a, b) (|b| and angle +-pi/2 when a is 0).
// A singular system (all weights 0, all weighted model points at one place)
// or a solution that is not finite raises ZEP_ERR_DEGENERATE. All vectors
// must hold the target's count.
SimilarityPose AlignSimilarity(const QVFloatVector& targetX, const QVFloatVector& targetY,
                               QVFloatVector& modelX, QVFloatVector& modelY,
                               const QVFloatVector& weights);

// Residual in the model frame: points (u, v), already moved back by the
// pose's translation, turned back by its angle and scale, minus the model
// shape: dX = c u - d v - modelX, dY = d u + c v - modelY with c =
// cos(-angle) / scale, d = sin(-angle) / scale.
void ResidualInModelFrame(const SimilarityPose& pose, const QVFloatVector& u,
                          const QVFloatVector& v, const QVFloatVector& modelX,
                          const QVFloatVector& modelY, QVFloatVector& dX, QVFloatVector& dY);

// Applies a pose's matrix and translation to points in place.
void ApplyPose(const SimilarityPose& pose, QVFloatVector& x, QVFloatVector& y);
