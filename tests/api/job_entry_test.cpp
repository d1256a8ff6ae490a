// The frames of QVZEP and QVZEP_with_kob: the checks before a job, the state
// a job starts from, the job record made from the host's records, and the
// end of a job (result map, files closed, final report). A job that passes
// its checks runs into the pipeline, whose first step, the identifier maps
// of the data directory, ends it with result 17: data/ does not exist.
#include "api/job_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/live_records.h"
#include "foundation/error_model.h"
#include "foundation/file_table.h"
#include "foundation/job_state.h"
#include "foundation/small_block_pool.h"
#include "qvzep.h"
#include "support/bmp_bytes.h"
#include "support/kob_blob.h"
#include "support/passing_photos.h"

namespace {

using qvzep_test::KobBlob;
using qvzep_test::MakeJpeg;

const uint8_t kRaw[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Stands in where a case needs photo data whose header can be read neither as JPEG nor as BMP.
const uint8_t kGarbage[16] = {0x42, 0x4D, 1, 2, 3};

std::vector<int> g_progress;
int RecordProgress(int code) {
  g_progress.push_back(code);
  return 0;
}

// A job that passes every check: a raw front photo and a JPEG side photo,
// both with guide points.
struct HostJob {
  InputPhotos photos;
  UserPrefs prefs;
  std::vector<uint8_t> sideJpeg = MakeJpeg(24, 16);
  void* out = nullptr;
  // Together with the null pointer above, -1 is a start value that the refusal cases compare
  // against to see that neither output was written.
  int outLen = -1;
  HostJob() {
    // Member initialisers run before this body, so sideJpeg is complete when the photo record is
    // filled from it.
    qvzep_test::FillPassingPhotos(photos, kRaw, sideJpeg);
    QVZEP_InitUserPrefs(&prefs);
  }
  int Run() { return QVZEP(&photos, &prefs, &out, &outLen, "data/"); }
};

// The progress callback is global, so it is installed before and removed after each test;
// otherwise later tests would keep reporting into g_progress. The check in TearDown applies to
// every test of the fixture, whichever way its job ended.
class JobEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_progress.clear();
    ProgressCallback.store(&RecordProgress);
  }
  void TearDown() override {
    ProgressCallback.store(nullptr);
    EXPECT_EQ(OpenFileTable, nullptr) << "the job left its file table";
  }
};

// Each case starts from a job that would pass and breaks it through change. The expected value is
// the result of QVZEP, except for -5, which marks the case with missing output pointers: that one
// is called twice, with a different null argument each time, and must return 5 both times.
struct CheckCase {
  std::string name;
  std::function<void(HostJob&)> change;
  int expected;
};

