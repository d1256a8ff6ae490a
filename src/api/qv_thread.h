// The wrapper through which QVZEP runs its job. It starts no thread: Run
// calls the routine on the calling thread.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVThread : public PoolObject {
 public:
  using Routine = void (*)(void* argument);

  QVThread() = default;
  virtual ~QVThread();
  QVThread(const QVThread&) = delete;
  QVThread& operator=(const QVThread&) = delete;

  // Stores the routine and its argument and clears the completion routine,
  // its argument and the finished flag. The three ints (a priority, a
  // stack size and a flag word in other builds) are ignored.
  void Init(Routine routine, void* argument, int32_t, int32_t, int32_t);

  // A routine called after the main one, with its own argument.
  void SetCompletion(Routine routine, void* argument);

  // Calls the routine (when set), then the completion routine (when set),
  // then sets the finished flag.
  void Run();

  bool IsFinished() const { return finished_ != 0; }

 private:
  Routine routine_ = nullptr;
  void* argument_ = nullptr;
  Routine completion_ = nullptr;
  void* completionArgument_ = nullptr;
  uint8_t finished_ = 0;
};
