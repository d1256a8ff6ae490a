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
//
// Every search of a profile runs in the normalised side frame and collects
// its points in the side slot array (202 slots, side_slots.h).
#pragma once

#include <cstdint>

#include "location/image_analysis.h"
#include "shapemodel/shape_model_part.h"

class JobResources;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVFloatVector;
class QVSG_FPCOORDS;
class ZEPColourModelFitter;
class ZEPErrorLog;

class ZEPImageAnalysisSide : public ZEPImageAnalysis {
 public:
  ZEPImageAnalysisSide() = default;
  ~ZEPImageAnalysisSide() override = default;

  // Kept for hosts of the analyser objects; neither does anything.
  void Initialise(int32_t value) override;
  int DoAnalysis(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo, QV_AlphaBitmap& mask,
                 QV_Bitmap* otherPhoto, QV_AlphaBitmap* otherMask, ZEPErrorLog* log,
                 QVSG_FPCOORDS& pointSet, uint8_t viewKind, float* colourRecord,
                 QV_Bitmap& secondBitmap) override;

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

  // Side model point m (134 points) into its slot and back (side_slot_maps.cpp).
  // Slots outside the map are left alone. Vectors shorter than the points
  // touched raise ZEP_ERR_SIZE_MISMATCH.
  static void EngineToSideSlots(const QVFloatVector& modelX, const QVFloatVector& modelY,
                                QVFloatVector& slotX, QVFloatVector& slotY);
  static void SideSlotsToEngine(const QVFloatVector& slotX, const QVFloatVector& slotY,
                                QVFloatVector& modelX, QVFloatVector& modelY);

  // Moves the fitter's cluster-use flags between the profile searches
  // (side_cluster_flags.cpp): stage 1 before the upper profile, 2 after it,
  // 3 after the lower profile (which writes the prior-map search's feature
  // type into priorMapType). Another stage raises ZEP_ERR_INVALID_STATE.
  static void RecordClusterFlags(ZEPColourModelFitter& fitter, int32_t stage,
                                 int32_t featureType, int32_t& priorMapType);

  // Kept for hosts that read the analyser's records; the models live in the
  // engines and fitters of each step.
  ShapeModelPart modelRecords[7];
  // Set by the lower-profile search when its point 10 lies too far from the
  // saved upper-part point; read by the side model fit.
  bool lowerPartOverlap = false;
  // Point 56 of the profile after the upper-profile search (normalised frame).
  float savedUpperX = 0.0f;
  float savedUpperY = 0.0f;
};
