// ZEPImageAnalysisSide: the profile photo analyser. The vision controller
// makes one for each analysis call and deletes it afterwards.
//
// The analyses take the same argument list: the profile's "FUND" guide set,
// the front photo and its mask, the profile's photo and mask, the job's log,
// the profile's analysis set in pixels, its view kind, its 15 colour values,
// its hair sample image, the job resources and the front photo's analysis
// set in pixels; the two automatic steps add the profile's search score.
// Each returns a value that means nothing to the caller, which tests the
// internal error code; failures set it and throw (35, 38 or 41).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class JobResources;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPErrorLog;

class ZEPImageAnalysisSide : public PoolObject {
 public:
  ZEPImageAnalysisSide() = default;
  virtual ~ZEPImageAnalysisSide() = default;
  ZEPImageAnalysisSide(const ZEPImageAnalysisSide&) = delete;
  ZEPImageAnalysisSide& operator=(const ZEPImageAnalysisSide&) = delete;

  // The full analysis of a profile around its seven guide points.
  int DoAnalysisReadAsNeed(QVSG_FPCOORDS& sideSet, QV_Bitmap& frontPhoto,
                           QV_AlphaBitmap& frontMask, QV_Bitmap& sidePhoto,
                           QV_AlphaBitmap& sideMask, ZEPErrorLog* log,
                           QVSG_FPCOORDS& analysedSideSet, uint8_t viewKind, float* colourRecord,
                           QV_Bitmap& hairPatch, JobResources& jobResources,
                           QVSG_FPCOORDS& frontAnalysedSet);

  // Automatic location, step B: finds the seven guide points of the right
  // profile and writes its search score.
  int AutomaticMarkedPoints_Template(QVSG_FPCOORDS& sideSet, QV_Bitmap& frontPhoto,
                                     QV_AlphaBitmap& frontMask, QV_Bitmap& sidePhoto,
                                     QV_AlphaBitmap& sideMask, ZEPErrorLog* log,
                                     QVSG_FPCOORDS& analysedSideSet, uint8_t viewKind,
                                     float* colourRecord, QV_Bitmap& hairPatch,
                                     JobResources& jobResources,
                                     QVSG_FPCOORDS& frontAnalysedSet,
                                     float& profileSearchScore);

  // Automatic location, step D: the full analysis from the points of step B.
  int DoAnalysisReadAsNeed_PostAuto(QVSG_FPCOORDS& sideSet, QV_Bitmap& frontPhoto,
                                    QV_AlphaBitmap& frontMask, QV_Bitmap& sidePhoto,
                                    QV_AlphaBitmap& sideMask, ZEPErrorLog* log,
                                    QVSG_FPCOORDS& analysedSideSet, uint8_t viewKind,
                                    float* colourRecord, QV_Bitmap& hairPatch,
                                    JobResources& jobResources, QVSG_FPCOORDS& frontAnalysedSet,
                                    float profileSearchScore);
};
