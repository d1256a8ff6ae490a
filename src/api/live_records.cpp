/*
 * Keeps one copy of the host's two records behind a mutex, so that a waiting job and the host's
 * updating thread can exchange values. A job start fills the copies, either from the records or
 * with marks for values still to come. Updates then replace marks with values, and reads hand out
 * whole copies and turn an interrupt into an exception.
 */
#include "api/live_records.h"

#include <cstring>
#include <mutex>

#include "foundation/error_model.h"
#include "foundation/job_state.h"

std::atomic<uint8_t> LiveUpdateBusy{0};

namespace {

// The live copies and the lock that keeps each exchange whole.
std::mutex LiveRecordsLock;
InputPhotos LivePhotos;
UserPrefs LiveUserPrefs;

// Marks the exchange as running for as long as it holds the lock.
class LiveExchange {
 public:
  // The lock is taken before the marker is set, and the destructor's body clears the marker before
  // lock_ is released, so one exchange cannot clear another's marker.
  LiveExchange() : lock_(LiveRecordsLock) { LiveUpdateBusy.store(1, std::memory_order_relaxed); }
  ~LiveExchange() { LiveUpdateBusy.store(0, std::memory_order_relaxed); }
  LiveExchange(const LiveExchange&) = delete;
  LiveExchange& operator=(const LiveExchange&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

}  // namespace

void SetLiveRecords(const InputPhotos& photos, const UserPrefs& prefs) {
  LiveExchange exchange;
  std::memcpy(&LivePhotos, &photos, sizeof(InputPhotos));
  std::memcpy(&LiveUserPrefs, &prefs, sizeof(UserPrefs));
}

void MarkLiveRecordsUnknown() {
  LiveExchange exchange;
  std::memset(&LivePhotos, 0, sizeof(InputPhotos));
  std::memset(&LiveUserPrefs, 0, sizeof(UserPrefs));
  // The marks must follow the zeroing: a side kind of 0 would end the wait for the photo at once.
  LivePhotos.sideKind = ZEP_PHOTO_LATER;
  LiveUserPrefs.sexCode = ZEP_SEX_LATER;
  LiveUserPrefs.ageCode = ZEP_AGE_LATER;
  LiveUserPrefs.hairCode = ZEP_HAIR_LATER;
  LiveUserPrefs.specsCode = ZEP_SPECS_LATER;
}

bool ReadLiveRecords(InputPhotos* photosOut, UserPrefs* prefsOut) {
  // True here does not mean that the outputs were filled; the caller has to look at
  // InternalErrorCode itself, as the waits do.
  if (InternalErrorCode != 0) return true;
  {
    LiveExchange exchange;
    if (photosOut != nullptr) std::memcpy(photosOut, &LivePhotos, sizeof(InputPhotos));
    if (prefsOut != nullptr) std::memcpy(prefsOut, &LiveUserPrefs, sizeof(UserPrefs));
  }
  if (InterruptFlag.load(std::memory_order_acquire) != 0) {
    ThrowCoreException(ZEP_ERR_INTERRUPTED, ErrorText::Empty);
  }
  return true;
}

int ApplyLiveUpdate(const InputPhotos* photos, const UserPrefs* prefs) {
  // Copied before taking the lock: the host's records are read once.
  UserPrefs newPrefs;
  InputPhotos newPhotos;
  // A null record leaves its local copy uninitialised, so later reads of it stay behind the same
  // null test.
  if (prefs != nullptr) std::memcpy(&newPrefs, prefs, sizeof(UserPrefs));
  if (photos != nullptr) std::memcpy(&newPhotos, photos, sizeof(InputPhotos));

  LiveExchange exchange;
  if (prefs != nullptr) {
    // A late mark is skipped, so an update cannot make a known value unknown again: ageCode 30
    // with sexCode 2 changes the age alone.
    if (newPrefs.ageCode != ZEP_AGE_LATER) LiveUserPrefs.ageCode = newPrefs.ageCode;
    if (newPrefs.sexCode != ZEP_SEX_LATER) LiveUserPrefs.sexCode = newPrefs.sexCode;
    if (newPrefs.hairCode != ZEP_HAIR_LATER) {
      LiveUserPrefs.hairCode = newPrefs.hairCode;
      LiveUserPrefs.hairColourChoice = newPrefs.hairColourChoice;
      LiveUserPrefs.hairRed = newPrefs.hairRed;
      LiveUserPrefs.hairGreen = newPrefs.hairGreen;
      LiveUserPrefs.hairBlue = newPrefs.hairBlue;
    }
    if (newPrefs.specsCode != ZEP_SPECS_LATER) {
      LiveUserPrefs.specsCode = newPrefs.specsCode;
      LiveUserPrefs.specsColourChoice = newPrefs.specsColourChoice;
    }
  }
  if (photos != nullptr && newPhotos.sideKind != ZEP_PHOTO_LATER) {
    LivePhotos.sideKind = newPhotos.sideKind;
    LivePhotos.sideData = newPhotos.sideData;
    LivePhotos.sideSize = newPhotos.sideSize;
    LivePhotos.sideWidth = newPhotos.sideWidth;
    LivePhotos.sideHeight = newPhotos.sideHeight;
  }
  return 0;
}
