// QV_GBUFFER2: the texture g-buffer that the triangle rasteriser writes
// into. Per texel it keeps what the best rasterised sample saw in the
// photos; Finish turns that into the destination texture. The buffer
// borrows the photo set, the head region map, the destination texture
// (same size as the buffer) and an optional template texture (the source).
#pragma once

#include <cstdint>

#include "finishing/raster_target.h"
#include "foundation/small_block_pool.h"

class QV_Bitmap;
class ZEPHeadRegionMap;
class ZEPPhotoSet;

class QV_GBUFFER2 : public ZEPRasterTarget, public PoolObject {
 public:
  QV_GBUFFER2() = default;
  ~QV_GBUFFER2() override = default;
  QV_GBUFFER2(const QV_GBUFFER2&) = delete;
  QV_GBUFFER2& operator=(const QV_GBUFFER2&) = delete;

  // Sets the size and allocates and clears the per-texel records.
  virtual void Resize(uint32_t width, uint32_t height) = 0;
  // Writes the per-texel results into the destination.
  virtual void Finish() = 0;

  // Stores the borrowed pointers (source may be null).
  void Init(ZEPPhotoSet* photoSet, ZEPHeadRegionMap* regionMap, QV_Bitmap* destination,
            QV_Bitmap* source) {
    photoSet_ = photoSet;
    regionMap_ = regionMap;
    destination_ = destination;
    source_ = source;
  }

  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }

  // The score of a sample at world position (x, z): its squared distance
  // from the head's vertical axis; the outermost surface wins.
  static float Score(float x, float z) { return x * x + z * z; }

 protected:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  ZEPPhotoSet* photoSet_ = nullptr;
  ZEPHeadRegionMap* regionMap_ = nullptr;
  QV_Bitmap* destination_ = nullptr;
  QV_Bitmap* source_ = nullptr;
};
