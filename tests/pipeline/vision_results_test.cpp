// The vision stages' own results and inputs: a profile that still faces the
// wrong way after loading, guide points that no face could have, a stage
// that leaves an internal code set without raising, and the photos handed to
// the analyses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api/job_entry.h"
#include "api/job_pipeline.h"
#include "job/kob.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_table.h"
#include "qvzep.h"
#include "recording_stages.h"
#include "sample_job.h"
#include "support/job_reset.h"

namespace {

using qvzep_test::RecordingStages;
using qvzep_test::SampleJob;
using Calls = std::vector<std::string>;

class VisionResults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "the sample data set is not built";
  }
  void TearDown() override { qvzep_test::ResetJobState(); }
};

// Guide points given, a profile whose ear point lies straight above its chin
// point: it faces neither way, so relabelling it at loading does not help,
// and the first vision stage refuses the job before any analysis.
TEST_F(VisionResults, ProfileFacingNeitherWayEndsTheJobWithResult2) {
  SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
  GuidePoint* ear = nullptr;
  GuidePoint* chin = nullptr;
  for (GuidePoint& p : job.photos.sidePoints) {
    if (p.code == 18302) ear = &p;  // "EAL1"
    if (p.code == 18305) chin = &p;  // "S9  "
  }
  ASSERT_NE(ear, nullptr);
  ASSERT_NE(chin, nullptr);
  ear->x = chin->x;
  RecordingStages stages;
  EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir), 2);
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_SIDE_LAYOUT);
  EXPECT_EQ(stages.calls, Calls{});
  EXPECT_EQ(job.out, nullptr);
}

// Changes every point given (code not 0).
void ForEach(GuidePoint* points, int count, const std::function<void(GuidePoint&)>& change) {
  for (int i = 0; i < count; ++i) {
    if (points[i].code != 0) change(points[i]);
  }
}

// The mean place of the points given (their codes left 0).
GuidePoint Middle(const GuidePoint* points, int count) {
  int64_t x = 0, y = 0, n = 0;
  for (int i = 0; i < count; ++i) {
    if (points[i].code == 0) continue;
    x += points[i].x;
    y += points[i].y;
    ++n;
  }
  if (n == 0) return GuidePoint{0, 0, 0};
  return GuidePoint{0, static_cast<int32_t>(x / n), static_cast<int32_t>(y / n)};
}

// Reflects the points given through their mean place along one axis.
void Reflect(GuidePoint* points, int count, int32_t GuidePoint::*axis) {
  const GuidePoint middle = Middle(points, count);
  ForEach(points, count, [&](GuidePoint& g) { g.*axis = 2 * (middle.*axis) - g.*axis; });
}

struct HostileCase {
  const char* name;
  bool withSide;
  std::function<void(InputPhotos&)> change;
  int result;
};

// Guide points that no face could have: far outside any photo, all on one
// pixel, mirrored or upside down. The job refuses them through the result of
// the view they belong to (1 front, 2 side) before it writes anything,
// without reading outside a buffer (the sanitizer stages run the same table).
TEST_F(VisionResults, GuidePointsNoFaceCouldHaveEndWithTheResultOfTheirView) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const HostileCase cases[] = {
      {"an outer eye corner at the largest x", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) {
           if (g.code == 13301) g.x = kMax;
         });
       },
       1},
      {"the chin at the smallest y", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) {
           if (g.code == 13305) g.y = kMin;
         });
       },
       1},
      {"every front point on one pixel", false,
       [](InputPhotos& p) {
         ForEach(p.frontPoints, ZEP_FRONT_POINT_COUNT, [](GuidePoint& g) { g.x = g.y = 100; });
       },
       1},
      {"the front mirrored left to right", false,
       [](InputPhotos& p) { Reflect(p.frontPoints, ZEP_FRONT_POINT_COUNT, &GuidePoint::x); },
       1},
      {"the front upside down", false,
       [](InputPhotos& p) { Reflect(p.frontPoints, ZEP_FRONT_POINT_COUNT, &GuidePoint::y); },
       1},
      {"every side point on one pixel", true,
       [](InputPhotos& p) {
         ForEach(p.sidePoints, ZEP_SIDE_POINT_COUNT, [](GuidePoint& g) { g.x = g.y = 100; });
       },
       2},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, c.withSide);
    c.change(job.photos);
    EXPECT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir),
              c.result);
    EXPECT_EQ(job.out, nullptr);
    qvzep_test::ResetJobState();
  }
}

// Recording stages that, at one named call, set an internal code and return
// as if nothing happened.
class QuietlyFailingStages : public RecordingStages {
 public:
  explicit QuietlyFailingStages(std::string at) : at_(std::move(at)) {}
  void DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisAuto(analyser, a);
    FailAt("DoAnalysisAuto");
  }
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                          const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisMetaData(analyser, a);
    FailAt("DoAnalysisMetaData");
  }
  void AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                      const ZEPAnalysisArguments& a, float& score) override {
    RecordingStages::AutomaticMarkedPoints_Template(analyser, a, score);
    FailAt("AutomaticMarkedPoints_Template");
  }
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                            const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisReadAsNeed(analyser, a);
    FailAt("DoAnalysisReadAsNeed");
  }
  void MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                     ZEPErrorLog* log) override {
    RecordingStages::MeasurePhotos(matcher, photoSet, log);
    FailAt("MeasurePhotos");
  }

 private:
  void FailAt(const char* call) {
    if (at_ == call) InternalErrorCode = ZEP_ERR_FRONT_ANALYSIS;
  }
  std::string at_;
};

