// The four kinds of job the evaluation runs through the public interface:
// with or without guide points, with or without the side photo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval_person.h"

namespace qvzep_eval {

enum class JobMode { kGuidedFront, kGuidedFrontSide, kAutoFront, kAutoFrontSide };
constexpr JobMode kAllModes[] = {JobMode::kGuidedFront, JobMode::kGuidedFrontSide,
                                 JobMode::kAutoFront, JobMode::kAutoFrontSide};
constexpr int kModeCount = 4;

const char* ModeName(JobMode mode);
// The mode's name in file names and on the command line: guided-front,
// guided-front-side, auto-front, auto-front-side.
const char* ModeKey(JobMode mode);
bool Guided(JobMode mode);
bool WithSide(JobMode mode);

struct JobOutcome {
  int result = -1;
  std::vector<uint8_t> head;  // the head file (result 0)
  double seconds = 0;         // processor time of the QVZEP call
};

// Runs one job of the person with the default preferences and the data
// location `data` (a directory ending in '/' or a package): a guided job
// through QVZEP, an automatic one as a serialized job through
// QVZEP_with_kob (serialized_job.h).
JobOutcome RunJob(const EvalPerson& person, JobMode mode, const std::string& data);

}  // namespace qvzep_eval
