/*
 * Checks that a newly made job-resources object is zero throughout except for the material's four
 * alphas, which start at 1, that releasing null is accepted, and that failed allocation yields
 * null.
 */
#include "job/job_resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/failing_malloc.h"

namespace {

TEST(JobResources, CreationStateIsZeroButTheMaterialAlphas) {
  JobResources* r = MakeJobResources();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mainModelPath[0], '\0');
  EXPECT_EQ(r->eyelashImagePath[0], '\0');
  EXPECT_EQ(r->aliasName[0], 0);
  EXPECT_EQ(r->headVariant, 0);
  EXPECT_EQ(r->guidePointsGiven, 0);
  EXPECT_EQ(r->hairTextureFound, 0);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(r->specsMaterial.colours[c][0], 0.0f);
    EXPECT_EQ(r->specsMaterial.colours[c][1], 0.0f);
    EXPECT_EQ(r->specsMaterial.colours[c][2], 0.0f);
    EXPECT_EQ(r->specsMaterial.colours[c][3], 1.0f);
  }
  EXPECT_EQ(r->specsMaterial.lastValue, 0.0f);
  // Every byte outside the material is zero.
  const auto* bytes = reinterpret_cast<const uint8_t*>(r);
  // The material is skipped because 1.0f is not made of zero bytes; its values were checked one by
  // one above.
  const size_t materialStart = offsetof(JobResources, specsMaterial);
  for (size_t i = 0; i < sizeof(JobResources); ++i) {
    if (i >= materialStart && i < materialStart + sizeof(SpecsMaterial)) continue;
    ASSERT_EQ(bytes[i], 0) << "byte " << i;
  }
  ReleaseJobResources(r);
  ReleaseJobResources(nullptr);
}

TEST(JobResources, NullWhenMemoryRunsOut) {
  // Allocations fail until this object leaves scope at the end of the test.
  qvzep_test::ScopedFailingMalloc failing;
  EXPECT_EQ(MakeJobResources(), nullptr);
}

}  // namespace
