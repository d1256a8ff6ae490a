// A hand-made side shape model for the tests of the side fits and
// corrections: n points whose mean is a scattered, deterministic cloud, and
// one mode that moves point `moved` along x (a pinned point, so that a fit
// to pinned points stays defined).
#pragma once

#include <cmath>
#include <cstdint>

#include "shapemodel/shape_model_search.h"

namespace qvzep_test {

inline void MakeSideShapeModel(ZEPShapeModelSearch& model, int32_t n, int32_t moved) {
  model.meanX.Resize(n, false);
  model.meanY.Resize(n, false);
  for (int32_t m = 0; m < n; ++m) {
    model.meanX.data[m] = 40.0f * std::sin(0.7f * static_cast<float>(m)) + 0.3f * m;
    model.meanY.data[m] = 35.0f * std::cos(1.3f * static_cast<float>(m)) - 0.2f * m;
  }
  model.coordCount = 2 * n;
  model.modeCount = 1;
  model.modes.Resize(model.coordCount, 1, true);
  model.modes(moved, 0) = 1.0f;
  model.eigenvalues.Resize(1, true);
  model.eigenvalues.data[0] = 1.0f;
}

}  // namespace qvzep_test
