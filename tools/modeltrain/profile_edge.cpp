#include "modeltrain/profile_edge.h"

#include <cmath>
#include <string>

namespace modeltrain {

namespace {

constexpr int kProfilePoints = 47;

}  // namespace

void MoveProfilePointsToOutline(const std::vector<int16_t>& meshIds, int32_t width,
                                int32_t height, bool facingRight, PicturePoints* points) {
  if (width <= 0 || height <= 0 ||
      meshIds.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  for (int k = 1; k <= kProfilePoints; ++k) {
    const auto it = points->find("DN" + std::to_string(k));
    if (it == points->end()) continue;
    const double row = std::floor(it->second.second + 0.5);
    if (!(row >= 0 && row < height)) continue;
    const int16_t* ids = meshIds.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    const int32_t step = facingRight ? -1 : 1;
    for (int32_t x = facingRight ? width - 1 : 0; x >= 0 && x < width; x += step) {
      if (ids[x] < 0) continue;
      it->second.first = x - 0.5 * step;
      it->second.second = row;
      break;
    }
  }
}

}  // namespace modeltrain
