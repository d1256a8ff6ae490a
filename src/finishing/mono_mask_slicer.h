// QVMonoMaskSlicer: finishes a job without profile photos as a mask of the
// face, cutting the head meshes behind the ears and cleaning the node pool.
#pragma once

#include "foundation/small_block_pool.h"

class QVSG_SCENEGRAPH;

class QVMonoMaskSlicer : public PoolObject {
 public:
  QVMonoMaskSlicer() = default;
  virtual ~QVMonoMaskSlicer() = default;
  QVMonoMaskSlicer(const QVMonoMaskSlicer&) = delete;
  QVMonoMaskSlicer& operator=(const QVMonoMaskSlicer&) = delete;

  void Slice(QVSG_SCENEGRAPH& sceneGraph);

  float cutZ = 0.0f;  // world z of the cut plane, set by Slice
};
