/*
 * Repeats one guided front job in this process and compares the resident size and the open files
 * with those after a base job. Growth up to the base job is not judged; after it, the highest size
 * counts for memory and the last job's count for files.
 */
#include "soak.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

#include "job_modes.h"

namespace qvzep_eval {
namespace {

constexpr int kBaseJob = 10;
constexpr long kAllowedGrowth = 2L << 20;

long ResidentBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return -1;
  long size = 0, resident = -1;
  // The first two fields of statm are the total and the resident size in pages, hence the page
  // size below.
  if (std::fscanf(file, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(file);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

int OpenFiles() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  // Includes the dot entries and the directory's own descriptor. They add the same amount every
  // time, so comparing two counts still works.
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

}  // namespace

int Soak(const EvalPerson& person, const std::string& data, int jobs) {
  long base = -1, highest = -1;
  int baseFiles = -1, files = -1;
  for (int job = 1; job <= jobs; ++job) {
    const JobOutcome outcome = RunJob(person, JobMode::kGuidedFront, data);
    if (outcome.result != 0) {
      std::printf("job %d ended with result %d\n", job, outcome.result);
      return 1;
    }
    const long resident = ResidentBytes();
    files = OpenFiles();
    // With fewer than ten jobs the last one becomes the base, so a short soak ends with 0 and a
    // note instead of a verdict.
    if (job == kBaseJob || (job < kBaseJob && job == jobs)) {
      base = resident;
      baseFiles = files;
    }
    if (job > kBaseJob && resident > highest) highest = resident;
    if (job % 100 == 0 || job == jobs || job == kBaseJob) {
      std::printf("job %d: resident %.2f MB, %d files open\n", job, resident / 1048576.0, files);
      std::fflush(stdout);
    }
  }
  if (base < 0 || jobs <= kBaseJob) {
    std::printf("fewer than %d jobs: no growth measured\n", kBaseJob + 1);
    return base < 0 ? 1 : 0;
  }
  const long growth = highest - base;
  std::printf("highest resident size after job %d: %+.3f MB from job %d (allowed %.0f MB); "
              "open files %d -> %d\n",
              kBaseJob, growth / 1048576.0, kBaseJob, kAllowedGrowth / 1048576.0, baseFiles, files);
  return growth <= kAllowedGrowth && files == baseFiles ? 0 : 1;
}

}  // namespace qvzep_eval
