// ZEPImageAnalysisFront: the front photo analyser. The vision controller
// makes one per analysis stage and deletes it afterwards.
//
// Both analyses take the same argument list: the front photo's "FUND" guide
// set, the front photo and its mask, the right profile's photo and mask
// (null without a right profile), the job's log, the front photo's analysis
// set in pixels, its view kind, its 15 colour values, its hair sample image
// and the job resources. Failures set the internal error code and throw.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class JobResources;
class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPErrorLog;

class ZEPImageAnalysisFront : public PoolObject {
 public:
  ZEPImageAnalysisFront() = default;
  virtual ~ZEPImageAnalysisFront() = default;
  ZEPImageAnalysisFront(const ZEPImageAnalysisFront&) = delete;
  ZEPImageAnalysisFront& operator=(const ZEPImageAnalysisFront&) = delete;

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
};
