#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qvzep_eval {

// The head's surface against the true one inside the skin mask outline
// ("SMSK") as the true front camera sees them: the RMS, in cm, of the
// difference of the two depths along the camera's rays, over the pixels
// inside the outline (polygon in pixel coordinates) where both surfaces
// are drawn and the truth shows skin. The depth maps and the skin map are
// row-major, `width` pixels a row.
struct SurfaceDistance {
  double rms = 0;
  int pixels = 0;
};
SurfaceDistance SkinMaskSurfaceDistance(const std::vector<float>& headDepth,
                                        const std::vector<float>& truthDepth,
                                        const std::vector<uint8_t>& truthSkin, int width,
                                        const std::vector<std::pair<double, double>>& outline);

}  // namespace qvzep_eval
