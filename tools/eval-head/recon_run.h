// One ground-truth reconstruction run, measured: the invariants checked
// between the steps and the errors of the result.
#pragma once

#include "head_metrics.h"
#include "recon_truth.h"

namespace recon_eval {

struct CaseResult {
  bool failed = false;  // the reconstruction raised
  int errorCode = 0;
  // Invariants, in pixels: the largest distance of a triangulated point's
  // front projection from its front view point (after the triangulation),
  // and of the profile views' "S9" from the projection of the
  // reconstructed "S9" (before the final morph).
  double frontReprojection = 0;
  double s9Offset = 0;
  int triangulated = 0;
  int reconstructed = 0;
  // RMS errors in units of the person's "FT"-"FB" height.
  double groupRms[kGroupCount] = {};
  int groupCount[kGroupCount] = {};
  double triangulatedRms = 0;  // aligned on the triangulated points alone
  double allRms = 0;           // every reconstructed point
  double planeRms = 0;         // x/y only (front-only jobs)
  // The share by which the reconstruction is wider than the truth (-0.1:
  // 10 % narrower): after the similarity, the least-squares slope of the
  // x offsets against the truth's x about its mean.
  double widthStretch = 0;
  CameraError front;
  CameraError right;
};

CaseResult RunCase(const TruthCase& c);

}  // namespace recon_eval
