/*
 * Counts allocations passing through a pair of malloc hooks and makes a chosen one fail. The
 * runners arm the counter, run the job and compare the held allocations before and after; all
 * state is global, so only one run can be measured at a time.
 */
#include "allocation_failures.h"

#include <atomic>
#include <cstdlib>

namespace allocation_failures {

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_failAt{0};
std::atomic<bool> g_reached{false};
std::atomic<bool> g_refuseAll{false};
std::atomic<int64_t> g_outstanding{0};

}  // namespace

void* Malloc(size_t size) {
  // Refused requests are not counted, so they do not shift the numbering.
  if (g_refuseAll.load(std::memory_order_relaxed)) return nullptr;
  // Numbers start at 1, which is why a failAt of 0 matches none.
  const uint64_t number = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  if (number == g_failAt.load(std::memory_order_relaxed)) {
    g_reached.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  void* pointer = std::malloc(size);
  // Only successful allocations count, so each is balanced by one Free.
  if (pointer != nullptr) g_outstanding.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void Free(void* pointer) {
  if (pointer == nullptr) return;
  g_outstanding.fetch_sub(1, std::memory_order_relaxed);
  std::free(pointer);
}

uint64_t Count() { return g_count.load(std::memory_order_relaxed); }
int64_t Outstanding() { return g_outstanding.load(std::memory_order_relaxed); }

// The outstanding count is not reset, as earlier blocks may still be held; leaks are therefore
// differences.
void Arm(uint64_t failAt) {
  g_count.store(0, std::memory_order_relaxed);
  g_reached.store(false, std::memory_order_relaxed);
  g_failAt.store(failAt, std::memory_order_relaxed);
}

void RefuseAll(bool refuse) { g_refuseAll.store(refuse, std::memory_order_relaxed); }

uint64_t CountAllocations(const JobFn& job, Outcome& outcome) {
  const int64_t before = Outstanding();
  Arm(0);
  outcome.point = 0;
  outcome.result = job();
  const uint64_t count = Count();
  outcome.leaked = Outstanding() - before;
  return count;
}

Outcome RunFailingAt(const JobFn& job, uint64_t point) {
  const int64_t before = Outstanding();
  Outcome outcome;
  outcome.point = point;
  Arm(point);
  outcome.result = job();
  outcome.reached = g_reached.load(std::memory_order_relaxed);
  // Disarms the hooks so that later allocations cannot hit the point.
  Arm(0);
  outcome.leaked = Outstanding() - before;
  return outcome;
}

std::vector<uint64_t> SamplePoints(uint64_t total, uint64_t count, uint64_t seed) {
  std::vector<uint64_t> points;
  if (count >= total) {
    for (uint64_t p = 1; p <= total; ++p) points.push_back(p);
    return points;
  }
  // Selection sampling (each point kept with the probability that leaves
  // exactly `count`), driven by a 64-bit xorshift generator.
  uint64_t state = seed != 0 ? seed : 0x9E3779B97F4A7C15ull;
  uint64_t needed = count;
  for (uint64_t p = 1; p <= total && needed > 0; ++p) {
    // Zero would stay zero under these shifts, hence the substitute for a zero seed.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const uint64_t left = total - p + 1;
    // For 2 of 5, point 1 is kept if state % 5 is below 2. Once left equals needed, every
    // remaining point is kept, so the count is always reached.
    if (state % left < needed) {
      points.push_back(p);
      --needed;
    }
  }
  return points;
}

}  // namespace allocation_failures
