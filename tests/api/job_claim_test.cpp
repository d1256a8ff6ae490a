// One job at a time: while a job runs on one thread, the job entries,
// QVZEP_Init and QVZEP_Release called from another thread are refused with
// ZEP_RESULT_BUSY and touch neither the running job nor their arguments.
// Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/job_state.h"
#include "foundation/error_model.h"
#include "qvzep.h"
#include "support/kob_blob.h"
#include "support/passing_photos.h"

namespace {

const uint8_t kRaw[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A job that passes its checks and ends at the identifier maps of a data
// directory that does not exist: result 17.
struct Job {
  InputPhotos photos;
  UserPrefs prefs;
  std::vector<uint8_t> sideJpeg = qvzep_test::MakeJpeg(24, 16);
  void* out = nullptr;
  int outLen = -1;
  Job() {
    qvzep_test::FillPassingPhotos(photos, kRaw, sideJpeg);
    QVZEP_InitUserPrefs(&prefs);
  }
  int Run() { return QVZEP(&photos, &prefs, &out, &outLen, "no-such-data/"); }
};

// Holds the running job at its first progress report until the test lets
// it go. Every wait is bounded; the bound only guards against a hang.
class Gate {
 public:
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (arrived_) return;  // only the first report waits
    arrived_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kBound, [this] { return opened_; });
  }
  bool WaitForArrival() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kBound, [this] { return arrived_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::chrono::seconds kBound{30};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool opened_ = false;
};

Gate* g_gate = nullptr;
int HoldAtFirstReport(int) {
  g_gate->ArriveAndWait();
  return 0;
}

class JobClaimTest : public ::testing::Test {
 protected:
  void TearDown() override { ProgressCallback.store(nullptr); }
};

TEST_F(JobClaimTest, CallsDuringAJobAreRefusedAndTouchNothing) {
  // The jobs' photos are made before any job runs: the library's memory is
  // the running job's alone.
  Job running;
  Job second;
  Gate gate;
  g_gate = &gate;
  ProgressCallback.store(&HoldAtFirstReport);
  int runningResult = -1;
  std::thread jobThread([&] { runningResult = running.Run(); });
  if (!gate.WaitForArrival()) {
    ADD_FAILURE() << "the job made no progress report";
    gate.Open();
    jobThread.join();
    return;
  }

  // A second job: refused before it looks at its records.
  second.photos.frontWidth = 0;  // a probe would write the size back
  second.out = &second;
  EXPECT_EQ(second.Run(), ZEP_RESULT_BUSY);
  EXPECT_EQ(second.photos.frontWidth, 0u);
  EXPECT_EQ(second.out, &second);
  EXPECT_EQ(second.outLen, -1);
  const uint8_t kobBytes[8] = {};
  EXPECT_EQ(QVZEP_with_kob(kobBytes, sizeof kobBytes, &second.out, &second.outLen, 0, 0,
                           "no-such-data/"),
            ZEP_RESULT_BUSY);
  EXPECT_EQ(second.out, &second);

  // Init would replace the hooks, the arena and the callback of the job.
  InputPhotos photos;
  std::memset(&photos, 0xAB, sizeof photos);
  UserPrefs prefs;
  std::memset(&prefs, 0xAB, sizeof prefs);
  EXPECT_EQ(QVZEP_Init(&photos, &prefs, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0),
            ZEP_RESULT_BUSY);
  EXPECT_EQ(photos.frontKind, 0xAB);
  EXPECT_EQ(prefs.hairRed, 0xAB);
  EXPECT_EQ(QVZEP_Release(), ZEP_RESULT_BUSY);
  EXPECT_EQ(ProgressCallback.load(), &HoldAtFirstReport);

  // The calls meant for a running job still reach it.
  UserPrefs late;
  QVZEP_InitUserPrefs(&late);
  EXPECT_EQ(QVZEP_LiveUpdate(nullptr, &late), 0);

  gate.Open();
  jobThread.join();
  EXPECT_EQ(runningResult, ZEP_RESULT_FAILED);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);

  // Free again once the job has ended.
  EXPECT_EQ(QVZEP_Release(), 0);
  EXPECT_EQ(QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0), 0);
  second.photos.frontWidth = 2;
  EXPECT_EQ(second.Run(), ZEP_RESULT_FAILED);
}

// Two host threads start jobs at the same moment, over and over: each job
// either runs to its usual end or is refused whole.
TEST_F(JobClaimTest, TwoThreadsStartingJobs) {
  constexpr int kJobsPerThread = 40;
  std::atomic<int> ran{0};
  std::atomic<int> refused{0};
  std::atomic<int> other{0};
  std::atomic<int> ready{0};
  Job jobs[2];
  auto host = [&](Job& job) {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    for (int i = 0; i < kJobsPerThread; ++i) {
      const int result = job.Run();
      if (result == ZEP_RESULT_FAILED) {
        ran.fetch_add(1);
      } else if (result == ZEP_RESULT_BUSY) {
        refused.fetch_add(1);
      } else {
        other.fetch_add(1);
      }
    }
  };
  std::thread a(host, std::ref(jobs[0]));
  std::thread b(host, std::ref(jobs[1]));
  a.join();
  b.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(ran.load() + refused.load(), 2 * kJobsPerThread);
  EXPECT_GT(ran.load(), 0);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
