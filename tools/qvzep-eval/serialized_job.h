// A job as a host that leaves the guide points to the library hands it
// over: the serialized job record (preferences, the guide points where they
// are given, the automatic-location flag where they are not) followed by
// the photos as JPEG attachments, for QVZEP_with_kob. QVZEP itself refuses
// a job without guide points, since its capabilities word offers no
// automatic location.
#pragma once

#include <cstdint>
#include <vector>

#include "qvzep.h"

namespace qvzep_eval {

// photos holds JPEG photos (frontKind and, with a side photo, sideKind
// ZEP_PHOTO_JPEG); the photo bytes are copied into the result.
std::vector<uint8_t> SerializeJob(const InputPhotos& photos, const UserPrefs& prefs);

}  // namespace qvzep_eval
