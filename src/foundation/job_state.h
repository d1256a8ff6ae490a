// Job-wide state shared by every subsystem: the interrupt flag, the host's
// progress callback and the progress/interrupt checkpoint.
//
// One job runs at a time. The job runs on the host's calling thread; another
// host thread may set the interrupt flag while it runs, so the flag is atomic.
//
// It sits at the bottom of the layers, beside the error model, so that every
// layer may reach the checkpoint. The rest of the job-wide state: the live
// copies of the host's records and their readers and writer in
// api/live_records.h, the job wrapper in api/qv_thread.h and the timing log
// in job/zep_error_log.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/critical_section.h"

using ProgressCallbackFn = int (*)(int code);

// 1 after QVZEP_Interrupt; cleared when a job starts.
extern std::atomic<uint8_t> InterruptFlag;

// The host's progress callback; null = none.
extern std::atomic<ProgressCallbackFn> ProgressCallback;

// The progress and interrupt checkpoint. Codes: 1 (a step done), 40, 60, 80
// (a wait for late values begins) and 100 (the job ends).
//  - With the interrupt flag set and no internal error code yet: sets code 49
//    with an empty text and throws CoreException 49, whatever the code.
//  - With an internal error code already set, a call with code 1 returns 0
//    without reaching the host; other codes still reach it.
//  - Otherwise calls the progress callback (when installed) and returns its
//    result, or 0.
int TickProgress(int code);

// The guard marked busy while the progress callback runs (made on first use).
const QVCriticalSection& ProgressGuardState();

// Sets the interrupt flag (what QVZEP_Interrupt does).
void RequestInterrupt();

// Job start: interrupt flag, internal error code, message buffer and the
// record of a failed allocation cleared.
void ResetJobState();

// The library serves one job at a time. A job entry (QVZEP, QVZEP_with_kob),
// QVZEP_Init and QVZEP_Release hold the library for as long as they run;
// while it is held, another of them is refused at once (ZEP_RESULT_BUSY)
// and touches nothing. QVZEP_Interrupt, QVZEP_LiveUpdate and the functions
// that only fill the host's records need no claim.
class LibraryClaim {
 public:
  LibraryClaim();
  ~LibraryClaim();
  LibraryClaim(const LibraryClaim&) = delete;
  LibraryClaim& operator=(const LibraryClaim&) = delete;

  // True when this claim holds the library (it was free).
  bool Held() const { return held_; }

 private:
  bool held_;
};
