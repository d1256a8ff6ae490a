// The two full analyses of a profile: guided, and step D of automatic
// location.
#include "location/image_analysis_side.h"
#include "location/side_full_analysis.h"

// The guided variant: the caller must have filled sideSet beforehand. It differs from the step D
// variant only in the last two values handed on.
int ZEPImageAnalysisSide::DoAnalysisReadAsNeed(QVSG_FPCOORDS& sideSet, QV_Bitmap& frontPhoto,
                                               QV_AlphaBitmap& frontMask, QV_Bitmap& sidePhoto,
                                               QV_AlphaBitmap& sideMask, ZEPErrorLog*,
                                               QVSG_FPCOORDS& analysedSideSet, uint8_t viewKind,
                                               float* colourRecord, QV_Bitmap& hairPatch,
                                               JobResources& jobResources,
                                               QVSG_FPCOORDS& frontAnalysedSet) {
  // The fields are filled by position, so this list must follow the declaration order of
  // SideAnalysisInputs. It stores addresses and copies no image or point set: the caller's objects
  // have to stay alive until the run returns. The closing false and 0.0f stand for a run without a
  // search score.
  const SideAnalysisInputs in{&sideSet,         &frontPhoto,   &frontMask, &sidePhoto,
                              &sideMask,        &analysedSideSet, viewKind, colourRecord,
                              &hairPatch,       &jobResources, &frontAnalysedSet,
                              false,            0.0f};
  RunFullSideAnalysis(*this, in);
  // Reached only when the run returns normally; a thrown failure passes straight through to the
  // caller.
  return 0;
}

int ZEPImageAnalysisSide::DoAnalysisReadAsNeed_PostAuto(
    QVSG_FPCOORDS& sideSet, QV_Bitmap& frontPhoto, QV_AlphaBitmap& frontMask,
    QV_Bitmap& sidePhoto, QV_AlphaBitmap& sideMask, ZEPErrorLog*, QVSG_FPCOORDS& analysedSideSet,
    uint8_t viewKind, float* colourRecord, QV_Bitmap& hairPatch, JobResources& jobResources,
    QVSG_FPCOORDS& frontAnalysedSet, float profileSearchScore) {
  // Same order as in DoAnalysisReadAsNeed, but ending in true and the score that
  // AutomaticMarkedPoints_Template wrote for this profile.
  const SideAnalysisInputs in{&sideSet,         &frontPhoto,   &frontMask, &sidePhoto,
                              &sideMask,        &analysedSideSet, viewKind, colourRecord,
                              &hairPatch,       &jobResources, &frontAnalysedSet,
                              true,             profileSearchScore};
  RunFullSideAnalysis(*this, in);
  return 0;
}
