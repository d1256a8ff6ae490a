// The waits for values that the host supplies late, through
// QVZEP_LiveUpdate from another thread: a side photo, the person data and
// the accessories. Each reports its progress code once, then polls the live
// copies every millisecond until the value is there or an internal error
// code is set; an interrupt ends a wait through the live read (code 49).
#pragma once

#include "foundation/bitmap.h"

class KOB;

// The automatic side step's wait for the right profile's photo. Returns at
// once when the bitmap already has a width. While the live side kind is 4:
// progress 40 once, then polling. Once the kind has changed the live side
// photo is decoded into the bitmap (kind 0 leaves it empty; a photo of kind
// 1 to 3 that does not decode raises ZEP_ERR_SIDE_PHOTO).
void WaitForLiveSidePhoto(QV_Bitmap& sideBitmap);

// Only when the record misses the person data: while the live gender or age
// code is 2, progress 60 once, then polling; when both are known they are
// applied to the record (KOB::ApplyUserPrefs, known values only).
void WaitForLivePersonData(KOB& record);

// Only when the record's hair or glasses code is 1: while the live hair or
// glasses code is 1, progress 80 once, then polling; when both are known
// they are applied to the record.
void WaitForLiveAccessories(KOB& record);

// The polling interval of the waits.
void SleepOneMillisecond();
