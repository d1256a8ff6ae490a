// The waits for late values: progress reported once, a live update from a
// second thread lets the job go on, an interrupt ends the wait with 49, and
// a wait applies only what it waited for.
#include "api/late_value_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "api/live_records.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/jpeg_test_util.h"
#include "job/kob.h"
#include "qvzep.h"
#include "support/image_fixtures.h"
#include "support/kob_blob.h"

namespace {

using qvzep_test::CaughtCode;

std::mutex g_progressLock;
std::vector<int> g_progress;
// Atomic because the host thread polls it while the waiting thread raises it.
std::atomic<int> g_waitsStarted{0};

int RecordProgress(int code) {
  {
    std::lock_guard<std::mutex> lock(g_progressLock);
    g_progress.push_back(code);
  }
  // Code 1 is a checkpoint and not a wait; the waits report 40, 60 or 80. Counting comes after the
  // push, so once the host thread sees the count rise, the code is already recorded.
  if (code != 1) ++g_waitsStarted;
  return 0;
}

class LateValueWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_progress.clear();
    g_waitsStarted = 0;
    ProgressCallback.store(&RecordProgress);
    QVZEP_InitPhotos(&photos);
    QVZEP_InitUserPrefs(&prefs);
  }
  void TearDown() override { ProgressCallback.store(nullptr); }

  // Runs `wait` on this thread while a host thread, once the wait has
  // reported its progress code, calls `host`. Returns the code the wait
  // threw, or -1.
  int32_t WaitWithHost(const std::function<void()>& wait, const std::function<void()>& host) {
    // The host thread holds back until the wait has reported, so its call arrives during the wait
    // and not before it. Use this only with a wait that reports a code other than 1: otherwise the
    // loop does not end and the join below blocks.
    std::thread hostThread([&] {
      while (g_waitsStarted.load() == 0) std::this_thread::yield();
      host();
    });
    // Catching the exception here makes sure the join is reached; destroying a std::thread that is
    // still joinable would end the whole program.
    const int32_t code = CaughtCode(wait);
    hostThread.join();
    return code;
  }

  int CountOf(int code) {
    std::lock_guard<std::mutex> lock(g_progressLock);
    return static_cast<int>(std::count(g_progress.begin(), g_progress.end(), code));
  }

  InputPhotos photos;
  UserPrefs prefs;
};

// The host hands over new preferences, the rest of the record as
// QVZEP_InitUserPrefs leaves it.
void UpdateLivePrefs(int32_t sexCode, int32_t ageCode, int32_t hairCode, int32_t specsCode) {
  UserPrefs update;
  QVZEP_InitUserPrefs(&update);
  update.sexCode = sexCode;
  update.ageCode = ageCode;
  update.hairCode = hairCode;
  update.specsCode = specsCode;
  QVZEP_LiveUpdate(nullptr, &update);
}

// A record whose person data and accessories come later, as a job that was
// started with those values unknown holds it.
void MakeEverythingPending(KOB& record, UserPrefs& prefs) {
  // The caller's preferences are changed as well, so a test that passes them on to SetLiveRecords
  // has the same values pending in the live copies.
  prefs.sexCode = ZEP_SEX_LATER;
  prefs.ageCode = ZEP_AGE_LATER;
  prefs.hairCode = ZEP_HAIR_LATER;
  prefs.specsCode = ZEP_SPECS_LATER;
  record.ApplyUserPrefs(prefs, false);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(record.IsPersonDataMissing());
  ASSERT_TRUE(record.AreAccessoriesPending());
}