TEST_F(JobEntryTest, RefusalsBeforeTheJobReportNoProgress) {
  const CheckCase cases[] = {
      {"raw front without width, checked before the side",
       [](HostJob& j) {
         j.photos.frontWidth = 0;
         j.photos.sideKind = ZEP_PHOTO_RAW;
         j.photos.sideHeight = 0;
       },
       3},
      {"raw side without height", [](HostJob& j) {
         j.photos.sideKind = ZEP_PHOTO_RAW;
         j.photos.sideWidth = 5;
       }, 4},
      {"front JPEG header unreadable",
       [](HostJob& j) {
         j.photos.frontKind = ZEP_PHOTO_JPEG;
         j.photos.frontData = kGarbage;
         j.photos.frontSize = sizeof kGarbage;
         // The zero width is what sends the job to the header. With the 2 by 2 size of the raw
         // photo still in place, the unreadable data would not be noticed at this stage.
         j.photos.frontWidth = 0;
       },
       8},
      {"side JPEG header unreadable", [](HostJob& j) { j.photos.sideSize = 10; }, 8},
      {"front BMP header unreadable",
       [](HostJob& j) {
         j.photos.frontKind = ZEP_PHOTO_BMP;
         j.photos.frontData = kGarbage;
         j.photos.frontSize = sizeof kGarbage;
         // An unreadable BMP header gives the code of its photo, 3 for the front and 4 for the
         // side, whereas an unreadable JPEG header gives 8 for either.
         j.photos.frontHeight = 0;
       },
       3},
      {"side BMP header unreadable",
       [](HostJob& j) {
         j.photos.sideKind = ZEP_PHOTO_BMP;
         j.photos.sideData = kGarbage;
         j.photos.sideSize = sizeof kGarbage;
       },
       4},
      {"no front data", [](HostJob& j) { j.photos.frontData = nullptr; }, 3},
      {"front of kind 4 without size",
       [](HostJob& j) { j.photos.frontKind = ZEP_PHOTO_LATER; j.photos.frontWidth = 0; }, 3},
      {"no front guide points", [](HostJob& j) { j.photos.frontPoints[0].code = 0; }, 1},
      {"side photo without guide points", [](HostJob& j) { j.photos.sidePoints[0].code = 0; }, 2},
      {"late side photo without guide points",
       [](HostJob& j) {
         j.photos.sideKind = ZEP_PHOTO_LATER;
         j.photos.sideData = nullptr;
         // A late side photo has no data yet, but its guide points are needed up front, so the
         // result is the same 2 as for a side photo that is present.
         j.photos.sidePoints[0].code = 0;
       },
       2},
      {"no output buffer pointer",
       [](HostJob& j) { j.photos.sideData = nullptr; j.photos.sideKind = 0; }, -5},
      {"preferences refused", [](HostJob& j) { j.prefs.hairCode = 3; }, 13},
      {"side kind 0 with side data",
       [](HostJob& j) {
         // The data pointer of the passing job is still set, so kind and data contradict each
         // other. The code is 9, the same as for a missing photo record.
         j.photos.sideKind = ZEP_PHOTO_NONE;
       },
       9},
  };
  for (const CheckCase& c : cases) {
    g_progress.clear();
    HostJob job;
    c.change(job);
    int result;
    if (c.expected == -5) {
      result = QVZEP(&job.photos, &job.prefs, nullptr, &job.outLen, "data/");
      EXPECT_EQ(result, 5) << c.name;
      // Each call reports its own entry checkpoint, and the comparison below expects exactly one.
      g_progress.clear();
      EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, nullptr, "data/"), 5) << c.name;
    } else {
      result = job.Run();
      EXPECT_EQ(result, c.expected) << c.name;
    }
    // The final report of 100 belongs to jobs that got past the checks; a refused one must not
    // send it.
    EXPECT_EQ(g_progress, (std::vector<int>{1})) << c.name << ": only the entry checkpoint";
    EXPECT_EQ(job.out, nullptr) << c.name;
    EXPECT_EQ(job.outLen, -1) << c.name;
    EXPECT_EQ(OpenFileTable, nullptr) << c.name;
  }
}

TEST_F(JobEntryTest, NullRecordsReturnBeforeAnything) {
  HostJob job;
  SetLiveRecords(job.photos, job.prefs);
  InternalErrorCode = 33;
  EXPECT_EQ(QVZEP(&job.photos, nullptr, &job.out, &job.outLen, "data/"), 12);
  EXPECT_EQ(QVZEP(nullptr, &job.prefs, &job.out, &job.outLen, "data/"), 9);
  EXPECT_EQ(InternalErrorCode, 33);  // the state was not even reset
  // Stricter than for the refusals above: the null checks come before even the entry checkpoint.
  EXPECT_TRUE(g_progress.empty());
}

