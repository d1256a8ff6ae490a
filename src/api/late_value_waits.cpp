#include "api/late_value_waits.h"

#include <chrono>
#include <thread>

#include "api/job_photo.h"
#include "api/live_records.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/kob.h"

namespace {

// Reads the live records until `pending` says the value is there. The
// progress code goes out once, before the first sleep. False when the wait
// ended because an internal error code was set.
template <typename Pending>
bool PollLiveRecords(InputPhotos* photos, UserPrefs* prefs, int progressCode, Pending pending) {
  // With an error set the live read copies nothing: there is nothing to wait for.
  if (InternalErrorCode != 0) return false;
  ReadLiveRecords(photos, prefs);
  if (!pending()) return true;
  TickProgress(progressCode);
  for (;;) {
    if (InternalErrorCode != 0) return false;
    SleepOneMillisecond();
    ReadLiveRecords(photos, prefs);
    if (InternalErrorCode != 0) return false;
    if (!pending()) return true;
  }
}

}  // namespace

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void WaitForLiveSidePhoto(QV_Bitmap& sideBitmap) {
  if (sideBitmap.width != 0) return;
  InputPhotos photos{};
  const bool arrived = PollLiveRecords(&photos, nullptr, 40, [&photos] {
    return photos.sideKind == ZEP_PHOTO_LATER;
  });
  if (!arrived) return;
  DecodeJobPhoto(&sideBitmap, false, &photos);
}

void WaitForLivePersonData(KOB& record) {
  if (!record.IsPersonDataMissing()) return;
  UserPrefs prefs{};
  const bool known = PollLiveRecords(nullptr, &prefs, 60, [&prefs] {
    return prefs.ageCode == ZEP_AGE_LATER || prefs.sexCode == ZEP_SEX_LATER;
  });
  if (known) record.ApplyUserPrefs(prefs, true);
}

void WaitForLiveAccessories(KOB& record) {
  if (!record.AreAccessoriesPending()) return;
  UserPrefs prefs{};
  const bool known = PollLiveRecords(nullptr, &prefs, 80, [&prefs] {
    return prefs.hairCode == ZEP_HAIR_LATER || prefs.specsCode == ZEP_SPECS_LATER;
  });
  if (known) record.ApplyUserPrefs(prefs, true);
}
