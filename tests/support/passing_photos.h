// The photo record of a job that passes every check before the pipeline.
#pragma once

#include <cstdint>
#include <vector>

#include "qvzep.h"

namespace qvzep_test {

// photos := a fresh record with a raw 2 x 2 front photo (raw: 12 bytes,
// R, G, B) and a JPEG side photo, each with one guide point. The record
// points into raw and sideJpeg, which must outlive it.
inline void FillPassingPhotos(InputPhotos& photos, const uint8_t* raw,
                              const std::vector<uint8_t>& sideJpeg) {
  QVZEP_InitPhotos(&photos);
  photos.frontData = raw;
  photos.frontKind = ZEP_PHOTO_RAW;
  photos.frontWidth = 2;
  photos.frontHeight = 2;
  photos.frontPoints[0] = {13301, 1, 1};
  photos.sideData = sideJpeg.data();
  photos.sideSize = static_cast<uint32_t>(sideJpeg.size());
  photos.sideKind = ZEP_PHOTO_JPEG;
  photos.sidePoints[0] = {18301, 2, 2};
}

}  // namespace qvzep_test
