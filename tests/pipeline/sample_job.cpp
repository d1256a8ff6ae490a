/*
 * Loads a sample photo and its guide points into a job that can be run directly or turned into a
 * serialized record. The photo bytes stay in the job's own vectors while photos holds raw pointers
 * into them, so front and side must not be resized or reassigned without setting those pointers
 * again.
 */
#include "sample_job.h"

#include <dirent.h>

#include <cstdio>
#include <stdexcept>

#include "job/kob.h"
#include "points_file.h"
#include "support/kob_blob.h"

namespace qvzep_test {

namespace {

std::string SamplePath(const std::string& sample, const char* extension) {
  return std::string(QVZEP_SOURCE_DIR) + "/samples/" + sample + extension;
}

// The sample photo read as a left profile: the ear point "EAL1" (18302)
// lies to the right of "S9  " (18305), as on a face looking left.
const GuidePoint kSidePoints[ZEP_SIDE_POINT_COUNT] = {
    {18301, 250, 190}, {18302, 380, 230}, {18303, 250, 330}, {18304, 200, 250},
    {18305, 210, 280}, {18308, 260, 140}, {18309, 230, 160},
};

}  // namespace

// Throws when the file cannot be opened; an empty file gives an empty vector.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  // The last read is usually short, so n bytes are appended: 150000 bytes arrive as 65536, 65536
  // and 18928.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);
  return bytes;
}

// Meant for comparing two results, since the extra entries cancel out; -1 means the directory
// could not be opened.
int OpenFileDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;  // the same entries ("." and "..", the directory's own) every time
}

SampleJob::SampleJob(decltype(&QVZEP_InitPhotos) initPhotos,
                     decltype(&QVZEP_InitUserPrefs) initPrefs, bool withSide,
                     const std::string& sample)
    : front(ReadFileBytes(SamplePath(sample, ".jpg"))) {
  // Both structures are initialised first, so that this cannot overwrite the fields filled in
  // below.
  initPhotos(&photos);
  initPrefs(&prefs);
  photos.frontData = front.data();
  photos.frontSize = static_cast<uint32_t>(front.size());
  photos.frontKind = ZEP_PHOTO_JPEG;
  std::vector<GuidePoint> points;
  std::string error;
  if (!ReadPointsFile(SamplePath(sample, ".front-points"), ZEP_FRONT_POINT_COUNT, points, error)) {
    throw std::runtime_error(error);
  }
  for (size_t i = 0; i < points.size(); ++i) photos.frontPoints[i] = points[i];
  if (withSide) AddSide(true);
}

void SampleJob::AddSide(bool withPoints) {
  // A copy gives the side photo its own buffer.
  side = front;
  photos.sideData = side.data();
  photos.sideSize = static_cast<uint32_t>(side.size());
  photos.sideKind = ZEP_PHOTO_JPEG;
  for (int i = 0; i < ZEP_SIDE_POINT_COUNT; ++i) {
    photos.sidePoints[i] = withPoints ? kSidePoints[i] : GuidePoint{0, 0, 0};
  }
}

std::vector<uint8_t> SampleJob::AutomaticRecord() const {
  KobBlob blob;
  // The flag is added to those already set. Guide points and preferences are not copied into this
  // record.
  blob.Record().setFlags(blob.Record().flags() | KOBRecord::kFlagAutomaticLocation);
  blob.Attach(KOB::kFrontAttachment, front);
  if (!side.empty()) blob.Attach(KOB::kSideAttachment, side);
  return blob.Bytes();
}

}  // namespace qvzep_test
