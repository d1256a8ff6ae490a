// Jobs on a sample photo (samples/grace_hopper.jpg unless another sample
// of samples/ is named, with its nine guide points), with the same photo as
// a left profile when asked, and the paths of the sample data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvzep.h"
#include "support/build_paths.h"

namespace qvzep_test {

#if defined(QVZEP_SAMPLE_DATA_DIR)
constexpr bool kHaveSampleData = true;
inline const char* const kSampleDataDir = QVZEP_SAMPLE_DATA_DIR;
inline const char* const kSampleDataPackage = QVZEP_SAMPLE_DATA_PACKAGE;
#else
constexpr bool kHaveSampleData = false;
constexpr const char* kSampleDataDir = "";
constexpr const char* kSampleDataPackage = "";
#endif

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The number of file descriptors the process has open.
int OpenFileDescriptors();

struct SampleJob {
  // initPhotos and initPrefs: the library's own functions (static or shared).
  // sample: the name of the photo in samples/ (NAME.jpg, NAME.front-points).
  SampleJob(decltype(&QVZEP_InitPhotos) initPhotos, decltype(&QVZEP_InitUserPrefs) initPrefs,
            bool withSide, const std::string& sample = "grace_hopper");
  SampleJob(const SampleJob&) = delete;
  SampleJob& operator=(const SampleJob&) = delete;

  // The sample photo as a left profile (JPEG), with its seven guide points
  // or without any.
  void AddSide(bool withPoints = true);

  // The job as a serialized record that asks for automatic location, with
  // the front photo and the side photo (when there is one) attached.
  std::vector<uint8_t> AutomaticRecord() const;

  std::vector<uint8_t> front;
  std::vector<uint8_t> side;
  InputPhotos photos;
  UserPrefs prefs;
  void* out = nullptr;
  int outLen = -1;
};

}  // namespace qvzep_test
