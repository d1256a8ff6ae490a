// The exported functions that set up the library and talk to a running job.
// QVZEP and QVZEP_with_kob, which run jobs, are in job_entry.cpp.
#include <cstring>

#include "api/host_records.h"
#include "api/library_readiness.h"
#include "api/live_records.h"
#include "foundation/active_package.h"
#include "foundation/job_state.h"
#include "foundation/small_block_pool.h"
#include "qvzep.h"

extern "C" {

int* QVZEP_GetCaps(int* caps) {
  *caps = ZEP_CAPS;
  return caps;
}

UserPrefs* QVZEP_InitUserPrefs(UserPrefs* prefs) {
  // Clears everything before the last field, including the unused byte; the last field gets its
  // value below.
  std::memset(prefs, 0, offsetof(UserPrefs, specsColourChoice));
  // None of these defaults is a "not yet known" code, so an untouched record makes no job wait.
  prefs->sexCode = 1;
  prefs->ageCode = 1;
  prefs->hairCode = 100;
  prefs->hairColourChoice = -1;
  prefs->hairRed = 0;
  prefs->hairGreen = 0;
  prefs->hairBlue = 0;
  prefs->specsCode = 9100;
  prefs->specsColourChoice = -1;
  return prefs;
}

InputPhotos* QVZEP_InitPhotos(InputPhotos* photos) {
  std::memset(photos, 0, sizeof(InputPhotos));
  return photos;
}

int QVZEP_Init(InputPhotos* photos, UserPrefs* prefs, QVZEP_MallocFn mallocFn,
               QVZEP_FreeFn freeFn, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
               QVZEP_ProgressFn progressFn, int32_t option) {
  if (!LibraryStaticsAlive()) return ZEP_RESULT_FAILED;
  // The claim is taken before any record or hook is touched, so a refused call changes nothing. It
  // lasts until the function returns.
  const LibraryClaim claim;
  if (!claim.Held()) return ZEP_RESULT_BUSY;
  if (prefs != nullptr) QVZEP_InitUserPrefs(prefs);
  if (photos != nullptr) QVZEP_InitPhotos(photos);
  SetInitOption(option);
  SetAllocatorHooks(mallocFn, freeFn);
  // Release order makes what the host wrote before this call visible to a thread that loads the
  // callback with acquire order.
  if (progressFn != nullptr) ProgressCallback.store(progressFn, std::memory_order_release);
  return ZEP_RESULT_OK;
}

void QVZEP_Interrupt(void) { RequestInterrupt(); }

void QVZEP_Free(void* buffer) {
  // Uses the hook in force now, so buffers should be released before QVZEP_Init installs a
  // different pair.
  if (buffer != nullptr) CurrentFreeHook()(buffer);
}

int QVZEP_Release(void) {
  // The claim only tests whether a job is running and is dropped again on return.
  const LibraryClaim claim;
  return claim.Held() ? ZEP_RESULT_OK : ZEP_RESULT_BUSY;
}

int QVZEP_InitExtra(void) { return 0; }

int QVZEP_LiveUpdate(const InputPhotos* photos, const UserPrefs* prefs) {
  return ApplyLiveUpdate(photos, prefs);
}

}  // extern "C"
