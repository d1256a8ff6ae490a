// The sample job with stand-in analysis stages, run once per allocation
// point with the host's malloc hook failing exactly that allocation. Every
// run must end with the out-of-memory result, leave no allocation and no
// file descriptor behind, and the library must run a whole job afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_failures.h"
#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "qvzep.h"
#include "recording_stages.h"
#include "sample_job.h"

namespace {

namespace af = allocation_failures;
using qvzep_test::RecordingStages;
using qvzep_test::SampleJob;

void* RuntimeMalloc(size_t size) { return std::malloc(size); }
void RuntimeFree(void* pointer) { std::free(pointer); }

// The points are dealt out to shards that run as separate tests, so that a
// parallel test run shares them out among its processors.
constexpr uint64_t kShards = 8;

// Every point by default. Two settings keep a fixed sample (the same points
// on every run) for the slow configurations (sanitizers, an emulated 32-bit
// build, a machine with few processors): QVZEP_ALLOCATION_STRIDE=k keeps one
// point in k, and QVZEP_ALLOCATION_BUDGET=n widens the stride until at most n
// points are tried over all shards, however many allocations the job makes.
uint64_t PositiveSetting(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  const long long value = text != nullptr ? std::atoll(text) : 0;
  return value >= 1 ? static_cast<uint64_t>(value) : fallback;
}

uint64_t PointStride(uint64_t total) {
  const uint64_t stride = PositiveSetting("QVZEP_ALLOCATION_STRIDE", 1);
  const uint64_t budget = PositiveSetting("QVZEP_ALLOCATION_BUDGET", 0);
  if (budget == 0) return stride;
  const uint64_t needed = (total + budget - 1) / budget;
  return needed > stride ? needed : stride;
}

class AllocationFailures : public ::testing::TestWithParam<uint64_t> {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
    // The host's hooks, without the library's arena: every allocation of a
    // job reaches them.
    af::RefuseAll(true);
    ASSERT_EQ(QVZEP_Init(nullptr, nullptr, &af::Malloc, &af::Free, 0, 0, 0, 0, 0, nullptr, 0), 0);
    af::RefuseAll(false);
  }
  void TearDown() override { SetAllocatorHooks(&RuntimeMalloc, &RuntimeFree); }
};

TEST_P(AllocationFailures, EveryAllocationOfTheSampleJobEndsItCleanly) {
  const uint64_t shard = GetParam();
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
  job.prefs.hairCode = 201;
  job.prefs.specsCode = 9201;
  RecordingStages stages;
  bool headWithFailure = false;  // a head handed over by a job that failed
  const af::JobFn run = [&] {
    stages.calls.clear();
    job.out = nullptr;
    job.outLen = -1;
    const int result =
        QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir);
    headWithFailure = result != 0 && job.out != nullptr;
    QVZEP_Free(job.out);
    return result;
  };

  // A first job settles whatever the library makes once per process.
  ASSERT_EQ(run(), 0);
  const int fds = qvzep_test::OpenFileDescriptors();
  af::Outcome counting;
  const uint64_t total = af::CountAllocations(run, counting);
  ASSERT_EQ(counting.result, 0);
  ASSERT_EQ(counting.leaked, 0);
  ASSERT_GT(total, 0u);

  std::ostringstream failures;
  int failed = 0;
  uint64_t tried = 0;
  const uint64_t stride = PointStride(total);
  for (uint64_t point = 1 + shard; point <= total; point += kShards * stride) {
    ++tried;
    const af::Outcome o = af::RunFailingAt(run, point);
    const bool clean = o.result == ZEP_RESULT_FAILED && InternalErrorCode == ZEP_ERR_NO_MEMORY &&
                       o.reached && !headWithFailure && o.leaked == 0 &&
                       qvzep_test::OpenFileDescriptors() == fds;
    if (!clean && ++failed <= 30) {
      failures << "allocation " << point << ": result " << o.result << ", internal code "
               << InternalErrorCode << (headWithFailure ? ", a head handed over" : "") << ", "
               << o.leaked << " allocations left, "
               << qvzep_test::OpenFileDescriptors() - fds << " descriptors left\n";
    }
  }
  std::printf("%llu allocation points, %llu of them tried in this shard (one in %llu), %d not "
              "ended cleanly\n",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(tried),
              static_cast<unsigned long long>(stride), failed);
  EXPECT_EQ(failed, 0) << failures.str();

  // The library is whole afterwards.
  af::Outcome after;
  EXPECT_EQ(af::CountAllocations(run, after), total);
  EXPECT_EQ(after.result, 0);
  EXPECT_EQ(after.leaked, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, AllocationFailures, ::testing::Range(uint64_t{0}, kShards));

}  // namespace
