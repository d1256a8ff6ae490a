// QV3D_HeadRecSoS: the scaled-orthographic head reconstruction, made on the
// vision controller's stack for one call of Reconstruct.
#pragma once

#include "reconstruction/head_rec.h"

class QV3D_HeadRecSoS : public QV3D_HeadRec {
 public:
  QV3D_HeadRecSoS() = default;
  ~QV3D_HeadRecSoS() override = default;

  // Fits a camera to each view of the photo set and reconstructs the 3D
  // feature points of the head from the template points (the head
  // template's "MOFP" set): the cameras and the fitted 2D points go into
  // the photo records, the 3D points into outputLeaf. Raises 44 on
  // inconsistent point data.
  void Reconstruct(QVSG_FPCOORDS& templateLeaf, ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                   QVSG_FPCOORDS& outputLeaf, bool headVariant) override;
};