// The controller's result, before the job routine maps the internal code:
// 3 when a front analysis, 4 when a profile analysis and 17 when a later
// stage left the code set, and no stage runs after it.
TEST_F(VisionResults, QuietFailuresStopTheJobWithTheStagesResult) {
  const struct {
    const char* at;
    bool automatic;
    int result;
    Calls calls;
  } cases[] = {
      {"DoAnalysisMetaData", false, 3, {"DoAnalysisMetaData 0"}},
      {"DoAnalysisReadAsNeed", false, 4, {"DoAnalysisMetaData 0", "DoAnalysisReadAsNeed 2"}},
      {"MeasurePhotos",
       false,
       17,
       {"DoAnalysisMetaData 0", "DoAnalysisReadAsNeed 2", "MeasurePhotos"}},
      {"DoAnalysisAuto", true, 3, {"DoAnalysisAuto 0"}},
      {"AutomaticMarkedPoints_Template",
       true,
       4,
       {"DoAnalysisAuto 0", "DoAnalysisMetaData 0", "AutomaticMarkedPoints_Template 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    qvzep_test::ResetJobState();
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
    KOB record;
    if (c.automatic) {
      const std::vector<uint8_t> bytes = job.AutomaticRecord();
      record.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
      FillJobRecord(record, job.photos, job.prefs);
    }
    QuietlyFailingStages stages(c.at);
    CreateFileTable();
    void* out = nullptr;
    int outLen = 0;
    EXPECT_EQ(RunJobWithDataPath(record, &out, &outLen, qvzep_test::kSampleDataDir), c.result);
    CloseFileTable();
    EXPECT_EQ(InternalErrorCode, ZEP_ERR_FRONT_ANALYSIS);
    EXPECT_EQ(stages.calls, c.calls);
    EXPECT_EQ(out, nullptr);
  }
}

// Records, per analysis, the photo it gets as its "other photo" and the
// analysed photo's view kind.
class OtherPhotoStages : public RecordingStages {
 public:
  struct Seen {
    std::string call;
    const QV_Bitmap* other;
    const QV_Bitmap* front;
  };
  void DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisAuto(analyser, a);
    seen.push_back({calls.back(), a.otherPhoto, a.frontPhoto});
  }
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                          const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisMetaData(analyser, a);
    seen.push_back({calls.back(), a.otherPhoto, a.frontPhoto});
  }
  void AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                      const ZEPAnalysisArguments& a, float& score) override {
    RecordingStages::AutomaticMarkedPoints_Template(analyser, a, score);
    seen.push_back({calls.back(), a.otherPhoto, a.frontPhoto});
  }
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                            const ZEPAnalysisArguments& a) override {
    RecordingStages::DoAnalysisReadAsNeed(analyser, a);
    seen.push_back({calls.back(), a.otherPhoto, a.frontPhoto});
    // The analysed profile: the job's left profile, mirrored to face right
    // at loading (the sample side photo is the front photo).
    mirrored = a.otherPhoto != nullptr && a.otherPhoto->width == a.frontPhoto->width &&
               a.otherPhoto->PixelAt(0, 7)[1] ==
                   a.frontPhoto->PixelAt(a.frontPhoto->width - 1, 7)[1] &&
               a.otherPhoto->PixelAt(5, 90)[2] ==
                   a.frontPhoto->PixelAt(a.frontPhoto->width - 6, 90)[2];
  }
  std::vector<Seen> seen;
  bool mirrored = false;
};

// The front analyses get the right profile as their other photo (none in a
// job without a side photo); the profile analyses get the profile itself.
TEST_F(VisionResults, FrontAnalysesSeeTheRightProfile) {
  {
    SCOPED_TRACE("guided, with a side photo");
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
    OtherPhotoStages stages;
    QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir);
    ASSERT_EQ(stages.seen.size(), 2u);
    EXPECT_EQ(stages.seen[0].call, "DoAnalysisMetaData 0");
    EXPECT_EQ(stages.seen[1].call, "DoAnalysisReadAsNeed 2");
    EXPECT_NE(stages.seen[0].other, nullptr);
    EXPECT_NE(stages.seen[0].other, stages.seen[0].front);
    EXPECT_EQ(stages.seen[0].other, stages.seen[1].other);
    EXPECT_TRUE(stages.mirrored);
    QVZEP_Free(job.out);
  }
  {
    SCOPED_TRACE("guided, front photo only");
    qvzep_test::ResetJobState();
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false);
    OtherPhotoStages stages;
    QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir);
    ASSERT_EQ(stages.seen.size(), 1u);
    EXPECT_EQ(stages.seen[0].other, nullptr);
    QVZEP_Free(job.out);
  }
  {
    SCOPED_TRACE("automatic");
    qvzep_test::ResetJobState();
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, true);
    const std::vector<uint8_t> bytes = job.AutomaticRecord();
    OtherPhotoStages stages;
    void* out = nullptr;
    int outLen = 0;
    QVZEP_with_kob(bytes.data(), static_cast<uint32_t>(bytes.size()), &out, &outLen, 0, 0,
                   qvzep_test::kSampleDataPackage);
    ASSERT_EQ(stages.seen.size(), 3u);
    EXPECT_EQ(stages.seen[2].call, "AutomaticMarkedPoints_Template 2");
    for (int i : {0, 1}) {
      EXPECT_NE(stages.seen[i].other, nullptr) << stages.seen[i].call;
      EXPECT_EQ(stages.seen[i].other, stages.seen[2].other) << stages.seen[i].call;
    }
    QVZEP_Free(out);
  }
}

}  // namespace