TEST_F(JobEntryTest, HeaderSizesAreWrittenBackIntoTheHostRecord) {
  HostJob job;
  const std::vector<uint8_t> front = MakeJpeg(40, 30);
  job.photos.frontKind = ZEP_PHOTO_JPEG;
  // The record keeps a pointer into this vector, so it must stay alive and unchanged through both
  // runs below.
  job.photos.frontData = front.data();
  job.photos.frontSize = static_cast<uint32_t>(front.size());
  job.photos.frontWidth = 0;
  job.photos.frontHeight = 0;
  EXPECT_EQ(job.Run(), 17);
  EXPECT_EQ(job.photos.frontWidth, 40u);
  EXPECT_EQ(job.photos.frontHeight, 30u);
  EXPECT_EQ(job.photos.sideWidth, 24u);
  EXPECT_EQ(job.photos.sideHeight, 16u);

  // A BMP side photo whose height alone is missing is probed as well.
  const std::vector<uint8_t> bmp = qvzep_test::MakeBmpBytes(7, 5);
  job.photos.sideKind = ZEP_PHOTO_BMP;
  job.photos.sideData = bmp.data();
  job.photos.sideSize = static_cast<uint32_t>(bmp.size());
  // A wrong width beside a missing height: the probe replaces both, so 99 becomes 7 instead of
  // being kept.
  job.photos.sideWidth = 99;
  job.photos.sideHeight = 0;
  EXPECT_EQ(job.Run(), 17);
  EXPECT_EQ(job.photos.sideWidth, 7u);
  EXPECT_EQ(job.photos.sideHeight, 5u);
}

TEST_F(JobEntryTest, AJobThatPassesItsChecksEndsCleanly) {
  HostJob job;
  // These three lines imitate what an earlier job can leave behind: an error code, a pending
  // interrupt and a message buffer without a terminator. The job has to clear them itself, since a
  // leftover interrupt would otherwise end it with 19.
  InternalErrorCode = 12;
  RequestInterrupt();
  std::memset(ErrorMessageBuffer, 'x', sizeof ErrorMessageBuffer);
  EXPECT_EQ(job.Run(), 17);  // no identifier maps in data/
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(InterruptFlag.load(), 0);
  EXPECT_EQ(ErrorMessageBuffer[kErrorMessageBufferSize - 1], '\0');
  EXPECT_EQ(g_progress.back(), 100);
  EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100), 1);
  EXPECT_EQ(job.out, nullptr);

  // The live copies hold the host's records of this job.
  UserPrefs live;
  // The job left its failure code here; it is cleared so that the live records are read without a
  // failure pending.
  InternalErrorCode = 0;
  ReadLiveRecords(nullptr, &live);
  // Compares the raw bytes of the whole record, so a field missed in the copy shows up without
  // being named here.
  EXPECT_EQ(std::memcmp(&live, &job.prefs, sizeof live), 0);
}

int g_interruptAt = 0;
// Interrupts the job from inside its own progress report. The code is stored first, so the size of
// g_progress is the position of the current report counted from 1: with g_interruptAt at 2, the
// second report triggers it, and 0 matches none.
int InterruptingProgress(int code) {
  g_progress.push_back(code);
  if (static_cast<int>(g_progress.size()) == g_interruptAt) QVZEP_Interrupt();
  return 0;
}

TEST_F(JobEntryTest, InterruptEndsWith19AndOneFinalReport) {
  // The order matters: InternalErrorCode is checked after the loop and so belongs to the last run,
  // the one interrupted at its first report.
  for (int at : {2, 1}) {
    g_progress.clear();
    g_interruptAt = at;
    ProgressCallback.store(&InterruptingProgress);
    HostJob job;
    EXPECT_EQ(job.Run(), 19) << at;
    EXPECT_EQ(g_progress.back(), 100) << at;
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100), 1) << at;
  }
  // Interrupted at the first checkpoint, the next one raised 49.
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_INTERRUPTED);
  // The next job starts clean.
  ProgressCallback.store(&RecordProgress);
  g_progress.clear();
  HostJob job;
  EXPECT_EQ(job.Run(), 17);
}

// ---------------------------------------------------------------------------
// The job record made from the host's records

