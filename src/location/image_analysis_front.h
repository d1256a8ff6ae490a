// ZEPImageAnalysisFront: the front photo analyser. The vision controller
// makes one per analysis stage and deletes it afterwards.
//
// Both analyses take the same argument list: the front photo's "FUND" guide
// set, the front photo and its mask, the right profile's photo and mask
// (null without a right profile), the job's log, the front photo's analysis
// set in pixels, its view kind, its 15 colour values, its hair sample image
// and the job resources. Failures set the internal error code and throw.
//
// The guided analysis is in front_analysis_guided.cpp, the automatic one in
// front_analysis_auto.cpp and its face searches in front_face_searches.cpp.
#pragma once

#include <cstdint>

#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "location/image_analysis.h"
#include "shapemodel/shape_model_part.h"

class JobResources;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPErrorLog;
class ZEPShapeModelSearch;
struct FaceModelData;

// Indices of the facial parts of the guided analysis (model parts 0 to 3).
enum FrontPart : int32_t { kRightEyePart = 0, kLeftEyePart = 1, kMouthPart = 2, kNosePart = 3 };
constexpr int32_t kFrontParts = 4;

class ZEPImageAnalysisFront : public ZEPImageAnalysis {
 public:
  ZEPImageAnalysisFront() = default;
  ~ZEPImageAnalysisFront() override = default;

  void Initialise(int32_t) override {}
  int DoAnalysis(QVSG_FPCOORDS&, QV_Bitmap&, QV_AlphaBitmap&, QV_Bitmap*, QV_AlphaBitmap*,
                 ZEPErrorLog*, QVSG_FPCOORDS&, uint8_t, float*, QV_Bitmap&) override {
    return 0;
  }

  // Locates the face and writes the nine front guide points into guideSet;
  // the photo may be replaced by a padded or enlarged copy. Raises 40 when
  // no acceptable face is found.
  void DoAnalysisAuto(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo, QV_AlphaBitmap& mask,
                      QV_Bitmap* sidePhoto, QV_AlphaBitmap* sideMask, ZEPErrorLog* log,
                      QVSG_FPCOORDS& pointSet, uint8_t viewKind, float* colourRecord,
                      QV_Bitmap& secondBitmap, JobResources& resources);

  // Fits the facial parts around the guide points and writes the named
  // front points into pointSet, the skin mask into mask and the eye colour
  // into colourRecord. Raises 34 or 37.
  void DoAnalysisMetaData(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo, QV_AlphaBitmap& mask,
                          QV_Bitmap* sidePhoto, QV_AlphaBitmap* sideMask, ZEPErrorLog* log,
                          QVSG_FPCOORDS& pointSet, uint8_t viewKind, float* colourRecord,
                          QV_Bitmap& secondBitmap, JobResources& resources);

  // Face data for the automatic analysis's face location and refinement in
  // place of the main model file's (evaluations and tests); null in jobs.
  const FaceModelData* faceData = nullptr;

  // Set to 1 when the guided analysis rejects that part's search result;
  // never reset.
  int32_t fallbackFlags[kFrontParts] = {0, 0, 0, 0};

  // Model-part records and matrices kept for the analyser's hosts; the
  // analyses keep their models in the engines they make.
  ShapeModelPart partRecordsA[20];
  ShapeModelPart partRecordsB[20];
  QV_MATRIX matrices[5];
};

// The ten-point guide shape's layout test in the patch frame (points: eye
// centre, "FB  ", "FR3 ", "FL3 ", "JW22", "JW23", "FT  ", "EYR3", "EYL3",
// "S12 "): every required order holds with a margin of one pixel.
bool CheckPointLayout(const QVFloatVector& x, const QVFloatVector& y);
