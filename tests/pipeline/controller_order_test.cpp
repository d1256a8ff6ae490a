// The controller and the vision controller with recording stages in place of
// the unbuilt ones: the order of the stage calls in each mode, and the head
// file that the output step writes, read back by qvh-dump.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/job_entry.h"
#include "api/kob.h"
#include "foundation/error_model.h"
#include "qvzep.h"
#include "recording_stages.h"
#include "sample_job.h"
#include "support/kob_blob.h"

namespace {

using qvzep_test::RecordingStages;
using qvzep_test::SampleJob;
using Calls = std::vector<std::string>;

class ControllerOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
  }
};

#if defined(QVH_DUMP_PATH)
// qvh-dump's report of a head file in memory; empty when it cannot read it.
std::string DumpHead(const void* head, int length) {
  std::string path = ::testing::TempDir() + "qvzep_head_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  std::FILE* file = fdopen(fd, "wb");
  std::fwrite(head, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  std::string report;
  if (std::FILE* pipe = popen((std::string(QVH_DUMP_PATH) + " " + path).c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
    if (pclose(pipe) != 0) report.clear();
  }
  std::remove(path.c_str());
  return report;
}
#endif

bool HasGroup(const std::string& report, const char* name) {
  return report.find(std::string("GRPT '") + name + "'") != std::string::npos;
}

TEST_F(ControllerOrder, GuidedJobs) {
  const struct {
    const char* name;
    bool withSide;
    int32_t sexCode;  // 1: gender code 1, whose head has no eyelashes
    Calls calls;
  } cases[] = {
      {"front photo only",
       false,
       1,
       {"DoAnalysisMetaData 0", "MeasurePhotos", "Reconstruct", "DeriveFront 0 photo axis",
        "RunModeller", "RunAppearance", "RunMisc", "CreateLandmarks", "Slice"}},
      // The left profile of the job becomes the right one at loading; its
      // mirror is added as the left one after the analyses.
      {"with a side photo",
       true,
       0,
       {"DoAnalysisMetaData 0", "DoAnalysisReadAsNeed 2", "MeasurePhotos", "Reconstruct",
        "DeriveFront 0", "DeriveRight 2", "DeriveLeft 1", "RunModeller", "RunAppearance",
        "RunMisc", "CreateLandmarks"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, c.withSide);
    job.prefs.sexCode = c.sexCode;
    job.prefs.hairCode = 201;
    job.prefs.specsCode = 9201;
    RecordingStages stages;
    const int result =
        QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(InternalErrorCode, 0);
    EXPECT_EQ(stages.calls, c.calls);
    EXPECT_GT(stages.templatePointCount, 0);
    ASSERT_NE(job.out, nullptr);
    EXPECT_GT(job.outLen, 0);
#if defined(QVH_DUMP_PATH)
    const std::string report = DumpHead(job.out, job.outLen);
    ASSERT_FALSE(report.empty());
    EXPECT_TRUE(HasGroup(report, "grt ")) << report;
    EXPECT_TRUE(HasGroup(report, "hgrp")) << report;  // the hair, grafted
    EXPECT_TRUE(HasGroup(report, "SGEO")) << report;  // the glasses, grafted
    for (const char* eyelashes : {"eblw", "etlw", "ebrw", "etrw"}) {
      EXPECT_EQ(HasGroup(report, eyelashes), c.sexCode != 1) << eyelashes << "\n" << report;
    }
#endif
    QVZEP_Free(job.out);
  }
}

TEST_F(ControllerOrder, AutomaticJobFromASerializedRecord) {
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
  qvzep_test::KobBlob blob;
  blob.Record().setFlags(blob.Record().flags() | KOBRecord::kFlagAutomaticLocation);
  blob.Attach(KOB::kFrontAttachment, job.front);
  blob.Attach(KOB::kSideAttachment, job.side);
  const std::vector<uint8_t> bytes = blob.Bytes();

  RecordingStages stages;
  void* out = nullptr;
  int outLen = 0;
  EXPECT_EQ(QVZEP_with_kob(bytes.data(), static_cast<uint32_t>(bytes.size()), &out, &outLen, 0,
                           0, qvzep_test::kSampleDataPackage),
            0);
  const Calls expected = {"DoAnalysisAuto 0",
                          "DoAnalysisMetaData 0",
                          "AutomaticMarkedPoints_Template 2",
                          "DoAnalysisReadAsNeed_PostAuto 2",
                          "MeasurePhotos",
                          "Reconstruct",
                          "DeriveFront 0 photo axis",
                          "DeriveRight 2",
                          "DeriveLeft 1",
                          "RunModeller",
                          "RunAppearance",
                          "RunMisc",
                          "CreateLandmarks"};
  EXPECT_EQ(stages.calls, expected);
  EXPECT_NE(out, nullptr);
  QVZEP_Free(out);
}

TEST_F(ControllerOrder, WithoutStandInsTheJobEndsAtTheFirstUnbuiltStage) {
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
  RecordingStages stages(/*passOn=*/true);
  EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir),
            21);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_STAGE_UNAVAILABLE);
  EXPECT_EQ(stages.calls, Calls{"DoAnalysisMetaData 0"});
  EXPECT_EQ(job.out, nullptr);
}

}  // namespace
