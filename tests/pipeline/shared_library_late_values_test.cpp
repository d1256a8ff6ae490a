// Jobs through the shared library that wait for values the host supplies
// late, and jobs from a serialized job record.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "api/job_entry.h"
#include "job/kob.h"
#include "sample_job.h"
#include "shared_library.h"
#include "support/kob_blob.h"

namespace {

using qvzep_test::SampleJob;
using qvzep_test::SharedLibrary;

std::vector<int> g_progress;
std::atomic<int> g_lastWaitCode{0};

int RecordProgress(int code) {
  g_progress.push_back(code);
  if (code == 40 || code == 60 || code == 80) g_lastWaitCode.store(code);
  return 0;
}

class SharedLibraryLateValues : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
    ASSERT_EQ(SharedLibrary().Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0,
                                   &RecordProgress, 0),
              0);
    g_progress.clear();
    g_lastWaitCode.store(0);
  }
};

// The host's second thread: once the job reports that it waits (or after
// ten seconds, so that a job that never waits cannot hang the test), it
// hands over the values or interrupts the job.
void HostThread(int waitCode, bool interrupt, UserPrefs update) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_lastWaitCode.load() != waitCode && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (interrupt) {
    SharedLibrary().Interrupt();
  } else {
    SharedLibrary().LiveUpdate(nullptr, &update);
  }
}

TEST_F(SharedLibraryLateValues, AJobWaitsForValuesAndContinuesOrStops) {
  const struct {
    const char* name;
    bool personLater;  // else the accessories come later
    bool interrupt;
    int result;
  } cases[] = {
      {"gender and age handed over", true, false, 0},
      {"interrupted while waiting for gender and age", true, true, 19},
      {"hair and glasses handed over", false, false, 0},
      {"interrupted while waiting for hair and glasses", false, true, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleJob job(SharedLibrary().InitPhotos, SharedLibrary().InitUserPrefs, false);
    UserPrefs update = job.prefs;
    const int waitCode = c.personLater ? 60 : 80;
    if (c.personLater) {
      job.prefs.sexCode = ZEP_SEX_LATER;
      job.prefs.ageCode = ZEP_AGE_LATER;
      update.sexCode = 1;
      update.ageCode = 0;
    } else {
      job.prefs.hairCode = ZEP_HAIR_LATER;
      job.prefs.specsCode = ZEP_SPECS_LATER;
      update.hairCode = 201;
      update.specsCode = 9201;
    }
    g_progress.clear();
    g_lastWaitCode.store(0);
    std::thread host(HostThread, waitCode, c.interrupt, update);
    const int result = SharedLibrary().Run(&job.photos, &job.prefs, &job.out, &job.outLen,
                                           qvzep_test::kSampleDataDir);
    host.join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), waitCode), 1);
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100), 1);
    EXPECT_EQ(g_progress.back(), 100);
    SharedLibrary().Free(job.out);
  }
}

// The serialized form of a host's job: the job record QVZEP makes, with the
// photos attached as JPEG files.
std::vector<uint8_t> SerializedJob(const SampleJob& job) {
  KOB record;
  FillJobRecord(record, job.photos, job.prefs);
  qvzep_test::KobBlob blob;
  blob.Record() = record.record;
  blob.Record().setAttachmentCount(0);
  blob.Attach(KOB::kFrontAttachment, job.front);
  if (!job.side.empty()) blob.Attach(KOB::kSideAttachment, job.side);
  return blob.Bytes();
}

TEST_F(SharedLibraryLateValues, ASerializedJobRunsLikeTheHostsJob) {
  const char* locations[] = {qvzep_test::kSampleDataDir, qvzep_test::kSampleDataPackage,
                             "sample-data.zip", "/nonexistent/"};
  for (const bool withSide : {false, true}) {
    for (size_t i = 0; i < std::size(locations); ++i) {
      const char* location = locations[i];
#if defined(QVZEP_EMULATED_JOBS)
      // A whole job takes half a minute under the emulator: each location
      // once, the side photo with every second one.
      if (withSide != (i % 2 == 1)) continue;
#endif
      SCOPED_TRACE(std::string(location) + (withSide ? " with a side photo" : ""));
      SampleJob job(SharedLibrary().InitPhotos, SharedLibrary().InitUserPrefs, withSide);
      const std::vector<uint8_t> serialized = SerializedJob(job);

      g_progress.clear();
      const int hostResult =
          SharedLibrary().Run(&job.photos, &job.prefs, &job.out, &job.outLen, location);
      std::vector<int> hostProgress = g_progress;

      g_progress.clear();
      void* out = nullptr;
      int outLen = -1;
      const int kobResult = SharedLibrary().RunKob(
          serialized.data(), static_cast<uint32_t>(serialized.size()), &out, &outLen, 0, 0,
          location);
      EXPECT_EQ(kobResult, hostResult);
      // The host's job has one more checkpoint before its checks and the
      // final report; everything between is the same.
      ASSERT_GE(hostProgress.size(), 2u);
      EXPECT_EQ(hostProgress.back(), 100);
      hostProgress.pop_back();
      hostProgress.erase(hostProgress.begin());
      EXPECT_EQ(g_progress, hostProgress);
      EXPECT_EQ(out != nullptr, kobResult == 0);
      SharedLibrary().Free(out);
      SharedLibrary().Free(job.out);
    }
  }
}

}  // namespace
