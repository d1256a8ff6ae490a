// Stand-in for the pipeline until the controller is built: every job that
// passes its checks ends with ZEP_ERR_STAGE_UNAVAILABLE (result 21).
#include "api/job_pipeline.h"

#include "api/job_state.h"
#include "foundation/error_model.h"

int RunJobWithDataPath(KOB&, void**, int*, const char*) {
  TickProgress(1);
  RaiseError(ZEP_ERR_STAGE_UNAVAILABLE);
}
