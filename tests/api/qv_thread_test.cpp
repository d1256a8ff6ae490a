#include "api/qv_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "job/zep_error_log.h"

namespace {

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
  EXPECT_EQ(trace, "rc");
  EXPECT_TRUE(thread.IsFinished());

  // Init clears the completion routine and the finished flag.
  thread.Init(&Append, &trace, 0, 0, 0);
  EXPECT_FALSE(thread.IsFinished());
  thread.Run();
  EXPECT_EQ(trace, "rcr");
}

TEST(ZEPErrorLog, StartsWithZeroTimersAndRecordsNothing) {
  ZEPErrorLog log;
  log.StartTimer(3);
  log.StartTimer("M: Recon time ");
  log.LogElapsed("M: Modelling time ", 3);
  for (int i = 0; i < ZEPErrorLog::kTimerCount; ++i) EXPECT_EQ(log.Timer(i), 0);
}

}  // namespace
