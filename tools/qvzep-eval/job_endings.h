// Where the failing jobs ended: one row per kind of job, result, stage and
// internal error code, with the number of jobs.
#pragma once

#include <string>
#include <vector>

#include "summary.h"

namespace qvzep_eval {

// A Markdown table (with a heading line); empty when every job ended with 0.
std::string JobEndingsMarkdown(const std::vector<JobRecord>& records);

}  // namespace qvzep_eval
