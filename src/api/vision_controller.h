// ZEPVisionController: decides which photo analyses run on which photo and
// in which mode, then runs the skin-colour measurement, the reconstruction
// and the derivation of the texture points, and projects the template and
// reconstructed points into every photo.
//
// The mode comes from the job resources: with guide points given the host's
// points drive every analysis; otherwise the analyses first locate the
// guide points themselves. Each analyser is made for one stage and deleted
// right after it. The stages are called through PipelineStages().
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class JobResources;
class QVSG_FPCOORDS;
class ZEPErrorLog;
class ZEPImageAnalysisFront;
class ZEPImageAnalysisSide;
class ZEPPhotoSet;

// What the automatic steps share.
struct AnalysisContext {
  ZEPPhotoSet* photoSet = nullptr;
  JobResources* resources = nullptr;
  ZEPImageAnalysisFront* frontAnalyser = nullptr;
  ZEPImageAnalysisSide* sideAnalyser = nullptr;
  ZEPErrorLog* log = nullptr;
  uint8_t failed = 0;
};

class ZEPVisionController : public PoolObject {
 public:
  ZEPVisionController() = default;
  virtual ~ZEPVisionController() = default;
  ZEPVisionController(const ZEPVisionController&) = delete;
  ZEPVisionController& operator=(const ZEPVisionController&) = delete;

  // The first vision stage. Guide points given: only the orientation check
  // of the profiles (ZEP_ERR_SIDE_LAYOUT, 35, when one faces the wrong
  // way). Automatic: steps A and C on the front, then step B on the right
  // profile after waiting for its photo. Returns 0, or 3 (front), 4
  // (profile) or 17 when a stage left an internal code set.
  int LocateGuidePoints(JobResources& resources, ZEPPhotoSet& photoSet, ZEPErrorLog* log);

  // The second vision stage: the analyses that remain for every photo, the
  // unit copies and curves of the analysed points, and the mirrored
  // profile when only one exists. Returns 0, 3, 4 or 17 as above.
  int AnalysePhotos(JobResources& resources, ZEPPhotoSet& photoSet, ZEPErrorLog* log);

  // Skin colours, reconstruction, texture points and projections.
  // templatePoints: the head template's "MOFP" set; reconstructedPoints
  // receives the 3D points. Returns 0, or 17 when an internal code is set.
  int Reconstruct(QVSG_FPCOORDS& templatePoints, QVSG_FPCOORDS& reconstructedPoints,
                  JobResources& resources, ZEPPhotoSet& photoSet, ZEPErrorLog* log);

  void RunFrontAuto(AnalysisContext& context);
  void RunSideAuto(AnalysisContext& context);

  // When only one of the profiles [1] and [2] exists, the other becomes its
  // mirror image.
  void AddMirroredSide(ZEPPhotoSet& photoSet, ZEPErrorLog* log);
};