TEST_F(LateValueWaitTest, PersonDataFromAnotherThreadLetsTheJobGoOn) {
  KOB record;
  MakeEverythingPending(record, prefs);
  SetLiveRecords(photos, prefs);

  // The update brings sex and age but leaves hair and specs as later, so the wait has to end on a
  // record that is only partly known.
  const int32_t code =
      WaitWithHost([&] { WaitForLivePersonData(record); },
                   [] { UpdateLivePrefs(0, 1, ZEP_HAIR_LATER, ZEP_SPECS_LATER); });
  EXPECT_EQ(code, -1);
  EXPECT_EQ(CountOf(60), 1);
  EXPECT_EQ(record.record.gender(), 2);
  // Age code 1 is stored as a birth year two years before the reference year.
  EXPECT_EQ(record.record.birthYear(), ReferenceYear() - 2);
  EXPECT_FALSE(record.IsPersonDataMissing());
  // Only the person data was taken: the accessories still wait.
  EXPECT_TRUE(record.AreAccessoriesPending());
}

TEST_F(LateValueWaitTest, AccessoriesFromAnotherThreadAreApplied) {
  KOB record;
  MakeEverythingPending(record, prefs);
  // The live copies now know the person data while the accessories are still open. That must not
  // satisfy the accessories wait, which goes on until the host sends 100 and 9100.
  prefs.sexCode = 1;
  prefs.ageCode = 0;
  SetLiveRecords(photos, prefs);

  const int32_t code =
      WaitWithHost([&] { WaitForLiveAccessories(record); },
                   [] { UpdateLivePrefs(ZEP_SEX_LATER, ZEP_AGE_LATER, 100, 9100); });
  EXPECT_EQ(code, -1);
  EXPECT_EQ(CountOf(80), 1);
  EXPECT_EQ(record.record.hairCode(), 100u);
  EXPECT_EQ(record.record.specsCode(), 9100u);
  EXPECT_FALSE(record.AreAccessoriesPending());
}

TEST_F(LateValueWaitTest, AnInterruptEndsEachWaitWithCode49) {
  struct Case {
    const char* name;
    int progress;
    std::function<void(KOB&, QV_Bitmap&)> wait;
  };
  const Case cases[] = {
      {"person data", 60, [](KOB& r, QV_Bitmap&) { WaitForLivePersonData(r); }},
      {"accessories", 80, [](KOB& r, QV_Bitmap&) { WaitForLiveAccessories(r); }},
      {"side photo", 40, [](KOB&, QV_Bitmap& b) { WaitForLiveSidePhoto(b); }},
  };
  for (const Case& c : cases) {
    // The previous case left ZEP_ERR_INTERRUPTED behind, and a wait entered with a failure set
    // applies nothing, so each case needs a fresh job state.
    ResetJobState();
    g_progress.clear();
    // Without this the host thread would see the count of the previous case and interrupt before
    // the wait has begun.
    g_waitsStarted = 0;
    KOB record;
    MakeEverythingPending(record, prefs);
    photos.sideKind = ZEP_PHOTO_LATER;
    SetLiveRecords(photos, prefs);
    QV_Bitmap side;
    const int32_t code = WaitWithHost([&] { c.wait(record, side); }, [] { QVZEP_Interrupt(); });
    EXPECT_EQ(code, ZEP_ERR_INTERRUPTED) << c.name;
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED) << c.name;
    EXPECT_EQ(CountOf(c.progress), 1) << c.name;
    EXPECT_TRUE(record.IsPersonDataMissing()) << c.name;  // nothing applied
    EXPECT_TRUE(record.AreAccessoriesPending()) << c.name;
    EXPECT_EQ(side.width, 0) << c.name;
  }
}

TEST_F(LateValueWaitTest, NothingToWaitForReportsNothing) {
  // Values known in the record: no read, no report.
  KOB record;
  // The preferences are still as QVZEP_InitUserPrefs left them, which counts as known, so nothing
  // is pending in this record.
  record.ApplyUserPrefs(prefs, false);
  SetLiveRecords(photos, prefs);
  WaitForLivePersonData(record);
  WaitForLiveAccessories(record);
  // A bitmap that already has a size means the side photo is there.
  QV_Bitmap side(4, 4);
  WaitForLiveSidePhoto(side);
  EXPECT_TRUE(g_progress.empty());

  // Pending in the record, but already known in the live copies: taken at
  // once, no report.
  KOB pending;
  MakeEverythingPending(pending, prefs);
  UserPrefs known;
  QVZEP_InitUserPrefs(&known);
  known.sexCode = 0;
  known.ageCode = 1;
  known.hairCode = 2900;
  known.specsCode = 9201;
  SetLiveRecords(photos, known);
  // No host thread runs in this test, so a wait that did not return by itself would hang here.
  WaitForLivePersonData(pending);
  WaitForLiveAccessories(pending);
  EXPECT_TRUE(g_progress.empty());
  EXPECT_EQ(pending.record.gender(), 2);
  EXPECT_EQ(pending.record.hairCode(), 2900u);
  EXPECT_EQ(pending.record.specsCode(), 9201u);
}

