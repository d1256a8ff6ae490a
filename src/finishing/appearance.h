// ZEPAppearance: builds the textures and materials of the morphed head from
// the photos. The controller makes one after the modeller, calls Run once
// and keeps it for the creation record step.
#pragma once

#include "foundation/small_block_pool.h"

class JobResources;
class QV_Bitmap;
class QVSG_SCENEGRAPH;
class ZEPErrorLog;
class ZEPPhotoSet;

class ZEPAppearance : public PoolObject {
 public:
  ZEPAppearance() = default;
  virtual ~ZEPAppearance() = default;
  ZEPAppearance(const ZEPAppearance&) = delete;
  ZEPAppearance& operator=(const ZEPAppearance&) = delete;

  // skinSource: the template skin texture; hairSource: not used;
  // mouthImage: the teeth texture. Raises 48 when blending lacks its input.
  void Run(QVSG_SCENEGRAPH& sceneGraph, QV_Bitmap& skinSource, QV_Bitmap& hairSource,
           QV_Bitmap& mouthImage, JobResources& resources, ZEPPhotoSet& photoSet,
           ZEPErrorLog* log);
};
