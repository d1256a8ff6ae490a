/*
 * Turns the view kind into a tag set and a mirroring decision, and reads the guide points by them,
 * so that callers get right-facing coordinates whichever way the profile looks.
 */
#include "location/side_guide_points.h"

#include <cmath>

#include "foundation/error_model.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"

bool SideUsesRightTags(uint8_t viewKind) { return viewKind == 2 || viewKind == 3; }

bool SideIsMirrored(uint8_t viewKind) { return viewKind == 1 || viewKind == 4; }

SideGuidePoints ReadSideGuidePoints(const QVSG_FPCOORDS& guideSet, uint8_t viewKind,
                                    int32_t photoWidth) {
  // Tested first, because a kind such as 5 would otherwise pass as a left, unmirrored view.
  if (viewKind < 1 || viewKind > 4) RaiseError(ZEP_ERR_INVALID_STATE);
  const bool right = SideUsesRightTags(viewKind);
  // The order must match SideGuideIndex, since the loop position becomes the index.
  const uint32_t tags[kSideGuideCount] = {
      MakeTag("S8  "), MakeTag("FB  "), MakeTag("S9  "),
      right ? MakeTag("EYR3") : MakeTag("EYL3"), right ? MakeTag("EAR1") : MakeTag("EAL1"),
      MakeTag("FT  "), MakeTag("S3  "),
  };
  SideGuidePoints points;
  for (int32_t i = 0; i < kSideGuideCount; ++i) {
    float x;
    float y;
    float z;
    float w;
    if (!guideSet.getPoint(tags[i], &x, &y, &z, &w) || !std::isfinite(x) || !std::isfinite(y)) {
      RaiseError(ZEP_ERR_SIDE_LAYOUT);
    }
    points.x[i] = SideIsMirrored(viewKind) ? static_cast<float>(photoWidth - 1) - x : x;
    points.y[i] = y;
  }
  const double dx = static_cast<double>(points.x[kGuideS8]) - points.x[kGuideFB];
  const double dy = static_cast<double>(points.y[kGuideS8]) - points.y[kGuideFB];
  // A distance of exactly 1 is refused too.
  if (std::sqrt(dx * dx + dy * dy) <= 1.0) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  return points;
}
