/*
 * Names the points of the fitted front face and measures the eye colour from them.
 * WriteFrontPoints stores the head set, then the feature contours and jaw points, and last
 * overwrites many head points with copies or midpoints of the more specific ones, so its steps
 * depend on their order. MeasureEyeColour reads the eye contour points back by tag, so it needs a
 * set filled in the pixels of the same photo.
 */
#include "location/front_point_set.h"

#include <cstdint>
#include <cstdio>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "location/front_photo_helpers.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

namespace {

// First of three consecutive slots, 12 to 14, which are the last of the 15 colour values.
constexpr int32_t kEyeColourValue = 12;
constexpr int32_t kSamplesPerSegment = 20;

// The head set's tags in index order.
const char* const kHeadTags[kHeadSetPoints] = {
    "FT  ", "FB  ", "FR1 ", "FR3 ", "FR4 ", "FR5 ", "FL1 ", "FL3 ", "FL4 ", "FL5 ", "S7  ",
    "S8  ", "S9  ", "S10 ", "S11 ", "S12 ", "S13 ", "FHR ", "FHL ", "EAR1", "EAR2", "EAR3",
    "EAR4", "EAR5", "EAR6", "EAL1", "EAL2", "EAL3", "EAL4", "EAL5", "EAL6", "EYR1", "EYR2",
    "EYR3", "EYR4", "EYL1", "EYL2", "EYL3", "EYL4", "MR  ", "ML  ", "NR1 ", "NR2 ", "NR3 ",
    "NR4 ", "NL1 ", "NL2 ", "NL3 ", "NL4 ", "BR  ", "BL  ", "DCHN", "ADAM", "S8.5", "ROR0",
    "ROR1", "ROR2", "ROR3", "ROR4", "LOR0", "LOR1", "LOR2", "LOR3", "LOR4", "RCR0", "RCR1",
    "LCR0", "LCR1", "RCHB", "RCHN", "RCHM", "LCHB", "LCHN", "LCHM", "RJMI", "LJMI", "S9.5",
    "S6.5", "CHPT", "RBC ", "LBC ", "RCR2", "LCR2", "ROR5", "ROR6", "LOR5", "LOR6", "RCHC",
    "LCHC"};

// The feature set's contours: first index, point count, tag prefix.
struct FeatureContour {
  // Index into the 101-value feature vectors; tag numbers start again at 1 in each contour. For
  // {18, 18, "EL"}, index 18 becomes "EL1 " and index 35 becomes "EL18".
  int32_t first;
  int32_t count;
  const char* prefix;
};
// The four ranges cover indices 0 to 77 without gap or overlap. Of the remaining 78 to 100, just
// the jaw points in the next table get a tag.
const FeatureContour kFeatureContours[] = {{0, 18, "ER"}, {18, 18, "EL"}, {36, 24, "M"}, {60, 18, "N"}};

// The five jaw points of the feature set that are named.
struct JawPoint {
  // Counted in the feature set alone, not in the joined 190-point shape, where the head set comes
  // first.
  int32_t index;
  const char* tag;
};
const JawPoint kJawPoints[] = {{81, "JW4 "}, {85, "JW11"}, {89, "JW18"}, {94, "JW7 "}, {98, "JW15"}};

// The tag of four characters, as MakeTag makes it.
uint32_t Tag(const char* text) {
  // Exactly four characters are read, so short names must carry their blanks, as in "M1  ".
  const char four[5] = {text[0], text[1], text[2], text[3], 0};
  return MakeTag(four);
}

// "ER1 ", "M12 ", "N18 ": the prefix and number, padded with blanks to four.
uint32_t NumberedTag(const char* prefix, int32_t number) {
  char text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const int written = std::snprintf(text, sizeof(text), "%s%d", prefix, static_cast<int>(number));
  // Blanks also replace the terminating zero that snprintf wrote. "M" with 1 gives written = 2, so
  // positions 2 and 3 become blanks; "ER10" already fills four and the loop does not run.
  for (int i = written; i < 4; ++i) text[i] = ' ';
  return Tag(text);
}

// Copies point `from` of the set onto `to`, with its z and w.
void CopyPoint(QVSG_FPCOORDS& set, const char* to, const char* from) {
  float x = 0, y = 0, z = 0, w = 0;
  set.getPoint(Tag(from), &x, &y, &z, &w);
  set.setPoint(Tag(to), x, y, z, w);
}

// `to` := the midpoint of a and b (z and w of a).
void Midpoint(QVSG_FPCOORDS& set, const char* to, const char* a, const char* b) {
  float ax = 0, ay = 0, az = 0, aw = 0, bx = 0, by = 0, bz = 0, bw = 0;
  set.getPoint(Tag(a), &ax, &ay, &az, &aw);
  set.getPoint(Tag(b), &bx, &by, &bz, &bw);
  set.setPoint(Tag(to), (ax + bx) / 2.0f, (ay + by) / 2.0f, az, aw);
}

}  // namespace

