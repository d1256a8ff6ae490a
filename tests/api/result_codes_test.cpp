/*
 * Checks how internal error codes become result codes, through MapErrorCode, which reads the
 * global InternalErrorCode, and through ResultForInternalCode, which takes the code as its
 * argument.
 */
#include "api/result_codes.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/error_model.h"

namespace {

// Every internal code from -1 to 55 against its result; codes the map does
// not list give 21.
TEST(MapErrorCode, WholeTable) {
  std::map<int, int> expected;
  // Every code starts as 21 and the lines below overwrite the listed ones, so this loop must come
  // first; code 6, for instance, is never overwritten and stays 21.
  for (int code = -1; code <= 55; ++code) expected[code] = 21;
  expected[0] = 0;
  for (int code : {3, 34}) expected[code] = 1;
  expected[35] = 2;
  for (int code : {10, 37, 40}) expected[code] = 3;
  for (int code : {8, 9, 38, 41}) expected[code] = 4;
  for (int code = 15; code <= 28; ++code) expected[code] = 7;
  for (int code : {42, 43}) expected[code] = 7;
  for (int code : {7, 11}) expected[code] = 8;
  for (int code : {4, 5, 12, 13, 14, 29, 30, 31, 32, 33, 36, 39, 44, 45, 46, 50}) {
    expected[code] = 17;
  }
  expected[47] = 18;
  expected[49] = 19;
  expected[48] = 20;

  for (const auto& [code, result] : expected) {
    InternalErrorCode = code;
    EXPECT_EQ(MapErrorCode(), result) << "internal code " << code;
  }
  // The code is global and outlives the test, so the last value, 55, must not stay in it.
  InternalErrorCode = 0;
}

TEST(MapErrorCode, NamedEdgeCases) {
  const struct {
    int code;
    int result;
  } cases[] = {{1, 21}, {2, 21}, {6, 21}, {47, 18}, {51, 21}, {-1, 21},
               {ZEP_ERR_STAGE_UNAVAILABLE, 21}, {INT32_MIN, 21}, {INT32_MAX, 21}};
  for (const auto& c : cases) EXPECT_EQ(ResultForInternalCode(c.code), c.result) << c.code;
}

}  // namespace
