/*
 * Prints one line per stage to standard error, if the environment asked for it when the log was
 * made. The constructor sets two clock marks and ShowStage moves them on after each line, so the
 * printed spans adjoin without gaps. StartTimer does nothing, so no span depends on it.
 */
#include "job/zep_error_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool StageTimesAsked() {
  const char* value = std::getenv("QVZEP_STAGE_TIMES");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The stage text of a timing label: without the leading "M: " and the
// trailing colons and blanks.
const char* StageTextStart(const char* label) {
  return std::strncmp(label, "M: ", 3) == 0 ? label + 3 : label;
}

// Goes with StageTextStart's pointer, as the label itself is not cut: "LocateFace time:" gives 15,
// without its colon.
int StageTextLength(const char* label) {
  const char* start = StageTextStart(label);
  size_t n = std::strlen(start);
  while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == ':')) --n;
  return static_cast<int>(n);
}

}  // namespace

ZEPErrorLog::ZEPErrorLog()
    : startClock_(std::clock()),
      showStages_(StageTimesAsked()),
      lastClock_(startClock_),
      lastWall_(std::chrono::steady_clock::now()) {}

ZEPErrorLog::~ZEPErrorLog() {
  static const char kRest[] = "rest of the job (head file)";
  if (showStages_) ShowStage(kRest, static_cast<int>(sizeof kRest - 1));
}

void ZEPErrorLog::StartTimer(int32_t) {}

void ZEPErrorLog::StartTimer(const char*) {}

void ZEPErrorLog::LogElapsed(const char* label, int32_t) {
  if (showStages_ && label != nullptr) ShowStage(StageTextStart(label), StageTextLength(label));
}

void ZEPErrorLog::ShowStage(const char* text, int length) {
  const std::clock_t clock = std::clock();
  const auto wall = std::chrono::steady_clock::now();
  const double processorSeconds = static_cast<double>(clock - lastClock_) / CLOCKS_PER_SEC;
  const double wallSeconds = std::chrono::duration<double>(wall - lastWall_).count();
  std::fprintf(stderr, "stage %-45.*s wall %7.3f s  processor %7.3f s\n",
               length, text, wallSeconds, processorSeconds);
  // The marks take the readings made before the print, so printing time counts toward the next
  // stage.
  lastClock_ = clock;
  lastWall_ = wall;
}
