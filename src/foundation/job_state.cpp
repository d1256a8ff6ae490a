/*
 * Holds the process-wide flags that let a running job be interrupted, report progress and exclude
 * other jobs. The job polls the interrupt flag at its checkpoints, so a request takes effect only
 * at the next one. The flag stays set until the job state is reset.
 */
#include "foundation/job_state.h"

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"

std::atomic<uint8_t> InterruptFlag{0};
std::atomic<ProgressCallbackFn> ProgressCallback{nullptr};

namespace {

// Made on first use, destroyed at process exit.
std::atomic<bool> LibraryBusy{false};

QVCriticalSection& ProgressGuard() {
  static QVCriticalSection guard;
  return guard;
}

}  // namespace

const QVCriticalSection& ProgressGuardState() { return ProgressGuard(); }

int TickProgress(int code) {
  if (InterruptFlag.load(std::memory_order_acquire) != 0) {
    // Throws only while no error is recorded, so checkpoints reached after the first throw do not
    // raise it again; code 100 then still reaches the callback.
    if (InternalErrorCode == 0) ThrowCoreException(ZEP_ERR_INTERRUPTED, ErrorText::Empty);
    if (code == 1) return 0;
  } else if (InternalErrorCode != 0 && code == 1) {
    return 0;
  }

  QVCriticalSection& guard = ProgressGuard();
  guard.Enter();
  int result = 0;
  if (ProgressCallbackFn callback = ProgressCallback.load(std::memory_order_acquire)) {
    result = callback(code);
  }
  guard.Leave();
  return result;
}

void RequestInterrupt() { InterruptFlag.store(1, std::memory_order_release); }

void ResetJobState() {
  InterruptFlag.store(0, std::memory_order_release);
  ClearErrorState();
  ClearAllocationFailure();
}

LibraryClaim::LibraryClaim() {
  bool expected = false;
  // A single atomic exchange, so of two simultaneous claims just one succeeds.
  held_ = LibraryBusy.compare_exchange_strong(expected, true, std::memory_order_acquire,
                                              std::memory_order_relaxed);
}

LibraryClaim::~LibraryClaim() {
  // A refused claim must leave the flag alone, or it would release the library under its current
  // holder.
  if (held_) LibraryBusy.store(false, std::memory_order_release);
}