TEST(FillJobRecord, GuidePointsPhotosAndFlags) {
  HostJob job;
  job.photos.frontPoints[8] = {13310, 70000, -70000};  // only the low 16 bits are carried
  job.photos.sidePoints[6] = {18309, 9, 10};
  // Sex code 0 of the host becomes gender 2 in the record, as checked below.
  job.prefs.sexCode = 0;
  KOB record;
  FillJobRecord(record, job.photos, job.prefs);

  EXPECT_EQ(record.record.gender(), 2);
  EXPECT_FALSE(record.IsSidePhotoPending());
  EXPECT_EQ(record.record.flags() & 1, 0);
  ASSERT_EQ(record.frontBitmap.width, 2);
  // The first raw pixel is 1, 2, 3, so finding 3 at index 0 and 1 at index 2 shows that the
  // channel order was reversed on the way in.
  EXPECT_EQ(record.frontBitmap.PixelAt(0, 0)[0], 3);  // stored blue, green, red
  EXPECT_EQ(record.frontBitmap.PixelAt(0, 0)[2], 1);
  EXPECT_EQ(record.sideBitmap.width, 24);

  const KOBPointBlock front = record.record.block(KOBBlock::Front);
  EXPECT_EQ(front.scale(), 1);
  // The count covers entries 0 to 8 whether they are in use or not; it is not the number of guide
  // points the host set.
  EXPECT_EQ(front.count(), 9);
  EXPECT_EQ(front.entry(0).code, 13301);
  EXPECT_EQ(front.entry(0).valid, 1);
  // 70000 is 0x11170, whose low 16 bits are 0x1170, or 4464. The same cut turns -70000 into -4464.
  EXPECT_EQ(front.entry(8).x, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(front.entry(8).y, static_cast<int16_t>(-70000 & 0xFFFF));
  EXPECT_EQ(front.entry(3).valid, 1);  // every entry is copied, used or not
  const KOBPointBlock side = record.record.block(KOBBlock::Side);
  EXPECT_EQ(side.scale(), 1);
  EXPECT_EQ(side.count(), 7);
  EXPECT_EQ(side.entry(6).code, 18309);
  // Index 7 is the first one past the side's count of 7.
  EXPECT_EQ(side.entry(7).valid, 0);
}

TEST_F(JobEntryTest, FrontOfKind4WithItsSizePassesAndIsNeverDecoded) {
  HostJob job;
  job.photos.frontKind = ZEP_PHOTO_LATER;
  // The size of the raw photo stays in the record, so no header is probed, and data that could not
  // be decoded does not stop the job.
  job.photos.frontData = kGarbage;
  EXPECT_EQ(job.Run(), 17);  // past every check, into the pipeline
  KOB record;
  FillJobRecord(record, job.photos, job.prefs);
  EXPECT_FALSE(record.HasPhoto(true));
}

TEST(FillJobRecord, LateSideAndMissingPoints) {
  HostJob job;
  job.photos.sideKind = ZEP_PHOTO_LATER;
  job.photos.sideData = nullptr;
  KOB record;
  FillJobRecord(record, job.photos, job.prefs);
  EXPECT_TRUE(record.IsSidePhotoPending());
  // The host's record does have side points, but they are not carried over while the side photo is
  // still to come.
  EXPECT_EQ(record.record.block(KOBBlock::Side).count(), 0);
  EXPECT_EQ(record.record.block(KOBBlock::Side).entry(0).code, 0);  // no guide points
  EXPECT_FALSE(record.HasPhoto(false));

  HostJob automatic;
  // A zero code in the first entry marks the whole list as absent. QVZEP itself would refuse this
  // record with 1, so the case can be reached only by calling FillJobRecord directly.
  automatic.photos.frontPoints[0].code = 0;
  automatic.photos.sidePoints[0].code = 0;
  KOB autoRecord;
  FillJobRecord(autoRecord, automatic.photos, automatic.prefs);
  // Bit 0 is set for this record without guide points and was 0 for the record with points in the
  // first test.
  EXPECT_EQ(autoRecord.record.flags() & 1, 1);
  EXPECT_EQ(autoRecord.record.block(KOBBlock::Front).count(), 0);
  EXPECT_EQ(autoRecord.record.block(KOBBlock::Side).count(), 0);
}

// ---------------------------------------------------------------------------
// QVZEP_with_kob

int g_hostMallocs = 0;
void* HostMalloc(size_t n) {
  ++g_hostMallocs;
  return std::malloc(n);
}

TEST_F(JobEntryTest, KobJobStartsCleanWithRuntimeHooksAndUnknownLiveValues) {
  // A QVZEP job that was interrupted leaves its state behind.
  g_interruptAt = 1;
  ProgressCallback.store(&InterruptingProgress);
  HostJob job;
  ASSERT_EQ(job.Run(), 19);
  // Installed ahead of the job so that the comparison with CurrentMallocHook below can show that
  // the entry replaced it.
  SetAllocatorHooks(&HostMalloc, nullptr);
  // The interrupted job has already reported a 100, which would spoil the count of final reports
  // below.
  g_progress.clear();
  ProgressCallback.store(&RecordProgress);

  KobBlob blob;
  blob.Attach(KOB::kFrontAttachment, MakeJpeg(8, 8));
  const std::vector<uint8_t> bytes = blob.Bytes();
  void* out = nullptr;
  int outLen = -1;
  EXPECT_EQ(QVZEP_with_kob(bytes.data(), static_cast<uint32_t>(bytes.size()), &out, &outLen,
                           ~uintptr_t{0}, 0, "data/"),
            17);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(InterruptFlag.load(), 0);
  EXPECT_NE(CurrentMallocHook(), &HostMalloc);
  EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100), 0);  // no final report

  InternalErrorCode = 0;
  UserPrefs live;
  InputPhotos livePhotos;
  ReadLiveRecords(&livePhotos, &live);
  // This entry receives neither preferences nor a photo record, so the live copies start out as
  // unknown, with the side photo marked as one that comes later.
  EXPECT_EQ(live.sexCode, 2);
  EXPECT_EQ(live.ageCode, 2);
  EXPECT_EQ(live.hairCode, 1);
  EXPECT_EQ(live.specsCode, 1);
  EXPECT_EQ(livePhotos.sideKind, ZEP_PHOTO_LATER);
}

