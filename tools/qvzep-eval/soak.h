// The memory soak: many guided front jobs of one person in this process.
// The resident size after job 10 is the base; the run fails when a later
// job leaves the process more than 2 MB above it, or with more open files.
#pragma once

#include <string>

#include "eval_person.h"

namespace qvzep_eval {

// Prints the resident size every 100 jobs; returns 0 when within bounds,
// 1 otherwise (or when a job does not end with 0).
int Soak(const EvalPerson& person, const std::string& data, int jobs);

}  // namespace qvzep_eval
