// The full analysis of one profile (guided, or step D of automatic
// location): profile, prior-map part, colour masks, ear, model fits,
// corrections, hair sample and the named points.
#pragma once

#include <cstdint>

class JobResources;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPImageAnalysisSide;

struct SideAnalysisInputs {
  QVSG_FPCOORDS* sideSet;
  QV_Bitmap* frontPhoto;
  QV_AlphaBitmap* frontMask;
  QV_Bitmap* sidePhoto;
  QV_AlphaBitmap* sideMask;
  QVSG_FPCOORDS* analysedSideSet;
  uint8_t viewKind;
  float* colourRecord;
  QV_Bitmap* hairPatch;
  JobResources* resources;
  QVSG_FPCOORDS* frontAnalysedSet;
  bool automatic;            // step D: layout test, wider limits, automatic ear search
  float profileSearchScore;  // step B's score (step D only)
};

// Runs the analysis; failures raise their codes (35, 38, 41, 42, and those
// of the searches).
void RunFullSideAnalysis(ZEPImageAnalysisSide& analyser, const SideAnalysisInputs& in);
