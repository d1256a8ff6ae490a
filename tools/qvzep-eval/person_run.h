// Everything qvzep-eval learns from one person: the records of its jobs,
// the stage times of its guided front + side job, whether its reruns wrote
// the same bytes, and the lines it reports. One person's run depends on
// nothing but the person and the settings, so persons can run in any order
// or in other processes (worker_processes.h) and be gathered in seed order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "eval_person.h"
#include "job_modes.h"
#include "stage_timing.h"
#include "summary.h"

namespace qvzep_eval {

struct PersonSettings {
  std::string data;  // the data location as the library takes it
  std::string out;   // the output directory (its heads/ with keepHeads)
  PhotoSettings photo;
  std::vector<JobMode> modes;
  bool keepHeads = false;
  bool checkReruns = false;  // run each guided job twice and compare the bytes
};

struct PersonRun {
  std::vector<JobRecord> records;  // in the order of the modes; offsets kept
  // Seconds per stage of the guided front + side job, in the stages'
  // order of names, and the rest of the job under "other (...)".
  std::vector<std::pair<std::string, double>> stageSeconds;
  bool identicalReruns = true;
  std::string log;  // one line per job
};

// Draws the person of `seed`, runs its jobs with `capture` installed as the
// pipeline's stages, and measures them. False with a message when the
// person cannot be drawn or a kept file cannot be written.
bool RunPerson(uint64_t seed, const PersonSettings& settings, TimedStages& capture, PersonRun* run,
               std::string* error);

// The run as bytes and back (doubles bit for bit). Reading checks every
// count and length against the bytes it has: false on bytes that are not a
// whole run.
std::vector<uint8_t> PersonRunBytes(const PersonRun& run);
bool ReadPersonRun(const std::vector<uint8_t>& bytes, PersonRun* run);

}  // namespace qvzep_eval
