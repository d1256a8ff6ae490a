// The hair sample of a profile, from the normalised side image: a 256 x 256
// patch resampled from the quadrilateral between the ear, the top and the
// back of the head, and the per-channel medians of that patch.
#pragma once

#include <cstdint>

class QV_Bitmap;
class QVFloatVector;

constexpr int32_t kHairPatchSize = 256;

// The points the patch builders place the patch by, normalised frame: the
// ear's x and the eye's y, "S3  ", "FT  ", "S9  ", "FB  " (all truncated to
// integers), slots 13 and 14 of the side slot array, the job's hair model
// identifier (compared as a whole string) and the automatic flag, which
// widens the margins by the head's size.
struct HairPatchPoints {
  int32_t earX = 0;
  int32_t eyeY = 0;
  int32_t s3X = 0, s3Y = 0;
  int32_t ftX = 0, ftY = 0;
  int32_t s9X = 0, s9Y = 0;
  int32_t fbX = 0, fbY = 0;
  float slot13X = 0, slot13Y = 0;
  float slot14X = 0, slot14Y = 0;
  const char* hairId = "";
  bool automatic = false;
};

// The patch by a bilinear warp of four control points. Degenerate control
// geometry (a point on P0) raises ZEP_ERR_SIDE_LAYOUT.
void BuildHairPatch(QV_Bitmap& patch, const QV_Bitmap& image, const HairPatchPoints& points);
// The patch by a radial-basis warp of five control points (the fifth at
// slot 14). Degenerate control geometry raises ZEP_ERR_SIDE_LAYOUT.
void BuildHairPatchRadial(QV_Bitmap& patch, const QV_Bitmap& image,
                          const HairPatchPoints& points);

// Values 9, 10 and 11 of the colour record := the median red, green and
// blue of the patch (the first byte value whose cumulative count reaches
// half the pixel count). Nothing for an empty patch.
void RegionColourHistograms(const QV_Bitmap& patch, float* colourRecord);
