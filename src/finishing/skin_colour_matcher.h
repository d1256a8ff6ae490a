// ZEPSkinColourMatcher: evens out the skin colours of the front photo and
// the profiles before texturing. The vision controller makes one at the
// start of its reconstruction step and calls MeasurePhotos once.
#pragma once

#include "foundation/small_block_pool.h"

class ZEPErrorLog;
class ZEPPhotoSet;

class ZEPSkinColourMatcher : public PoolObject {
 public:
  ZEPSkinColourMatcher() = default;
  virtual ~ZEPSkinColourMatcher() = default;
  ZEPSkinColourMatcher(const ZEPSkinColourMatcher&) = delete;
  ZEPSkinColourMatcher& operator=(const ZEPSkinColourMatcher&) = delete;

  // Measures the skin colour of the front photo, keeps the reference colour
  // in the front photo record and shifts every profile toward it. Raises 30
  // on degenerate geometry.
  void MeasurePhotos(ZEPPhotoSet& photoSet, ZEPErrorLog* log);
};
