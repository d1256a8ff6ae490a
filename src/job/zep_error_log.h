// The job's timing log. The pipeline passes it timing labels at the ends of
// its stages. It records nothing; when the environment variable
// QVZEP_STAGE_TIMES is set (to anything but "" or "0") at the job's start,
// each label is written to the standard error stream with the wall and
// processor time since the previous label (or the log's making), and the
// time after the last label when the log is destroyed at the job's end, so
// that a host can show where a job's time goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "foundation/small_block_pool.h"

class ZEPErrorLog : public PoolObject {
 public:
  static constexpr int kTimerCount = 10;

  ZEPErrorLog();
  virtual ~ZEPErrorLog();
  ZEPErrorLog(const ZEPErrorLog&) = delete;
  ZEPErrorLog& operator=(const ZEPErrorLog&) = delete;

  void StartTimer(int32_t timer);
  void StartTimer(const char* label);
  void LogElapsed(const char* label, int32_t timer);

  std::clock_t StartClock() const { return startClock_; }
  int32_t Timer(int index) const { return timers_[index]; }

 private:
  std::clock_t startClock_;
  int32_t timers_[kTimerCount] = {};
  bool showStages_ = false;
  std::clock_t lastClock_;
  std::chrono::steady_clock::time_point lastWall_;

  void ShowStage(const char* text, int length);
};
