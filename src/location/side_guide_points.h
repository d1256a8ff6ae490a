// The seven side guide points of a profile, read from its "FUND" guide set
// into the normalised guide array's order:
//   0 "S8  ", 1 "FB  ", 2 "S9  ", 3 eye ("EYR3" / "EYL3"), 4 ear ("EAR1" /
//   "EAL1"), 5 "FT  ", 6 "S3  ".
// View kinds: 1 left profile, 2 right profile, 3 a further right-facing
// view, 4 a further left-facing view. Kinds 2 and 3 read the right tags,
// kinds 1 and 4 the left ones; kinds 1 and 4 are analysed mirrored.
#pragma once

#include <cstdint>

class QVSG_FPCOORDS;

enum SideGuideIndex : int32_t {
  kGuideS8 = 0,
  kGuideFB = 1,
  kGuideS9 = 2,
  kGuideEye = 3,
  kGuideEar = 4,
  kGuideFT = 5,
  kGuideS3 = 6,
  kSideGuideCount = 7,
};

struct SideGuidePoints {
  float x[kSideGuideCount] = {};
  float y[kSideGuideCount] = {};
};

// True for the view kinds that read the right-profile tags (2 and 3).
bool SideUsesRightTags(uint8_t viewKind);
// True for the view kinds analysed mirrored (1 and 4).
bool SideIsMirrored(uint8_t viewKind);

// Reads the seven guide points by the view kind's tags and, for kinds 1
// and 4, mirrors their x about the photo (x := (width - 1) - x). A view
// kind outside 1 .. 4 raises ZEP_ERR_INVALID_STATE; a point that is not set
// or not finite, or "S8  " within 1 pixel of "FB  " (the frame they fix
// would be degenerate), raises ZEP_ERR_SIDE_LAYOUT.
SideGuidePoints ReadSideGuidePoints(const QVSG_FPCOORDS& guideSet, uint8_t viewKind,
                                    int32_t photoWidth);
