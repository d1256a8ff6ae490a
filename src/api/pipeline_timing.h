// The timing labels that the controllers pass to the job's timing log at
// fixed points of the pipeline ("M: Recon time " and the like).
#pragma once

#include "job/zep_error_log.h"

inline void LogStageTime(ZEPErrorLog* log, const char* label) {
  if (log != nullptr) log->LogElapsed(label, 0);
}
