// Whole jobs on the sample data set with a second host thread that talks to
// the running job, as a host's interface thread does: it watches the
// progress the job reports, hands over live values all along, and stops the
// job part of the way through. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "head_report.h"
#include "qvzep.h"
#include "sample_job.h"

namespace {

using qvzep_test::SampleJob;
using Clock = std::chrono::steady_clock;

// A bound on every wait of the two threads, far beyond a job's time under
// ThreadSanitizer: it only keeps a fault from hanging the test.
constexpr std::chrono::seconds kWaitBound{300};

std::atomic<int> g_steps{0};         // "a step done" reports of the running job
std::atomic<int> g_finalReports{0};  // final reports (code 100)
// From this step on the job waits in its progress report until the host
// thread has asked for the stop, so that the stop lands before the job
// ends however the two threads are scheduled; 0: never.
std::atomic<int> g_holdFrom{0};
std::atomic<bool> g_stopAsked{false};

// The job's progress callback, on the job's thread.
int WatchedProgress(int code) {
  if (code == 100) ++g_finalReports;
  if (code != 1) return 0;
  const int step = ++g_steps;
  const int holdFrom = g_holdFrom.load();
  if (holdFrom != 0 && step >= holdFrom) {
    const auto deadline = Clock::now() + kWaitBound;
    while (!g_stopAsked.load() && Clock::now() < deadline) std::this_thread::yield();
  }
  return 0;
}

// The head a job wrote, as qvh-dump reports it, but for what differs
// between two runs (the file's size and its creation time).
std::string Head(const SampleJob& job) {
  return qvzep_test::ReportWithoutFileAndTime(qvzep_test::HeadReport(job.out, job.outLen));
}

class HostThreadJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
#if defined(QVZEP_EMULATED_JOBS)
    // Their subject is the threads, not the pointer width or the records'
    // layout: the host thread's calls have their 32-bit tests.
    GTEST_SKIP() << "whole jobs take half a minute each in a 32-bit build under the emulator";
#endif
    ASSERT_EQ(QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, &WatchedProgress, 0),
              0);
  }
  void TearDown() override {
    QVZEP_Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
  }

  // Runs the job on this thread, with the host thread beside it from before
  // the job starts until it has ended. The host thread hands over the live
  // values `update` (with those of the job's own photos) over and over, and
  // asks for the stop once the job has reported `stopAt` steps (0: never).
  static int RunWithHostThread(SampleJob& job, const UserPrefs& update, int stopAt, int holdFrom) {
    g_steps = 0;
    g_finalReports = 0;
    g_holdFrom = holdFrom;
    g_stopAsked = false;
    std::atomic<bool> ended{false};
    std::atomic<int> updates{0};
    // The host's own copies: the job writes into the records it is handed.
    const InputPhotos photos = job.photos;
    std::thread host([&, photos, update, stopAt] {
      const auto deadline = Clock::now() + kWaitBound;
      while (!ended.load() && Clock::now() < deadline) {
        QVZEP_LiveUpdate(&photos, &update);
        ++updates;
        if (stopAt != 0 && !g_stopAsked.load() && g_steps.load() >= stopAt) {
          QVZEP_Interrupt();
          g_stopAsked = true;
        }
        // A host's interface thread, not a busy loop: the job keeps its
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A job that waits in vain for values ends.
      if (!ended.load()) QVZEP_Interrupt();
    });
    // Some values are handed over before the job starts.
    while (updates.load() == 0) std::this_thread::yield();
    job.out = nullptr;
    job.outLen = -1;
    const int result = QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen,
                             qvzep_test::kSampleDataDir);
    ended = true;
    host.join();
    return result;
  }
};

// Hair and glasses of the job where they are handed over late.
UserPrefs WithHairAndGlasses(UserPrefs prefs) {
  prefs.hairCode = 201;
  prefs.specsCode = 9201;
  return prefs;
}

struct Reference {
  std::string head;
  int steps = 0;
};

// The job with these values, alone: its head and the number of its steps.
Reference RunAlone(const UserPrefs& prefs) {
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
  job.prefs = prefs;
  g_steps = 0;
  g_holdFrom = 0;
  Reference reference;
  EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir), 0);
  reference.head = Head(job);
  reference.steps = g_steps.load();
  QVZEP_Free(job.out);
  return reference;
}

TEST_F(HostThreadJobs, AStopFromTheHostThreadEndsTheJobWhereItIs) {
  UserPrefs prefs;
  QVZEP_InitUserPrefs(&prefs);
  const int steps = RunAlone(prefs).steps;
  ASSERT_GT(steps, 100);
  // The stop is asked for once the host thread sees `stopAt` of the job's
  // steps; the job holds `margin` steps later if it has not come yet.
  const int margin = steps / 20;
  const struct {
    const char* name;
    int stopAt;
  } cases[] = {
      {"near the start", steps / 10},
      {"near the end, before the head is written", steps - 2 * margin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
    const int holdFrom = c.stopAt + margin;
    EXPECT_EQ(RunWithHostThread(job, job.prefs, c.stopAt, holdFrom), ZEP_RESULT_INTERRUPTED);
    EXPECT_TRUE(g_stopAsked.load());
    EXPECT_GE(g_steps.load(), c.stopAt);
    EXPECT_LE(g_steps.load(), holdFrom);
    EXPECT_EQ(g_finalReports.load(), 1);
    EXPECT_EQ(job.out, nullptr);
    QVZEP_Free(job.out);
  }
}

// The host thread hands over the hair and glasses over and over, from
// before the job starts (whose own records say they come later) until it
// has ended: the job writes the head it writes when it has them from the
// start.
TEST_F(HostThreadJobs, LiveValuesFromTheHostThreadReachTheJob) {
  UserPrefs prefs;
  QVZEP_InitUserPrefs(&prefs);
  const UserPrefs update = WithHairAndGlasses(prefs);
  const Reference expected = RunAlone(update);
  ASSERT_NE(expected.head.find("GRPT 'hgrp'"), std::string::npos) << expected.head;

  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
  job.prefs.hairCode = ZEP_HAIR_LATER;
  job.prefs.specsCode = ZEP_SPECS_LATER;
  EXPECT_EQ(RunWithHostThread(job, update, 0, 0), ZEP_RESULT_OK);
  EXPECT_EQ(g_steps.load(), expected.steps);
  EXPECT_EQ(g_finalReports.load(), 1);
  EXPECT_EQ(Head(job), expected.head);
  QVZEP_Free(job.out);
}

}  // namespace
