// The evaluation's clock: the library stamps each head file (its header
// and the creation record's "CTIM") with time(); here time() answers one
// fixed instant, 2026-01-01 00:00:00 UTC, so that two runs of the same job
// write the same bytes. The job timings use the steady clock, which this
// does not touch.
#include <ctime>

extern "C" std::time_t time(std::time_t* out) {
  constexpr std::time_t kFixedTime = 1767225600;
  if (out != nullptr) *out = kFixedTime;
  return kFixedTime;
}
