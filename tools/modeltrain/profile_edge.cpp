/*
 * Finds the outermost drawn pixel of each row on one side of an id picture, then snaps named
 * contour points to that edge. OutlineEdge yields at most one point per row, and
 * MoveProfilePointsToOutline looks its rows up by number, so edge and points must share one pixel
 * grid. Names absent from the points are skipped.
 */
#include "modeltrain/profile_edge.h"

#include <cmath>
#include <string>

namespace modeltrain {

namespace {

constexpr int kProfilePoints = 47;

}  // namespace

std::vector<std::pair<double, double>> OutlineEdge(const std::vector<int16_t>& meshIds,
                                                   int32_t width, int32_t height,
                                                   bool facingRight) {
  std::vector<std::pair<double, double>> edge;
  if (width <= 0 || height <= 0 ||
      meshIds.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return edge;
  }
  const int32_t step = facingRight ? -1 : 1;
  for (int32_t y = 0; y < height; ++y) {
    const int16_t* ids = meshIds.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = facingRight ? width - 1 : 0; x >= 0 && x < width; x += step) {
      if (ids[x] < 0) continue;
      // Subtracting half a step moves outward on either side: facing right, pixel 99 gives 99.5;
      // facing left, pixel 20 gives 19.5.
      edge.emplace_back(x - 0.5 * step, y);
      break;
    }
  }
  return edge;
}

void MoveProfilePointsToOutline(const std::vector<std::pair<double, double>>& edge,
                                PicturePoints* points) {
  for (int k = 1; k <= kProfilePoints; ++k) {
    const auto it = points->find("DN" + std::to_string(k));
    if (it == points->end()) continue;
    const double row = std::floor(it->second.second + 0.5);
    for (const auto& e : edge) {
      // OutlineEdge stores whole row numbers and `row` is already rounded, so exact comparison of
      // doubles works here.
      if (e.second == row) {
        it->second = e;
        break;
      }
    }
  }
}

}  // namespace modeltrain
