// QV3D_HeadRecSoS: the scaled-orthographic head reconstruction, made on the
// vision controller's stack for one call of Reconstruct.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_FPCOORDS;
class ZEPErrorLog;
class ZEPPhotoSet;

class QV3D_HeadRecSoS : public PoolObject {
 public:
  QV3D_HeadRecSoS() = default;
  virtual ~QV3D_HeadRecSoS() = default;
  QV3D_HeadRecSoS(const QV3D_HeadRecSoS&) = delete;
  QV3D_HeadRecSoS& operator=(const QV3D_HeadRecSoS&) = delete;

  // Fits a camera to each view of the photo set and reconstructs the 3D
  // feature points of the head from the template points (the head
  // template's "MOFP" set): the cameras and the fitted 2D points go into
  // the photo records, the 3D points into outputPoints. Raises 44 on
  // inconsistent point data.
  void Reconstruct(QVSG_FPCOORDS& templatePoints, ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                   QVSG_FPCOORDS& outputPoints, bool headVariant);
};
