// The part of a job that follows its checks: data location, identifier
// maps, the pipeline controller and the output.
#pragma once

#include "job/kob.h"

// Runs the pipeline on a prepared job record and returns the controller's
// result. Failures inside raise a CoreException, which the job's frame
// (job_entry.cpp) catches and maps.
int RunJobWithDataPath(KOB& record, void** outBuf, int* outLen, const char* dataPath);
