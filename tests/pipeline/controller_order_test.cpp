// The controller and the vision controller with recording stages in place of
// the unbuilt ones: the order of the stage calls in each mode, and the head
// file that the output step writes, read back by qvh-dump's reading and
// report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/job_entry.h"
#include "foundation/error_model.h"
#include "head_report.h"
#include "job/kob.h"
#include "qvzep.h"
#include "recording_stages.h"
#include "sample_job.h"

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
    const std::string report = qvzep_test::HeadReport(job.out, job.outLen);
    ASSERT_FALSE(report.empty());
    EXPECT_TRUE(HasGroup(report, "grt ")) << report;
    EXPECT_TRUE(HasGroup(report, "hgrp")) << report;  // the hair, grafted
    EXPECT_TRUE(HasGroup(report, "SGEO")) << report;  // the glasses, grafted
    for (const char* eyelashes : {"eblw", "etlw", "ebrw", "etrw"}) {
      EXPECT_EQ(HasGroup(report, eyelashes), c.sexCode != 1) << eyelashes << "\n" << report;
    }
    QVZEP_Free(job.out);
  }
}

TEST_F(ControllerOrder, AutomaticJobFromASerializedRecord) {
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
  const std::vector<uint8_t> bytes = job.AutomaticRecord();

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

TEST_F(ControllerOrder, WithoutStandInsAFrontPhotoGivenAsProfileEndsAtTheSideAnalysis) {
  // The sample job's side photo is its front photo: the side analysis finds
  // no profile in it.
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
  RecordingStages stages(/*passOn=*/true);
  EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir),
            4);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIDE_PART);
  EXPECT_EQ(stages.calls, (Calls{"DoAnalysisMetaData 0", "DoAnalysisReadAsNeed 2"}));
  EXPECT_EQ(job.out, nullptr);
}

}  // namespace
