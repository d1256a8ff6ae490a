// ZEPController: runs the pipeline of one job in its fixed order and writes
// the finished head into the host's buffer. It owns the job's photo set and
// the scene graph that becomes the output head, makes the job resources,
// waits for values that the host supplies late, and turns a failure noticed
// between stages into a return value. The job runner makes one per job and
// calls Run once.
#pragma once

#include "foundation/bitmap.h"
#include "foundation/small_block_pool.h"
#include "job/photo_info.h"
#include "scenegraph/scene_graph.h"

class JobResources;
class KOB;
class QVSG_FPCOORDS;
class ZEPAppearance;
class ZEPErrorLog;
class ZEPIdentifierMaps;
struct JobIdentifier;

class ZEPController : public PoolObject {
 public:
  ZEPController() = default;
  // Destroys the photo records, then the bitmaps, then the scene graph.
  virtual ~ZEPController() = default;
  ZEPController(const ZEPController&) = delete;
  ZEPController& operator=(const ZEPController&) = delete;

  // The whole pipeline. Returns 0 when the head was written into *outBuf
  // (*outLen bytes); otherwise 19 after a wait for a late value ended
  // without it, the vision controller's result (3, 4 or 17), or 17 after a
  // later stage left an internal code set. Failures inside the stages raise
  // a CoreException, which passes through.
  int Run(void** outBuf, int* outLen, ZEPErrorLog* log, ZEPIdentifierMaps& maps, KOB& record,
          const JobIdentifier& identifier, int flag);

  // For a record whose gender is 1: the first child groups named "eblw",
  // "etlw", "ebrw" and "etrw" of the group "grt " are removed.
  static void RemoveEyelashes(QVSG_SCENEGRAPH& sceneGraph, bool remove);

  // The creation record (with header time stamp and thumbnail), then the
  // landmarks, with a checkpoint before, between and after.
  void AddLandmarksAndCreation(QVSG_SCENEGRAPH& graph, KOB& record, JobResources& resources,
                               ZEPAppearance& appearance, ZEPPhotoSet& photos,
                               const JobIdentifier& identifier, int flag, ZEPErrorLog* log);

  // The skin colours, the reconstruction and the texture points.
  int RunVisionAndReconstruction(QVSG_FPCOORDS& templatePoints,
                                 QVSG_FPCOORDS& reconstructedPoints, JobResources& resources,
                                 ZEPPhotoSet& photos, ZEPErrorLog* log);

  // Declaration order is construction order; destruction runs backwards.
  QVSG_SCENEGRAPH sceneGraph;
  QV_Bitmap skinSource;
  QV_Bitmap hairSource;
  QV_Bitmap mouthImage;
  ZEPPhotoSet photoSet;
};
