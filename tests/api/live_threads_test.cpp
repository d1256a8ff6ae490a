// A host thread feeds live values and then interrupts while the job thread
// polls them, as the job's waits do. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "api/live_records.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"

namespace {

std::atomic<int> g_progressCalls{0};
int CountProgress(int) { return ++g_progressCalls; }

// Every record the host writes keeps its fields consistent with each other:
// hair colour bytes and choice derive from the hair code, the side size
// from the side width. A torn read would break the relation.
UserPrefs PrefsForRound(int round) {
  UserPrefs p;
  QVZEP_InitUserPrefs(&p);
  p.sexCode = round % 2;
  p.ageCode = (round % 2) ? 0 : 1;
  p.hairCode = 2900 + round % 11;
  p.hairColourChoice = -2;
  p.hairRed = static_cast<uint8_t>(p.hairCode);
  p.hairGreen = static_cast<uint8_t>(p.hairCode >> 8);
  p.hairBlue = static_cast<uint8_t>(round);
  p.specsCode = 9201 + round % 12;
  p.specsColourChoice = p.specsCode % 3;
  return p;
}

bool PrefsConsistent(const UserPrefs& p) {
  if (p.hairCode == 1) return p.specsCode == 1;  // nothing supplied yet
  return p.hairRed == static_cast<uint8_t>(p.hairCode) &&
         p.hairGreen == static_cast<uint8_t>(p.hairCode >> 8) &&
         p.specsColourChoice == p.specsCode % 3 && p.ageCode == (p.sexCode ? 0 : 1);
}

TEST(LiveThreads, UpdatesAndInterruptWhileTheJobPolls) {
  ProgressCallback.store(&CountProgress);
  g_progressCalls = 0;
  MarkLiveRecordsUnknown();

  std::atomic<int> reads{0};
  std::thread host([&] {
    InputPhotos photos;
    QVZEP_InitPhotos(&photos);
    static const uint8_t pixels[3 * 64] = {};
    for (int round = 0; round < 2000; ++round) {
      const UserPrefs prefs = PrefsForRound(round);
      photos.sideKind = ZEP_PHOTO_RAW;
      photos.sideData = pixels;
      photos.sideWidth = 1 + round % 8;
      photos.sideHeight = 8;
      photos.sideSize = 3 * photos.sideWidth * photos.sideHeight;
      QVZEP_LiveUpdate(&photos, &prefs);
      if (round % 64 == 0) std::this_thread::yield();
    }
    // Let the job see the last values, then stop it.
    while (reads.load() < 50) std::this_thread::yield();
    QVZEP_Interrupt();
  });

  int thrown = -1;
  int torn = 0;
  try {
    for (;;) {
      InputPhotos photos;
      UserPrefs prefs;
      ReadLiveRecords(&photos, &prefs);
      if (!PrefsConsistent(prefs)) ++torn;
      if (photos.sideKind == ZEP_PHOTO_RAW &&
          photos.sideSize != 3 * photos.sideWidth * photos.sideHeight) {
        ++torn;
      }
      ++reads;
      TickProgress(1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  } catch (CoreException e) {
    thrown = e;
  }
  host.join();

  EXPECT_EQ(thrown, ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(g_progressCalls.load(), 0);

  // After the interrupt the live copies hold the host's last values.
  InternalErrorCode = 0;
  InterruptFlag.store(0);
  UserPrefs last;
  ReadLiveRecords(nullptr, &last);
  const UserPrefs expected = PrefsForRound(1999);
  EXPECT_EQ(std::memcmp(&last, &expected, sizeof last), 0);
  ProgressCallback.store(nullptr);
}

}  // namespace
