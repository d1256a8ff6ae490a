// The side example set "90005": the 134-point side model shapes of the
// training faces (x's then y's, one example a row) and two polylines of
// each, resampled by count to 100 samples from the side model points that
// the example choice reads (the head line with the brow; the head line with
// the whole face profile to "FB  "), everything at twice the side frame
// (the side analysis scales the set by one half).
#pragma once

#include <cstdint>
#include <vector>

namespace modeltrain {

// Shapes in the side frame, 134 x's then 134 y's each.
std::vector<uint8_t> SideExampleSetBytes(const std::vector<std::vector<float>>& shapes);

}  // namespace modeltrain
