// qvzep-run: runs one head-building job through the qvzep library, as a
// host application does. See --help.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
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
  if (QVZEP_Init(&photos, &prefs, nullptr, nullptr, 0, 0, 0, 0, 0, &ShowProgress, 0) != 0) {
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
  prefs = options.prefs.Initial();
  SetLateValues(&options.prefs);

  InstallInterruptHandler();
  void* head = nullptr;
  int headLength = 0;
  const int result = QVZEP(&photos, &prefs, &head, &headLength, DataLocation(options.data).c_str());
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
  return status;
}
