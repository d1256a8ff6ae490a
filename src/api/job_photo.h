// Taking a photo of the host's photos record into the job: the decoder's
// result decides whether the job can go on.
#pragma once

#include "api/host_records.h"
#include "foundation/bitmap.h"

// Decodes the front (front true) or side photo with DecodePhoto. A photo of
// kind 1 to 3 that does not decode fails the job: a JPEG front photo with
// ZEP_ERR_FRONT_JPEG (7), any other front photo with ZEP_ERR_FRONT_PHOTO
// (10), a side photo with ZEP_ERR_SIDE_PHOTO (8); the bitmap is then left empty. Other kinds (no photo, a
// photo that comes later) decode nothing and are no failure here. Returns
// true when a photo was decoded.
bool DecodeJobPhoto(QV_Bitmap* bitmap, bool front, const InputPhotos* photos);
