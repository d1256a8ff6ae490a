/*
 * Tallies the failing jobs in an ordered map keyed by mode, result, stage and code, then prints
 * one Markdown row for each distinct key with its count.
 */
#include "job_endings.h"

#include <map>
#include <tuple>

namespace qvzep_eval {

std::string JobEndingsMarkdown(const std::vector<JobRecord>& records) {
  using Ending = std::tuple<int, int, std::string, int>;  // mode, result, stage, code
  // The key's field order sorts the rows, by mode first, then result, stage and code, whatever
  // order the records come in.
  std::map<Ending, int> jobs;
  for (const JobRecord& r : records) {
    if (r.result == 0) continue;
    jobs[Ending{static_cast<int>(r.mode), r.result, r.endedBy, r.endCode}] += 1;
  }
  if (jobs.empty()) return "";
  std::string out =
      "\n| failing job | result | stage that set the internal code | internal code | jobs |\n"
      "|---|---|---|---|---|\n";
  for (const auto& [ending, count] : jobs) {
    const auto& [mode, result, stage, code] = ending;
    out += std::string("| ") + ModeName(static_cast<JobMode>(mode)) + " | " +
           std::to_string(result) + " | " + (stage.empty() ? "(none)" : stage) + " | " +
           std::to_string(code) + " | " + std::to_string(count) + " |\n";
  }
  return out;
}

}  // namespace qvzep_eval