TEST_F(LateValueWaitTest, AWaitAfterAFailureAppliesNothing) {
  KOB record;
  MakeEverythingPending(record, prefs);
  UserPrefs known;
  QVZEP_InitUserPrefs(&known);
  SetLiveRecords(photos, known);
  // The live copies already hold known values, which the waits would otherwise take at once, as in
  // the test above. The failure code alone is what keeps the record and the bitmap unchanged, and
  // the waits return without throwing.
  InternalErrorCode = ZEP_ERR_SIDE_PART;
  WaitForLivePersonData(record);
  WaitForLiveAccessories(record);
  QV_Bitmap side;
  WaitForLiveSidePhoto(side);
  EXPECT_TRUE(record.IsPersonDataMissing());
  EXPECT_TRUE(record.AreAccessoriesPending());
  EXPECT_EQ(side.width, 0);
  EXPECT_TRUE(g_progress.empty());
}

TEST_F(LateValueWaitTest, LateSidePhotoByKind) {
  // The host's update points into these vectors, so they are kept for the whole test and outlive
  // the wait that decodes them.
  const std::vector<uint8_t> jpeg = qvzep_test::MakeJpeg(20, 12);
  std::vector<uint8_t> broken = qvzep_test::MakeJpeg(16, 16);
  qvzep_test::SetFrameSize(&broken, 256, 256);  // the scan ends long before the frame
  struct Case {
    const char* name;
    uint8_t kind;
    const std::vector<uint8_t>* data;
    int32_t expectedCode;
    int32_t expectedWidth;
  };
  const Case cases[] = {
      {"JPEG arrives", ZEP_PHOTO_JPEG, &jpeg, -1, 20},
      {"no photo after all", ZEP_PHOTO_NONE, nullptr, -1, 0},
      {"JPEG that does not decode", ZEP_PHOTO_JPEG, &broken, ZEP_ERR_SIDE_PHOTO, 0},
  };
  for (const Case& c : cases) {
    ResetJobState();
    g_progress.clear();
    g_waitsStarted = 0;
    // This kind in the live copies is what makes the wait block; the bitmap is empty in each case.
    photos.sideKind = ZEP_PHOTO_LATER;
    photos.sideData = nullptr;
    SetLiveRecords(photos, prefs);
    QV_Bitmap side;
    const int32_t code = WaitWithHost([&] { WaitForLiveSidePhoto(side); },
                                      [&] {
                                        InputPhotos update;
                                        QVZEP_InitPhotos(&update);
                                        // Any kind other than later ends the wait. With
                                        // ZEP_PHOTO_NONE the job goes on without a side photo: no
                                        // code is thrown and the bitmap stays empty.
                                        update.sideKind = c.kind;
                                        if (c.data != nullptr) {
                                          update.sideData = c.data->data();
                                          update.sideSize =
                                              static_cast<uint32_t>(c.data->size());
                                        }
                                        QVZEP_LiveUpdate(&update, nullptr);
                                      });
    // The broken JPEG is handed over by the host thread, but its failure must surface on the
    // waiting thread, as the code thrown out of the wait.
    EXPECT_EQ(code, c.expectedCode) << c.name;
    EXPECT_EQ(side.width, c.expectedWidth) << c.name;
    EXPECT_EQ(CountOf(40), 1) << c.name;
  }
}

}  // namespace
