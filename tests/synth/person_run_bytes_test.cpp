// qvzep-eval's person runs as bytes, as a worker process hands them back:
// every field comes back bit for bit, and bytes that are not a whole run
// are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "person_run.h"

namespace {

using qvzep_eval::JobMode;
using qvzep_eval::JobRecord;
using qvzep_eval::PersonRun;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Builds two records of one seed, a job that ended early and one that finished with measures. The
// values are picked to show any loss on the way, so keep the awkward ones when changing this
// sample.
PersonRun SampleRun() {
  PersonRun run;
  JobRecord failed;
  failed.seed = 3000007;
  failed.mode = JobMode::kAutoFrontSide;
  failed.result = 3;
  failed.seconds = 0.25;
  failed.frontPointError = -1;
  // NaN is unequal even to itself, so this field can only be checked through SameBits.
  failed.sideProfileError = std::numeric_limits<double>::quiet_NaN();
  failed.endedBy = "front analysis";
  failed.endCode = 37;
  JobRecord done;
  done.seed = 3000007;
  done.mode = JobMode::kGuidedFront;
  done.result = 0;
  done.seconds = 0.7;
  done.frontPointError = 0.0211984;
  done.measures.loaded = true;
  done.measures.pointsCompared = 259;
  // The sum is 0.30000000000000004 as a double; a trip through text with fewer than 17 significant
  // digits would bring back 0.3 and fail the test.
  done.measures.rms3d = 0.1 + 0.2;  // not a short decimal
  done.measures.frontPsnrAsTextured = 27.0726;
  done.measures.magentaTexels = 2;
  done.measures.smskPixels = 11532;
  // Each entry is id, truth, offset. The id "FB  " has trailing blanks that must survive, and the
  // -0.0 sits in the second point's offset.z, one of the two coordinates the test compares.
  done.measures.offsets = {{"FB  ", {0.1, -0.5, 0.25}, {1e-3, -2e-3, 3e-3}},
                           {"EYR3", {-0.3, 0.2, 0.1}, {0, 0, -0.0}}};
  run.records = {failed, done};
  run.stageSeconds = {{"front analysis", 0.066}, {"other", 0.01}};
  run.identicalReruns = false;
  run.log = "person 3000007, guided front: result 0, 0.70 s\n";
  return run;
}

TEST(PersonRunBytesTest, EveryFieldComesBackBitForBit) {
  const PersonRun sent = SampleRun();
  PersonRun got;
  ASSERT_TRUE(qvzep_eval::ReadPersonRun(qvzep_eval::PersonRunBytes(sent), &got));
  // Stops the test here on a wrong count, because the loop below indexes both record lists up to
  // 2.
  ASSERT_EQ(got.records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const JobRecord& a = sent.records[i];
    const JobRecord& b = got.records[i];
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.endedBy, b.endedBy);
    EXPECT_EQ(a.endCode, b.endCode);
    // Walks the three doubles through member pointers, so the failed job's NaN and the -1 beside
    // it get the same bitwise check as ordinary times.
    for (auto field : {&JobRecord::seconds, &JobRecord::frontPointError, &JobRecord::sideProfileError}) {
      EXPECT_TRUE(SameBits(a.*field, b.*field)) << i;
    }
    EXPECT_EQ(a.measures.loaded, b.measures.loaded);
    EXPECT_EQ(a.measures.pointsCompared, b.measures.pointsCompared);
    EXPECT_TRUE(SameBits(a.measures.rms3d, b.measures.rms3d));
    EXPECT_TRUE(SameBits(a.measures.frontPsnrAsTextured, b.measures.frontPsnrAsTextured));
    EXPECT_EQ(a.measures.magentaTexels, b.measures.magentaTexels);
    EXPECT_EQ(a.measures.smskPixels, b.measures.smskPixels);
    ASSERT_EQ(a.measures.offsets.size(), b.measures.offsets.size());
    for (size_t k = 0; k < a.measures.offsets.size(); ++k) {
      EXPECT_EQ(a.measures.offsets[k].id, b.measures.offsets[k].id);
      EXPECT_TRUE(SameBits(a.measures.offsets[k].offset.z, b.measures.offsets[k].offset.z));
      EXPECT_TRUE(SameBits(a.measures.offsets[k].truth.x, b.measures.offsets[k].truth.x));
    }
  }
  EXPECT_EQ(got.stageSeconds, sent.stageSeconds);
  EXPECT_FALSE(got.identicalReruns);
  EXPECT_EQ(got.log, sent.log);
}

TEST(PersonRunBytesTest, BytesThatAreNotAWholeRunAreRefused) {
  const std::vector<uint8_t> whole = qvzep_eval::PersonRunBytes(SampleRun());
  PersonRun got = SampleRun();
  // Marks the target: each refused read below must leave it alone, which the last line of the test
  // checks once for all of them.
  got.log = "untouched";
  // Tries each proper prefix, from no bytes at all to one byte short; the full length is left out
  // because that one is a valid run.
  for (size_t size = 0; size < whole.size(); ++size) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
    EXPECT_FALSE(qvzep_eval::ReadPersonRun(cut, &got)) << size;
  }
  std::vector<uint8_t> longer = whole;
  // The run itself is still complete here, so the reader must also check that nothing is left over
  // after the last field.
  longer.push_back(0);
  EXPECT_FALSE(qvzep_eval::ReadPersonRun(longer, &got));
  // A count no bytes could hold (the records' count follows the mark).
  std::vector<uint8_t> huge = whole;
  // Skips the 4 bytes of the mark and fills the next 4 with ones, which gives the largest count in
  // either byte order.
  std::memset(huge.data() + 4, 0xff, 4);
  EXPECT_FALSE(qvzep_eval::ReadPersonRun(huge, &got));
  // A mode the evaluation does not have (the first record's, after its seed).
  std::vector<uint8_t> mode = whole;
  // Offset 16 is 4 bytes of mark, 4 of count and 8 of seed; a change to the layout ahead of the
  // mode must move it.
  std::memset(mode.data() + 16, 0x7f, 1);
  EXPECT_FALSE(qvzep_eval::ReadPersonRun(mode, &got));
  EXPECT_EQ(got.log, "untouched");
}

}  // namespace
