// qvzep-run: runs one head-building job through the qvzep library, as a
// host application does. See --help.
#include <sys/stat.h>

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "allocation_failures.h"
#include "options.h"
#include "package_check.h"
#include "photo_file.h"
#include "points_file.h"
#include "progress_display.h"
#include "qvzep.h"
#include "result_texts.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitCantCreate = 73;

extern "C" void OnInterrupt(int) {
  // The handler is reset to the default on entry, so a second Ctrl-C ends
  // the program; the first asks the job to stop at its next checkpoint.
  QVZEP_Interrupt();
}

void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a pending terminal read returns
  sigaction(SIGINT, &action, nullptr);
}

// A data path naming an existing directory is given its trailing separator,
// without which the library would take it for a package.
std::string DataLocation(const std::string& path) {
  struct stat info;
  const char last = path.back();
  if (last != '/' && last != '\\' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return path + "/";
  }
  return path;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void CopyPoints(const std::vector<GuidePoint>& points, GuidePoint* target) {
  for (size_t i = 0; i < points.size(); ++i) target[i] = points[i];
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// After a job that missed a data file: a package with compressed entries is
// the likely cause, since only stored entries are read.
void ExplainPackage(int result, const std::string& data) {
  if (result != ZEP_RESULT_DATA_FILES && result != ZEP_RESULT_FAILED) return;
  const char last = data.back();
  if (last == '/' || last == '\\' || IsDirectory(data)) return;
  const PackageEntryCounts counts = CountPackageEntries(data);
  if (counts.compressed == 0) return;
  std::printf(
      "note: %s holds %d compressed entr%s of %d; only stored (uncompressed) entries are read, "
      "so a data file it should supply was missing. Repack it without compression (zip -0).\n",
      data.c_str(), counts.compressed, counts.compressed == 1 ? "y" : "ies", counts.entries);
}

// --fail-allocations: the job once to count its allocations, then once per
// chosen point with that allocation failing. Every such job must end with
// result 17, hand over no head and leave no allocation behind.
int RunAllocationFailures(const AllocationFailureMode& mode, InputPhotos& photos,
                          const UserPrefs& prefs, const std::string& data) {
  namespace af = allocation_failures;
  const af::JobFn job = [&] {
    UserPrefs jobPrefs = prefs;
    void* head = nullptr;
    int headLength = 0;
    const int result = QVZEP(&photos, &jobPrefs, &head, &headLength, data.c_str());
    if (result != ZEP_RESULT_OK && head != nullptr) {
      std::printf("a job ended with result %d and handed over a head\n", result);
    }
    QVZEP_Free(head);
    return result;
  };
  af::Outcome counting;
  job();  // whatever the library makes once per process
  const uint64_t total = af::CountAllocations(job, counting);
  std::printf("%llu allocation points; without a failure the job ends with result %d\n",
              static_cast<unsigned long long>(total), counting.result);
  const std::vector<uint64_t> points =
      af::SamplePoints(total, mode.count == 0 ? total : mode.count, mode.seed);
  uint64_t unclean = 0;
  for (uint64_t point : points) {
    const af::Outcome o = af::RunFailingAt(job, point);
    if (o.reached && o.result == ZEP_RESULT_FAILED && o.leaked == 0) continue;
    ++unclean;
    std::printf("allocation %llu: result %d, %lld allocations left%s\n",
                static_cast<unsigned long long>(point), o.result,
                static_cast<long long>(o.leaked), o.reached ? "" : ", not reached");
  }
  std::printf("%llu of %llu allocation points tried, %llu not ended cleanly\n",
              static_cast<unsigned long long>(points.size()),
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(unclean));
  return unclean == 0 && counting.leaked == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "qvzep-run: %s\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(HelpText(), stdout);
    return 0;
  }

  PhotoFile front;
  PhotoFile side;
  std::vector<GuidePoint> frontPoints;
  std::vector<GuidePoint> sidePoints;
  const bool hasSide = !options.side.empty();
  if (!ReadPhotoFile(options.front, front, error) ||
      !ReadPointsFile(options.frontPoints, ZEP_FRONT_POINT_COUNT, frontPoints, error) ||
      (hasSide && (!ReadPhotoFile(options.side, side, error) ||
                   !ReadPointsFile(options.sidePoints, ZEP_SIDE_POINT_COUNT, sidePoints,
                                   error)))) {
    std::fprintf(stderr, "qvzep-run: %s\n", error.c_str());
    return kExitNoInput;
  }
  // A partial set would only make the job end with result 1 or 2, saying
  // less about what is missing.
  if (!HasAllPoints(frontPoints, kFrontPointCodes, options.frontPoints, "front", error) ||
      (hasSide && !HasAllPoints(sidePoints, kSidePointCodes, options.sidePoints, "side", error))) {
    std::fprintf(stderr, "qvzep-run: %s\n", error.c_str());
    return kExitNoInput;
  }

  InputPhotos photos;
  UserPrefs prefs;
  const bool failing = options.failAllocations.enabled;
  // Failing allocations: the host's hooks take every allocation (the
  // library's arena is refused) and no progress is shown.
  allocation_failures::RefuseAll(failing);
  const int init = failing ? QVZEP_Init(&photos, &prefs, &allocation_failures::Malloc,
                                        &allocation_failures::Free, 0, 0, 0, 0, 0, nullptr, 0)
                           : QVZEP_Init(&photos, &prefs, nullptr, nullptr, 0, 0, 0, 0, 0,
                                        &ShowProgress, 0);
  allocation_failures::RefuseAll(false);
  if (init != 0) {
    std::fprintf(stderr, "qvzep-run: the library is not ready\n");
    return ZEP_RESULT_FAILED;
  }
  photos.frontData = front.bytes.data();
  photos.frontSize = static_cast<uint32_t>(front.bytes.size());
  photos.frontKind = front.kind;
  CopyPoints(frontPoints, photos.frontPoints);
  if (hasSide) {
    photos.sideData = side.bytes.data();
    photos.sideSize = static_cast<uint32_t>(side.bytes.size());
    photos.sideKind = side.kind;
    CopyPoints(sidePoints, photos.sidePoints);
  }
  if (failing) {
    return RunAllocationFailures(options.failAllocations, photos, options.prefs.Final(),
                                 DataLocation(options.data));
  }
  prefs = options.prefs.Initial();
  SetLateValues(&options.prefs);

  if (options.verbose) {
    // The library's timing log writes a line at the end of each stage.
    setenv("QVZEP_STAGE_TIMES", "1", 1);
    ShowBar(false);
  }

  InstallInterruptHandler();
  void* head = nullptr;
  int headLength = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  const double processorStart = ProcessSeconds();
  const int result = QVZEP(&photos, &prefs, &head, &headLength, DataLocation(options.data).c_str());
  if (options.verbose) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::fprintf(stderr, "%-51s wall %7.3f s  processor %7.3f s\n", "whole job", wall,
                 ProcessSeconds() - processorStart);
  }
  std::signal(SIGINT, SIG_DFL);
  FinishProgress(result == ZEP_RESULT_OK);

  int status = result;
  if (result == ZEP_RESULT_OK) {
    if (WriteFile(options.out, head, static_cast<size_t>(headLength))) {
      std::printf("wrote %s (%d bytes)\n", options.out.c_str(), headLength);
    } else {
      std::fprintf(stderr, "qvzep-run: %s: cannot write the head file\n", options.out.c_str());
      status = kExitCantCreate;
    }
  }
  QVZEP_Free(head);  // also a buffer written before an interrupt

  const ResultText text = DescribeResult(result);
  std::printf("result %d %s: %s\n", result, text.name, text.meaning);
  if (result == ZEP_RESULT_JPEG) {
    // The library decodes only 3-channel colour JPEG photos.
    const struct {
      const std::string& path;
      const PhotoFile& photo;
    } photosGiven[] = {{options.front, front}, {options.side, side}};
    for (const auto& p : photosGiven) {
      if (p.photo.kind != ZEP_PHOTO_JPEG || p.photo.colourChannels == 0 ||
          p.photo.colourChannels == 3) {
        continue;
      }
      std::printf("%s: a %s JPEG photo; the library needs 3-channel colour\n", p.path.c_str(),
                  JpegColourLayout(p.photo.colourChannels).c_str());
    }
  }
  ExplainPackage(result, options.data);
  return status;
}