TEST_F(JobEntryTest, KobJobResults) {
  KobBlob bad;
  bad.AttachRaw(KOB::kFrontAttachment, 5000, 10);
  const std::vector<uint8_t> badBytes = bad.Bytes();
  void* out = nullptr;
  int outLen = 0;
  // A front attachment that cannot be used ends the job with 8, while the ten-byte blob below,
  // refused as a whole, is replaced by defaults and gets as far as 17.
  EXPECT_EQ(QVZEP_with_kob(badBytes.data(), static_cast<uint32_t>(badBytes.size()), &out, &outLen,
                           0, 0, "data/"),
            8);
  // A refused record runs on the defaults (and so reaches the pipeline).
  const uint8_t shortBlob[10] = {};
  EXPECT_EQ(QVZEP_with_kob(shortBlob, sizeof shortBlob, &out, &outLen, 0, 0, "data/"), 17);
  EXPECT_EQ(QVZEP_with_kob(nullptr, 0, &out, &outLen, 0, 0, nullptr), 7);
  // Without somewhere to put the output nothing runs.
  EXPECT_EQ(QVZEP_with_kob(shortBlob, sizeof shortBlob, nullptr, &outLen, 0, 0, "data/"), 5);
  EXPECT_EQ(QVZEP_with_kob(shortBlob, sizeof shortBlob, &out, nullptr, 0, 0, "data/"), 5);
  // Checked once for all the calls above: none of them may have set the output pointer.
  EXPECT_EQ(out, nullptr);
}

}  // namespace
