/*
 * Runs the global reset, then clears the progress callback.
 */
#include "support/job_reset.h"

#include "foundation/job_state.h"

namespace qvzep_test {

void ResetJobState() {
  ::ResetJobState();
  ProgressCallback.store(nullptr);
}

}  // namespace qvzep_test
