// Jobs on copies of the sample data set that a careless or hostile
// installation has changed: FIFOs in place of data files or of the package,
// and a link that leads out of the data directory. Every job ends at once
// with the result of the file it could not read; none waits for a writer,
// none reads a file outside the data location.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "foundation/error_model.h"
#include "qvzep.h"
#include "recording_stages.h"
#include "sample_job.h"

namespace {

using qvzep_test::RecordingStages;
using qvzep_test::SampleJob;

// A fresh copy of the sample data set (and its package) below the system's
// temporary directory, removed at the end.
class DataCopy {
 public:
  DataCopy() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/qvzep-hostile-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern + "/";
    Run("mkdir '" + root_ + "data' && cp -r '" + qvzep_test::kSampleDataDir + ".' '" + root_ +
        "data/' && cp '" + qvzep_test::kSampleDataPackage + "' '" + root_ + "package.zip'");
  }
  ~DataCopy() {
    if (!root_.empty()) Run("rm -rf '" + root_ + "'");
  }
  DataCopy(const DataCopy&) = delete;
  DataCopy& operator=(const DataCopy&) = delete;

  std::string operator/(const std::string& name) const { return root_ + name; }
  void MakeFifo(const std::string& name) const {
    unlink((root_ + name).c_str());
    ASSERT_EQ(mkfifo((root_ + name).c_str(), 0600), 0) << name;
  }
  static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

 private:
  std::string root_;
};

// Opening every FIFO below the directory for writing, without blocking,
// releases a reader that waits in open.
void ReleaseFifoReaders(const DataCopy& copy) {
  for (const char* name : {"data/uid2qvid.txt", "data/hquf.qvh", "data/mouth.bmp",
                           "fifo.zip", "uid2qvid.txt"}) {
    const int fd = open((copy / name).c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
}

class HostileDataLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
  }
};

TEST_F(HostileDataLocation, JobsEndWithTheResultOfTheFileTheyCannotRead) {
  const struct {
    const char* name;
    std::function<void(const DataCopy&)> change;
    const char* dataPath;  // below the copy
    int result;
  } cases[] = {
      {"a FIFO as the code map", [](const DataCopy& c) { c.MakeFifo("data/uid2qvid.txt"); },
       "data/", ZEP_RESULT_FAILED},
      {"a FIFO as the head template", [](const DataCopy& c) { c.MakeFifo("data/hquf.qvh"); },
       "data/", ZEP_RESULT_FAILED},
      {"a FIFO as a texture image", [](const DataCopy& c) { c.MakeFifo("data/mouth.bmp"); },
       "data/", ZEP_RESULT_DATA_FILES},
      {"a FIFO as the package", [](const DataCopy& c) { c.MakeFifo("fifo.zip"); }, "fifo.zip",
       ZEP_RESULT_DATA_FILES},
      // Passed over: the package's own map is read.
      {"a FIFO named like a map next to the package",
       [](const DataCopy& c) { c.MakeFifo("uid2qvid.txt"); }, "package.zip", ZEP_RESULT_OK},
      // up -> .. and the name map's head templates named through it: the
      // template outside the data directory is not read.
      {"a link out of the data directory",
       [](const DataCopy& c) {
         DataCopy::Run("mkdir '" + c / "outside" + "' && cp '" + c / "data/hquf.qvh" + "' '" +
                       c / "outside/secret.qvh" + "' && ln -s .. '" + c / "data/up" + "'");
         DataCopy::Run("sed -i 's#^\\(HQU[FG]\\|HMAT\\),.*#\\1,up/outside/secret.qvh#' '" +
                       c / "data/qvid2qvhname.txt" + "'");
       },
       "data/", ZEP_RESULT_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataCopy copy;
    c.change(copy);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
    RecordingStages stages;
    const std::string dataPath = copy / c.dataPath;
    auto finished = std::async(std::launch::async, [&] {
      return QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, dataPath.c_str());
    });
    // The job ends at once; the bound only keeps a hang from stalling the
    // test run.
    if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the job still waits after 20 s";
      ReleaseFifoReaders(copy);
    }
    EXPECT_EQ(finished.get(), c.result);
    QVZEP_Free(job.out);
  }
}

}  // namespace
