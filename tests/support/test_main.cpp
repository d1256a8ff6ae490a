// Entry point of every test program. Each test starts from a clean job state,
// as a job does when the host calls the library.
#include <gtest/gtest.h>

#include "foundation/small_block_pool.h"
#include "support/job_reset.h"

namespace {

class JobStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { qvzep_test::ResetJobState(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // As QVZEP_Init does: the C runtime's hooks and a fresh pool.
  SetAllocatorHooks(nullptr, nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new JobStateListener);
  return RUN_ALL_TESTS();
}
