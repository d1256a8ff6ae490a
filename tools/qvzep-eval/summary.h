// The evaluation's records (one per job) and what is written of them: the
// JSON records and summary, and the Markdown table of the summary against
// the targets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "head_measures.h"
#include "job_modes.h"

namespace qvzep_eval {

struct JobRecord {
  uint64_t seed = 0;
  JobMode mode = JobMode::kGuidedFront;
  int result = -1;
  double seconds = 0;
  double frontPointError = -1;    // mean over the front points, / D; -1: not analysed
  double sideProfileError = -1;   // mean over DN1-DN47, / D_s; -1: not analysed
  std::string endedBy;  // the stage that set the internal error code (failures)
  int endCode = 0;      // that code
  HeadMeasures measures;  // result 0 only
};

// Medians and counts over the records; a figure without a job to measure
// is absent (JSON null).
struct Summary {
  int jobs = 0;
  std::map<int, int> results;
  std::map<int, std::array<int, kModeCount>> resultsByMode;  // jobs per result and mode
  int unnamedResults = 0;  // results the failure table does not name
  std::map<std::string, double> figures;  // by JSON key
  int magentaTexels = 0;
  int nanHeads = 0;
  int unreadableHeads = 0;
  bool identicalReruns = false;
  std::map<std::string, double> stageSeconds;  // median per stage, guided front + side
};

// `analysed`: medians of the per-photo 2D errors of the analyses, keyed as
// in the summary ("front_points_median_D", "side_dn_median_Ds"), when
// measured.
double Median(std::vector<double> values);

Summary Summarise(const std::vector<JobRecord>& records,
                  const std::map<std::string, double>& analysed, bool identicalReruns);

std::string RecordsJson(const std::vector<JobRecord>& records);
std::string SummaryJson(const Summary& summary);
std::string SummaryMarkdown(const Summary& summary, int persons, uint64_t firstSeed);

}  // namespace qvzep_eval
