/*
 * Checks that QVThread calls its routine and then its completion routine inside Run, and that
 * ZEPErrorLog writes stage lines to stderr only when an environment variable asks for them. The
 * thread tests pass one string to both routines, so the order of the calls can be read from it.
 * For the log its lifetime matters too, because its destructor writes the last line.
 */
#include "api/qv_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "job/zep_error_log.h"

namespace {

// The argument is the test's own string, which has to outlive Run.
void Append(void* text) { *static_cast<std::string*>(text) += "r"; }
void AppendDone(void* text) { *static_cast<std::string*>(text) += "c"; }

TEST(QVThread, RunWithoutRoutineOnlySetsFinished) {
  QVThread thread;
  thread.Init(nullptr, nullptr, 5, 8, 65536);
  EXPECT_FALSE(thread.IsFinished());
  thread.Run();
  EXPECT_TRUE(thread.IsFinished());
}

TEST(QVThread, RunsRoutineThenCompletionOnTheCallingThread) {
  std::string trace;
  QVThread thread;
  thread.Init(&Append, &trace, 5, 8, 65536);
  thread.SetCompletion(&AppendDone, &trace);
  thread.Run();
  // No join is needed before this check, since both routines have finished when Run returns.
  EXPECT_EQ(trace, "rc");
  EXPECT_TRUE(thread.IsFinished());

  // Init clears the completion routine and the finished flag.
  thread.Init(&Append, &trace, 0, 0, 0);
  EXPECT_FALSE(thread.IsFinished());
  thread.Run();
  // Only one more "r": the completion routine set earlier is gone after Init.
  EXPECT_EQ(trace, "rcr");
}

TEST(ZEPErrorLog, StartsWithZeroTimersAndRecordsNothing) {
  ZEPErrorLog log;
  log.StartTimer(3);
  log.StartTimer("M: Recon time ");
  log.LogElapsed("M: Modelling time ", 3);
  // The timers stay at 0 even after being started, so they cannot be used to measure anything.
  for (int i = 0; i < ZEPErrorLog::kTimerCount; ++i) EXPECT_EQ(log.Timer(i), 0);
}

// The stage lines: written only when QVZEP_STAGE_TIMES asks for them, one
// per label (its text without "M: " and the trailing colon and blanks) and
// one for the rest of the job when the log goes.
TEST(ZEPErrorLog, WritesStageTimesOnlyWhenAsked) {
  struct Case {
    const char* value;  // null: not set
    bool shown;
  };
  // An empty value and "0" count as not asked for, just like a variable that is not set.
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(not set)" : c.value);
    if (c.value == nullptr) {
      unsetenv("QVZEP_STAGE_TIMES");
    } else {
      setenv("QVZEP_STAGE_TIMES", c.value, 1);
    }
    testing::internal::CaptureStderr();
    {
      // Created after the variable is set, and destroyed before the captured text is fetched, so
      // that the closing line is part of it.
      ZEPErrorLog log;
      log.LogElapsed("M: Front.DoAnalysisMetaData (C): ", 0);
      log.LogElapsed("M: Recon time ", 0);
      log.LogElapsed("LocateFace time:", 5);
    }
    const std::string text = testing::internal::GetCapturedStderr();
    if (!c.shown) {
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_NE(text.find("stage Front.DoAnalysisMetaData (C) "), std::string::npos) << text;
    EXPECT_NE(text.find("stage Recon time "), std::string::npos) << text;
    EXPECT_NE(text.find("stage LocateFace time "), std::string::npos) << text;
    EXPECT_NE(text.find("stage rest of the job (head file) "), std::string::npos) << text;
    EXPECT_EQ(text.find("M:"), std::string::npos) << text;
    // Three lines come from LogElapsed and the fourth from the destructor.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  }
  // Later tests in the same process must not inherit the setting.
  unsetenv("QVZEP_STAGE_TIMES");
}

}  // namespace