void WriteFrontPoints(const QVFloatVector& headX, const QVFloatVector& headY,
                      const QVFloatVector& featureX, const QVFloatVector& featureY,
                      QVSG_FPCOORDS& pointSet) {
  // All four counts are checked before the first write, so a mismatch leaves the point set as it
  // was.
  if (headX.count != kHeadSetPoints || headY.count != kHeadSetPoints ||
      featureX.count != kFeatureSetPoints || featureY.count != kFeatureSetPoints) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  pointSet.setCollection(MakeTag("FUND"));
  // This has to run before the copies below, since it also writes tags such as "EYR1" and "FB  "
  // that they replace.
  for (int32_t i = 0; i < kHeadSetPoints; ++i) {
    pointSet.setPoint(Tag(kHeadTags[i]), headX.data[i], headY.data[i], 0.0f, 1.0f);
  }
  for (const FeatureContour& c : kFeatureContours) {
    for (int32_t k = 0; k < c.count; ++k) {
      const int32_t i = c.first + k;
      pointSet.setPoint(NumberedTag(c.prefix, k + 1), featureX.data[i], featureY.data[i], 0.0f,
                        1.0f);
    }
  }
  for (const JawPoint& j : kJawPoints) {
    pointSet.setPoint(Tag(j.tag), featureX.data[j.index], featureY.data[j.index], 0.0f, 1.0f);
  }
  // The eye, mouth and nose points of the head set from the contours, the
  // outline points from the jaw points that carry the guide points.
  CopyPoint(pointSet, "EYR1", "ER4 ");
  CopyPoint(pointSet, "EYR2", "ER10");
  CopyPoint(pointSet, "EYR3", "ER1 ");
  CopyPoint(pointSet, "EYR4", "ER7 ");
  CopyPoint(pointSet, "EYL1", "EL4 ");
  CopyPoint(pointSet, "EYL2", "EL10");
  CopyPoint(pointSet, "EYL4", "EL1 ");
  CopyPoint(pointSet, "EYL3", "EL7 ");
  // M1 and M13 are feature indices 36 and 48. With x values 100 and 104 the point lands at 102.
  Midpoint(pointSet, "MR  ", "M1  ", "M13 ");
  CopyPoint(pointSet, "S11 ", "M4  ");
  Midpoint(pointSet, "ML  ", "M7  ", "M19 ");
  Midpoint(pointSet, "S12 ", "M10 ", "M22 ");
  CopyPoint(pointSet, "S13 ", "M16 ");
  CopyPoint(pointSet, "FR3 ", "JW4 ");
  CopyPoint(pointSet, "EAR1", "JW4 ");
  // "FR4 " and "FL4 " are not replaced by any step here, so EAR6 and EAL6 take the head set's own
  // positions.
  CopyPoint(pointSet, "EAR6", "FR4 ");
  CopyPoint(pointSet, "FL3 ", "JW18");
  CopyPoint(pointSet, "EAL1", "JW18");
  CopyPoint(pointSet, "EAL6", "FL4 ");
  CopyPoint(pointSet, "FB  ", "JW11");
  CopyPoint(pointSet, "NR3 ", "N2  ");
  CopyPoint(pointSet, "NL3 ", "N7  ");
  CopyPoint(pointSet, "NR4 ", "N4  ");
  CopyPoint(pointSet, "NL4 ", "N9  ");
  Midpoint(pointSet, "S10 ", "N5  ", "N10 ");
  // Must follow the eye copies: EYR3 and EYL3 now hold ER1 and EL7, not the head set's values.
  Midpoint(pointSet, "S8  ", "EYR3", "EYL3");
}

void MeasureEyeColour(const QV_Bitmap& photo, float* colourRecord, const QVSG_FPCOORDS& pointSet) {
  // The first tag is repeated at the end to close the path, so five entries give four segments.
  const char* const path[5] = {"ER4 ", "ER14", "ER10", "ER17", "ER4 "};
  float red = 0.0f, green = 0.0f, blue = 0.0f, count = 0.0f;
  for (int segment = 0; segment < 4; ++segment) {
    float ax = 0, ay = 0, bx = 0, by = 0, z = 0, w = 0;
    pointSet.getPoint(Tag(path[segment]), &ax, &ay, &z, &w);
    pointSet.getPoint(Tag(path[segment + 1]), &bx, &by, &z, &w);
    // t = 0, 0.05, ..., 0.95, counted with an integer.
    for (int32_t k = 0; k < kSamplesPerSegment; ++k) {
      // Stopping at 0.95 leaves each end point to the next segment as its t = 0, so no corner is
      // counted twice. From ax = 100 to bx = 120 the last sample is at 119.
      const float t = static_cast<float>(k) * 0.05f;
      const QVPixel p = photo.SampleBilinear(ax + t * (bx - ax), ay + t * (by - ay));
      red += static_cast<float>(p.red);
      green += static_cast<float>(p.green);
      blue += static_cast<float>(p.blue);
      count += 1.0f;
    }
  }
  // count is 4 x 20 = 80 here, so the division is always defined.
  colourRecord[kEyeColourValue] = red / count;
  colourRecord[kEyeColourValue + 1] = green / count;
  colourRecord[kEyeColourValue + 2] = blue / count;
}
