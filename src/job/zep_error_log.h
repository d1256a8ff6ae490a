// The job's timing log. The pipeline passes it timing labels at fixed
// points; its operations record nothing.
#pragma once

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
};
