// The processor time this process has used, in seconds: job and stage
// timings in processor time are the time on one core, whatever else the
// machine runs meanwhile (a job runs on the calling thread).
#pragma once

#include <time.h>

namespace qvzep_eval {

inline double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace qvzep_eval
