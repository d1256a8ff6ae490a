// The heads that guided jobs make from the sample photos, read back: a guide
// point placed against its meaning folds a head without failing the job.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qvzep.h"
#include "sample_job.h"
#include "synthhead/head_scene.h"

namespace {

using qvzep_test::SampleJob;

// The head's "MOFP" points by name; empty when the head does not read.
std::map<std::string, synth::Vec3> HeadPoints(const void* head, int length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(head);
  synth::HeadScene scene;
  std::string error;
  std::map<std::string, synth::Vec3> points;
  if (!synth::LoadHeadScene(std::vector<uint8_t>(bytes, bytes + length), &scene, &error)) return points;
  const synth::PointSet* set = scene.FindSet("MOFP");
  if (set == nullptr) return points;
  for (const synth::NamedPoint& p : set->points) points[p.id] = p.position;
  return points;
}

// Each eye's outer corner lies outside its inner corner and its upper-lid
// point (x < 0 is the person's right), and the forehead's front point
// "S5" lies below the top of the forehead "FT". The front analysis keeps
// the fitted forehead from rising above "FT": the astronaut's "FT" placed
// on the brows (row 88) folded the head round the eyes and broke both (the
// right eye's outer corner inside its upper-lid point, "S5" above "FT"),
// placed at the fringe's edge (row 75) it broke the eye's order.
TEST(SampleHeads, GuidedHeadsOfBothSamplePhotosAreUnfolded) {
  if (!qvzep_test::kHaveSampleData) GTEST_SKIP() << "no sample data set";
  for (const char* sample : {"grace_hopper", "astronaut"}) {
    SCOPED_TRACE(sample);
    SampleJob job(&QVZEP_InitPhotos, &QVZEP_InitUserPrefs, false, sample);
    ASSERT_EQ(QVZEP(&job.photos, &job.prefs, &job.out, &job.outLen, qvzep_test::kSampleDataDir), 0);
    std::map<std::string, synth::Vec3> p = HeadPoints(job.out, job.outLen);
    QVZEP_Free(job.out);
    for (const char* id : {"EYR1", "EYR3", "EYR4", "EYL1", "EYL3", "EYL4", "FT", "S5"}) {
      ASSERT_EQ(p.count(id), 1u) << id;
    }
    EXPECT_LT(p["EYR3"].x, p["EYR4"].x);
    EXPECT_LT(p["EYR3"].x, p["EYR1"].x);
    EXPECT_GT(p["EYL3"].x, p["EYL4"].x);
    EXPECT_GT(p["EYL3"].x, p["EYL1"].x);
    EXPECT_LT(p["S5"].y, p["FT"].y);
  }
}

}  // namespace
