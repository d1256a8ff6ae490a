// The host's front guide-point codes named as a job names them, in the
// order of the evaluation's nine guide points.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/error_model.h"
#include "modeltrain/front_analysis_evaluation.h"

namespace {

TEST(FrontGuideCodes, EachCodeAJobTakesNamesItsGuidePoint) {
  const struct {
    int32_t code;
    const char* id;  // nullptr: none of the nine
  } cases[] = {
      {13301, "EYR3"}, {13302, "EYL3"}, {13303, "FL3"},  {13304, "FR3"}, {13305, "FB"},
      {13307, "FT"},   {13308, "JW23"}, {13309, "JW22"}, {13310, "S12"},
      {13306, nullptr},  // "S9  " in the job's map, not a front guide point
      {0, nullptr},      {18301, nullptr}, {-1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const int k = modeltrain::FrontGuideIndexOfCode(c.code);
    if (c.id == nullptr) {
      EXPECT_EQ(k, -1);
    } else {
      ASSERT_GE(k, 0);
      EXPECT_EQ(std::string(modeltrain::kFrontGuideIds[k].id), c.id);
    }
    EXPECT_EQ(InternalErrorCode, 0);  // an unknown code leaves no error behind
  }
}

}  // namespace
