// ZEPImageAnalysis: the common base of the two photo analysers. The
// pipeline calls the analysers' named analyses directly; the two generic
// operations here are kept for hosts of the analyser objects and do
// nothing in either analyser.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QV_AlphaBitmap;
class QV_Bitmap;
class QVSG_FPCOORDS;
class ZEPErrorLog;

class ZEPImageAnalysis : public PoolObject {
 public:
  ZEPImageAnalysis() = default;
  virtual ~ZEPImageAnalysis() = default;
  ZEPImageAnalysis(const ZEPImageAnalysis&) = delete;
  ZEPImageAnalysis& operator=(const ZEPImageAnalysis&) = delete;

  virtual void Initialise(int32_t value) = 0;
  virtual int DoAnalysis(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo, QV_AlphaBitmap& mask,
                         QV_Bitmap* otherPhoto, QV_AlphaBitmap* otherMask, ZEPErrorLog* log,
                         QVSG_FPCOORDS& pointSet, uint8_t viewKind, float* colourRecord,
                         QV_Bitmap& secondBitmap) = 0;
};
