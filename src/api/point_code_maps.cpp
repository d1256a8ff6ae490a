// The point-code maps of the photo-set loader.
#include "api/loader_buffer.h"

#include <cstddef>

#include "foundation/error_model.h"
#include "scenegraph/tag.h"

namespace {

struct PointCode {
  int32_t code;
  uint32_t tag;
};

const PointCode kFrontCodes[] = {
    {13301, MakeTag("EYR3")}, {13302, MakeTag("EYL3")}, {13303, MakeTag("FL3 ")},
    {13304, MakeTag("FR3 ")}, {13305, MakeTag("FB  ")}, {13306, MakeTag("S9  ")},
    {13307, MakeTag("FT  ")}, {13308, MakeTag("JW23")}, {13309, MakeTag("JW22")},
    {13310, MakeTag("S12 ")},
};

// The left-profile block (18306 has no point).
const PointCode kSideCodes[] = {
    {18301, MakeTag("EYL3")}, {18302, MakeTag("EAL1")}, {18303, MakeTag("FB  ")},
    {18304, MakeTag("S8  ")}, {18305, MakeTag("S9  ")}, {18307, MakeTag("S3  ")},
    {18308, MakeTag("FT  ")}, {18309, MakeTag("S3  ")}, {13306, MakeTag("FT  ")},
};

// The right-profile block.
const PointCode kSecondSideCodes[] = {
    {23301, MakeTag("EYR3")}, {23302, MakeTag("EAR1")}, {23303, MakeTag("FB  ")},
    {23304, MakeTag("S8  ")}, {23305, MakeTag("S9  ")}, {23306, MakeTag("FT  ")},
    {23307, MakeTag("S3  ")}, {23308, MakeTag("FT  ")}, {23309, MakeTag("S3  ")},
};

// Scans from the top of the table and returns the tag of the first entry that holds the code.
template <size_t N>
uint32_t MapCode(const PointCode (&table)[N], int32_t code) {
  for (const PointCode& entry : table) {
    if (entry.code == code) return entry.tag;
  }
  // Reached for a code the table lacks, 0 included. No return follows, so the function relies on
  // RaiseError not coming back.
  RaiseError(ZEP_ERR_POINT_CODE);
}

}  // namespace

uint32_t ZEPLoaderBuffer::MapFrontPointCode(int32_t code) { return MapCode(kFrontCodes, code); }

// The choice of map matters, since a code can stand in two tables: 13306 gives "S9  " through the
// front map but "FT  " here.
uint32_t ZEPLoaderBuffer::MapSidePointCode(int32_t code) { return MapCode(kSideCodes, code); }

// Two codes may share a tag, as 23306 and 23308 share "FT  ", so a tag cannot be turned back into
// its code.
uint32_t ZEPLoaderBuffer::MapSecondSidePointCode(int32_t code) {
  return MapCode(kSecondSideCodes, code);
}
