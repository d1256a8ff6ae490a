// Jobs through the shared library, as a host runs them, on the sample data
// set as a directory and as a package: every result a job can reach before
// the first stage that is not built yet, one final progress report on every
// path into the job, and no file left open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sample_job.h"
#include "shared_library.h"

namespace {

using qvzep_test::SampleJob;
using qvzep_test::SharedLibrary;

// Runs a table of guided jobs through the library's function pointers, once with the data set as a
// directory and once as a package, and compares the result codes. The callback that SetUp
// registers appends to this vector, which is global and so has to be cleared before each job. A
// row spoils or replaces something in a fresh sample job. After the run, the result is checked
// against the progress reports, the open file count and the output pointer.
std::vector<int> g_progress;
// The library takes a plain function pointer, which cannot carry state of its own, so the codes go
// to the global vector.
int RecordProgress(int code) {
  g_progress.push_back(code);
  return 0;
}

class SharedLibraryJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A directory without identifier maps and a file that is no package.
    std::string pattern = ::testing::TempDir() + "qvzep_e2e_XXXXXX";
    // mkdtemp overwrites the six X characters in place, so from here on pattern holds the name of
    // the directory it made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    emptyDirectory_ = pattern + "/";
    brokenPackage_ = emptyDirectory_ + "broken.zip";
    std::FILE* file = std::fopen(brokenPackage_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Begins with the letters PK as a zip file does, but no zip structure follows them.
    std::fputs("PK this is no package at all", file);
    std::fclose(file);
  }
  static void TearDownTestSuite() {
    // The file goes first: remove() deletes a directory only when it is empty.
    std::remove(brokenPackage_.c_str());
    std::remove(emptyDirectory_.c_str());
  }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, and returns before Init is called.
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
    ASSERT_EQ(SharedLibrary().Init(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0,
                                   &RecordProgress, 0),
              0);
    g_progress.clear();
  }

  static std::string emptyDirectory_;
  static std::string brokenPackage_;
};

std::string SharedLibraryJobs::emptyDirectory_;
std::string SharedLibraryJobs::brokenPackage_;

// One row of the table: change edits the sample job, the later members replace arguments of Run.
// Members with defaults can be left off only from the end, so the row for nullOutput has to spell
// out the three before it.
struct JobCase {
  const char* name;
  std::function<void(SampleJob&)> change;
  int result;
  bool reachesJob;               // past the checks of the records
  const char* dataPath = nullptr;  // null: the data location under test
  bool nullPhotos = false;
  bool nullPrefs = false;
  bool nullOutput = false;
};

TEST_F(SharedLibraryJobs, EveryResultOfTheGuidedJob) {
  // 4,102 characters with separators in it, so only the length is wrong. The rows keep bare
  // pointers from c_str(), so this string has to outlive the table.
  const std::string tooLong = "/" + std::string(4100, 'd') + "/";
  const std::vector<JobCase> cases = {
      {"no front guide points", [](SampleJob& j) { j.photos.frontPoints[0].code = 0; }, 1,
       false},
      {"side photo without guide points", [](SampleJob& j) { j.AddSide(false); }, 2, false},
      {"no front photo", [](SampleJob& j) { j.photos.frontData = nullptr; }, 3, false},
      {"raw side photo without size",
       [](SampleJob& j) {
         j.AddSide();
         j.photos.sideKind = ZEP_PHOTO_RAW;
       },
       4, false},
      {"no output pointer", [](SampleJob&) {}, 5, false, nullptr, false, false, true},
      {"front photo kind",
       [](SampleJob& j) {
         j.photos.frontKind = 7;
         j.photos.frontWidth = 512;  // a size, so that only the kind is wrong
         j.photos.frontHeight = 600;
       },
       9, false},
      {"no photos record", [](SampleJob&) {}, 9, false, nullptr, true},
      {"front point code", [](SampleJob& j) { j.photos.frontPoints[8].code = 13306; }, 10,
       false},
      {"side point code",
       [](SampleJob& j) {
         j.AddSide();
         j.photos.sidePoints[3].code = 18306;
       },
       11, false},
      {"no preferences record", [](SampleJob&) {}, 12, false, nullptr, false, true},
      {"hair code", [](SampleJob& j) { j.prefs.hairCode = 3; }, 13, false},
      {"hair colour", [](SampleJob& j) { j.prefs.hairColourChoice = 4; }, 14, false},
      {"glasses code", [](SampleJob& j) { j.prefs.specsCode = 5; }, 15, false},
      {"frame colour", [](SampleJob& j) { j.prefs.specsColourChoice = 3; }, 16, false},
      {"data path without separator", [](SampleJob&) {}, 7, true, "sample-data.zip"},
      {"data path longer than 4,095 characters", [](SampleJob&) {}, 7, true, tooLong.c_str()},
      {"broken package", [](SampleJob&) {}, 7, true, brokenPackage_.c_str()},
      {"no identifier maps", [](SampleJob&) {}, 17, true, emptyDirectory_.c_str()},
      {"JPEG front photo that does not decode",
       [](SampleJob& j) { j.photos.frontSize = 2000; },  // header whole, image cut off
       8, true},
      {"valid job, front photo only", [](SampleJob&) {}, 0, true},
      {"valid job whose side photo shows no profile", [](SampleJob& j) { j.AddSide(); }, 4, true},
  };
  for (const char* location : {qvzep_test::kSampleDataDir, qvzep_test::kSampleDataPackage}) {
    // Rows with a dataPath of their own ignore location and therefore run twice on the same input.
    for (const JobCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + location);
      // Built anew for each row, so that one row's change cannot reach the next. It starts without
      // a side photo; rows that need one call AddSide.
      SampleJob job(SharedLibrary().InitPhotos, SharedLibrary().InitUserPrefs, false);
      c.change(job);
      g_progress.clear();
      // Taken right before Run, so descriptors the process already holds cancel out.
      const int filesBefore = qvzep_test::OpenFileDescriptors();
      const int result =
          SharedLibrary().Run(c.nullPhotos ? nullptr : &job.photos,
                              c.nullPrefs ? nullptr : &job.prefs,
                              c.nullOutput ? nullptr : &job.out, &job.outLen,
                              c.dataPath != nullptr ? c.dataPath : location);
      EXPECT_EQ(result, c.result);
      // Jobs that get past the record checks report 100 once even when they then fail, for example
      // with 7, 8 or 17. Jobs refused earlier never report it.
      EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), 100), c.reachesJob ? 1 : 0);
      if (c.reachesJob) {
        // The count alone would accept a 100 followed by other reports; it also has to be the last
        // one.
        EXPECT_EQ(g_progress.back(), 100);
      }
      EXPECT_EQ(qvzep_test::OpenFileDescriptors(), filesBefore);
      EXPECT_EQ(job.out != nullptr, result == 0);  // a buffer only with a head
      // Called for failed jobs as well, where the pointer handed over is expected to be null.
      SharedLibrary().Free(job.out);
    }
  }
}

}  // namespace
