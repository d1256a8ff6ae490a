// Allocation-failure runs: a job is run once per allocation point with the
// host's malloc hook failing exactly that allocation, as a host whose
// memory runs out at the worst moment would see it. The hooks are a host's
// own (QVZEP_Init); they refuse the library's memory arena, so every
// allocation of a job, small ones included, reaches them and can fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace allocation_failures {

// The hooks to hand to QVZEP_Init.
void* Malloc(size_t size);
void Free(void* pointer);

// Allocations through the hooks since the last Arm, and the allocations
// still held.
uint64_t Count();
int64_t Outstanding();

// From now on the hooks count from 0 and fail allocation number failAt
// (1-based) once; 0 fails none.
void Arm(uint64_t failAt);

// Refuses every request while set (for taking the hooks without an arena).
void RefuseAll(bool refuse);

struct Outcome {
  uint64_t point = 0;  // the failed allocation; 0 for the counting run
  int result = 0;      // what the job returned
  int64_t leaked = 0;  // allocations still held after the job was cleaned up
  bool reached = false;  // the job came as far as the failing allocation
};

// What one run of the job does: runs it, releases its output, and returns
// the job's result.
using JobFn = std::function<int()>;

// The counting run: the job once with no failure; its allocation count.
uint64_t CountAllocations(const JobFn& job, Outcome& outcome);

// The job once with allocation `point` failing.
Outcome RunFailingAt(const JobFn& job, uint64_t point);

// `count` distinct points of 1..total chosen by a fixed generator from the
// seed, in ascending order (all of them when count >= total).
std::vector<uint64_t> SamplePoints(uint64_t total, uint64_t count, uint64_t seed);

}  // namespace allocation_failures
