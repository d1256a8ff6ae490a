// The point-code maps of the photo-set loader, row by row.
#include <gtest/gtest.h>

#include <functional>

#include "api/loader_buffer.h"
#include "foundation/error_model.h"
#include "scenegraph/tag.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

struct MapRow {
  int32_t code;
  uint32_t tag;  // 0: the map refuses the code
};

// Runs one map over its rows. The maps are passed as plain function pointers, so all three share
// the same checks.
void CheckMap(const char* name, uint32_t (*map)(int32_t), std::initializer_list<MapRow> rows) {
  for (const MapRow& row : rows) {
    // A refused code leaves the error code set, which would otherwise still be there for the next
    // row.
    InternalErrorCode = 0;
    uint32_t tag = 0;
    const int32_t code = CaughtCode([&] { tag = map(row.code); });
    // A refusal has to show in three places: the thrown code, InternalErrorCode and the message
    // buffer.
    if (row.tag == 0) {
      EXPECT_EQ(code, ZEP_ERR_POINT_CODE) << name << " " << row.code;
      EXPECT_EQ(InternalErrorCode, ZEP_ERR_POINT_CODE) << name << " " << row.code;
      EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
    } else {
      EXPECT_EQ(code, -1) << name << " " << row.code;
      EXPECT_EQ(tag, row.tag) << name << " " << row.code;
    }
  }
}

// The refused rows include the direct neighbours of the range, 13300 and 13311, as well as zero, a
// side code and a negated valid code.
TEST(PointCodeMaps, FrontMap) {
  CheckMap("front", &ZEPLoaderBuffer::MapFrontPointCode,
           {{13301, MakeTag("EYR3")}, {13302, MakeTag("EYL3")}, {13303, MakeTag("FL3 ")},
            {13304, MakeTag("FR3 ")}, {13305, MakeTag("FB  ")}, {13306, MakeTag("S9  ")},
            {13307, MakeTag("FT  ")}, {13308, MakeTag("JW23")}, {13309, MakeTag("JW22")},
            {13310, MakeTag("S12 ")}, {13300, 0}, {13311, 0}, {0, 0}, {18301, 0}, {-13301, 0}});
}

// The map is not one to one: 18307 and 18309 both give S3. It also takes the front code 13306, but
// as FT, where the front map gives S9.
TEST(PointCodeMaps, SideMap) {
  CheckMap("side", &ZEPLoaderBuffer::MapSidePointCode,
           {{18301, MakeTag("EYL3")}, {18302, MakeTag("EAL1")}, {18303, MakeTag("FB  ")},
            {18304, MakeTag("S8  ")}, {18305, MakeTag("S9  ")}, {18306, 0},
            {18307, MakeTag("S3  ")}, {18308, MakeTag("FT  ")}, {18309, MakeTag("S3  ")},
            {13306, MakeTag("FT  ")}, {13301, 0}, {18310, 0}, {23301, 0}, {0, 0}});
}

// Here 23306 and 23308 share FT, and 23307 and 23309 share S3. Unlike the side map, this one
// refuses 13306.
TEST(PointCodeMaps, SecondSideMap) {
  CheckMap("second side", &ZEPLoaderBuffer::MapSecondSidePointCode,
           {{23301, MakeTag("EYR3")}, {23302, MakeTag("EAR1")}, {23303, MakeTag("FB  ")},
            {23304, MakeTag("S8  ")}, {23305, MakeTag("S9  ")}, {23306, MakeTag("FT  ")},
            {23307, MakeTag("S3  ")}, {23308, MakeTag("FT  ")}, {23309, MakeTag("S3  ")},
            {23300, 0}, {23310, 0}, {18301, 0}, {13306, 0}, {0, 0}});
}

}  // namespace
