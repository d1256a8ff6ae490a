/*
 * Exercises TickProgress, which either passes a progress code to the host's callback and returns
 * the answer, or throws error 49 when an interrupt was requested. The outcome depends on
 * process-wide state: the callback pointer, the interrupt request and InternalErrorCode. Once an
 * error is set, code 1 returns 0 without reaching the host, while other codes such as 40 and 100
 * still get through.
 */
#include "foundation/job_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/error_model.h"

namespace {

std::vector<int> g_calls;
// The added 1000 tells the callback's answer apart from the code passed in and from the 0 returned
// without a callback.
int RecordingCallback(int code) {
  g_calls.push_back(code);
  return code + 1000;
}

class TickProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    ProgressCallback.store(&RecordingCallback);
  }
};

// Runs TickProgress and reports the thrown code, or -1 when it returned.
int ThrownBy(int code, int* result = nullptr) {
  // The result is stored only on a normal return, so after a throw the caller's value is
  // unchanged.
  try {
    const int r = TickProgress(code);
    if (result) *result = r;
  } catch (CoreException e) {
    return static_cast<int>(e);
  }
  return -1;
}

TEST_F(TickProgressTest, PassesCodesToTheCallbackAndReturnsItsResult) {
  int result = 0;
  for (int code : {1, 40, 60, 80, 100}) {
    EXPECT_EQ(ThrownBy(code, &result), -1);
    EXPECT_EQ(result, code + 1000);
  }
  EXPECT_EQ(g_calls, (std::vector<int>{1, 40, 60, 80, 100}));
  EXPECT_FALSE(ProgressGuardState().IsBusy());
}

TEST_F(TickProgressTest, InterruptThrows49WithoutCallingTheHost) {
  RequestInterrupt();
  // Filling the buffer first shows that the throw empties the message by writing a terminator at
  // byte 0 and leaves byte 1 alone.
  std::memset(ErrorMessageBuffer, 'x', 16);
  EXPECT_EQ(ThrownBy(100), 49);
  EXPECT_EQ(InternalErrorCode, 49);
  EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  EXPECT_EQ(ErrorMessageBuffer[1], 'x');
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(TickProgressTest, AfterAnInterruptWasRaisedCode100StillReachesTheHost) {
  RequestInterrupt();
  EXPECT_EQ(ThrownBy(1), 49);
  EXPECT_EQ(ThrownBy(1), -1);  // error set: code 1 returns at once
  EXPECT_EQ(ThrownBy(100), -1);
  EXPECT_EQ(g_calls, (std::vector<int>{100}));
}

TEST_F(TickProgressTest, AfterAFailureOnlyCode1IsSwallowed) {
  InternalErrorCode = ZEP_ERR_TEMPLATE_FILE;
  // Starting from -5 proves that the 0 checked below was really returned.
  int result = -5;
  EXPECT_EQ(ThrownBy(1, &result), -1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ThrownBy(40), -1);
  EXPECT_EQ(g_calls, (std::vector<int>{40}));
}

TEST_F(TickProgressTest, WithoutACallbackReturnsZero) {
  ProgressCallback.store(nullptr);
  int result = -5;
  EXPECT_EQ(ThrownBy(60, &result), -1);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ProgressGuardState().IsBusy());
}

TEST_F(TickProgressTest, JobStartClearsTheInterrupt) {
  RequestInterrupt();
  ResetJobState();
  EXPECT_EQ(ThrownBy(1), -1);
  EXPECT_EQ(InternalErrorCode, 0);
}

TEST(TickProgressThreads, InterruptFromAnotherThreadEndsAPollingLoop) {
  ProgressCallback.store(nullptr);
  // Makes the other thread wait until polling is about to start. The request may land before or
  // after the first call; either way a later poll sees it. InternalErrorCode must be 0 on entry,
  // because code 1 returns early once an error is set and the loop would never end.
  std::atomic<bool> polling{false};
  std::thread host([&] {
    while (!polling.load()) std::this_thread::yield();
    RequestInterrupt();
  });
  int thrown = -1;
  try {
    for (;;) {
      polling.store(true);
      TickProgress(1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  } catch (CoreException e) {
    thrown = static_cast<int>(e);
  }
  // The thread must be joined before its object is destroyed, or the program terminates.
  host.join();
  EXPECT_EQ(thrown, 49);
  EXPECT_EQ(InternalErrorCode, 49);
}

}  // namespace
