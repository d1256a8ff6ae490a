// The sample job with the real stages, interrupted at its progress
// checkpoints in turn (the host's progress callback asks for the stop). Each
// such job must end with result 19 and leave no allocation and no file
// descriptor behind once the host has released what it was handed (an
// interrupt that arrives after the head was written still ends with 19 and
// hands the head over); the next job runs whole.
//
// The job passes about 2,700 checkpoints. The shards try 16 of them spread
// evenly over the job and the last 8 (where the head is written);
// QVZEP_INTERRUPT_EVERY_CHECKPOINT=1 tries every one (a quarter of an hour).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "allocation_failures.h"
#include "qvzep.h"
#include "sample_job.h"

namespace {

namespace af = allocation_failures;
using qvzep_test::SampleJob;

void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* pointer) { std::free(pointer); }

// The checkpoints are dealt out to shards that run as separate tests, one
// each (a job under the sanitizers takes several seconds).
constexpr int kShards = 24;
#if defined(QVZEP_SANITIZED_JOBS)
// A job under the sanitizers takes several times as long: half the
// checkpoints, in the first half of the shards.
constexpr int kSpread = 8;
constexpr int kLast = 4;
#else
constexpr int kSpread = 16;
constexpr int kLast = 8;
#endif
#if defined(QVZEP_EMULATED_JOBS)
// A job under the 32-bit emulator takes half a minute: shard 0 tries the
// first checkpoint and one in the middle, the others nothing.
constexpr bool kSampleOnly = true;
#else
constexpr bool kSampleOnly = false;
#endif

bool EveryCheckpoint() {
  const char* every = std::getenv("QVZEP_INTERRUPT_EVERY_CHECKPOINT");
  return every != nullptr && std::atoi(every) == 1;
}

// The checkpoints to try, in ascending order.
std::vector<int> Checkpoints(int count) {
  std::set<int> chosen;
  if (EveryCheckpoint()) {
    for (int at = 1; at <= count; ++at) chosen.insert(at);
  } else if (kSampleOnly) {
    chosen = {1, (count + 1) / 2};
  } else {
    for (int i = 0; i < kSpread; ++i) {
      chosen.insert(1 + static_cast<int>(static_cast<int64_t>(i) * (count - 1) / (kSpread - 1)));
    }
    for (int at = count - kLast + 1; at <= count; ++at) chosen.insert(at < 1 ? 1 : at);
  }
  return std::vector<int>(chosen.begin(), chosen.end());
}

int g_steps = 0;        // checkpoints ("a step done" reports) of the running job
int g_interruptAt = 0;  // the checkpoint that asks for the stop; 0 none

int CountingProgress(int code) {
  if (code == 1 && ++g_steps == g_interruptAt) QVZEP_Interrupt();
  return 0;
}

class InterruptCheckpoints : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
    // The host's hooks without the library's arena, so that every
    // allocation of a job is counted.
    af::RefuseAll(true);
    ASSERT_EQ(QVZEP_Init(nullptr, nullptr, &af::Malloc, &af::Free, 0, 0, 0, 0, 0,
                         &CountingProgress, 0),
              0);
    af::RefuseAll(false);
  }
  void TearDown() override {
    QVZEP_Init(nullptr, nullptr, &RuntimeMalloc, &RuntimeFree, 0, 0, 0, 0, 0, nullptr, 0);
  }
};

TEST_P(InterruptCheckpoints, EachCheckpointStopsTheJobCleanly) {
  const int shard = GetParam();
  if (kSampleOnly && shard != 0) GTEST_SKIP() << "32-bit build: shard 0 samples two checkpoints";
  // The sample has at most kSpread + kLast checkpoints, one per shard.
  if (!EveryCheckpoint() && shard >= kSpread + kLast) {
    GTEST_SKIP() << "no checkpoint of the sample falls to this shard";
  }
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
  const auto run = [&](int interruptAt) {
    g_steps = 0;
    g_interruptAt = interruptAt;
    job.out = nullptr;
    job.outLen = -1;
    const int result = QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen,
                             qvzep_test::kSampleDataDir);
    const bool head = job.out != nullptr;
    QVZEP_Free(job.out);
    return std::make_pair(result, head);
  };
  // A first, whole job settles what the library makes once per process and
  // counts the checkpoints.
  ASSERT_EQ(run(0).first, 0);
  const int checkpoints = g_steps;
  ASSERT_GT(checkpoints, 0);
  const int fds = qvzep_test::OpenFileDescriptors();
  const int64_t held = af::Outstanding();

  std::ostringstream failures;
  int tried = 0, failed = 0, heads = 0;
  const std::vector<int> points = Checkpoints(checkpoints);
  for (size_t i = static_cast<size_t>(shard); i < points.size(); i += kShards) {
    const int at = points[i];
    ++tried;
    const auto [result, head] = run(at);
    heads += head ? 1 : 0;
    const int64_t leaked = af::Outstanding() - held;
    const int descriptors = qvzep_test::OpenFileDescriptors() - fds;
    if (result == ZEP_RESULT_INTERRUPTED && leaked == 0 && descriptors == 0) continue;
    ++failed;
    failures << "checkpoint " << at << " of " << checkpoints << ": result " << result << ", "
             << leaked << " allocations and " << descriptors << " descriptors left\n";
  }
  std::printf("%d checkpoints, %d of them tried in this shard (%d after the head was written), "
              "%d not ended cleanly\n",
              checkpoints, tried, heads, failed);
  EXPECT_EQ(failed, 0) << failures.str();

  // The library is whole afterwards (shard 0 tries the first checkpoint,
  // the cheapest, and has the time to check).
  if (shard != 0) return;
  const auto [result, head] = run(0);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(head);
  EXPECT_EQ(g_steps, checkpoints);
  EXPECT_EQ(af::Outstanding(), held);
}

INSTANTIATE_TEST_SUITE_P(Shards, InterruptCheckpoints, ::testing::Range(0, kShards));

}  // namespace
