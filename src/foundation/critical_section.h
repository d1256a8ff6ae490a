// A busy marker, not an operating-system lock: it only records that a guarded
// operation is running. Nothing waits on it.
#pragma once

#include <atomic>
#include <cstdint>

class QVCriticalSection {
 public:
  QVCriticalSection() = default;
  virtual ~QVCriticalSection() = default;
  QVCriticalSection(const QVCriticalSection&) = delete;
  QVCriticalSection& operator=(const QVCriticalSection&) = delete;

  void Enter() { busy.store(1, std::memory_order_relaxed); }
  void Leave() { busy.store(0, std::memory_order_relaxed); }
  bool IsBusy() const { return busy.load(std::memory_order_relaxed) != 0; }

 private:
  std::atomic<uint8_t> busy{0};
};
