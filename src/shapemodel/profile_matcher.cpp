/*
 * Slides a window along a sampled profile and reports the shift at which it best fits the model's
 * mean profile. Each window is cut and normalised by NormalisedWindow, then compared by squared
 * differences. The score is the root of the least cost.
 */
#include <cmath>

#include "foundation/pool_buffer.h"

#include "foundation/error_model.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"

PointMatch ZEPShapeModelSearch::MatchProfile(QVFloatVector* const channels[3], int32_t mode,
                                             int32_t level, int32_t contour, int32_t position,
                                             int32_t length) {
  const int32_t channelCount = mode == 1 || mode == 3 ? 3 : 1;
  const int32_t perChannel = length / channelCount;
  // Length 21 in mode 1 gives 7 samples per channel, half 3 and window 7; channels of 13 samples
  // then allow 3 offsets each way, starts 0 to 6.
  const int32_t half = (perChannel - 1) / 2;
  const int32_t window = 2 * half + 1;
  const int32_t offsets = (channels[0]->count - 1) / 2 - half;
  if (perChannel < 1 || offsets < 0) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // The model's mean profile of (level, contour, position).
  const int64_t e0 = profileTableA.Extent(0);
  const int64_t e1 = profileTableA.Extent(1);
  const int64_t e2 = profileTableA.Extent(2);
  const float* table = profileTableA.Data();
  PoolBuffer<float> model(static_cast<size_t>(length));
  PoolBuffer<float> values(static_cast<size_t>(channelCount * window));
  if (!model.Valid() || !values.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t i = 0; i < length; ++i) {
    // Level varies fastest and the sample index slowest, so successive samples lie e0 * e1 * e2
    // apart.
    model[i] = table[level + e0 * (contour + e1 * (position + e2 * i))];
  }
  const int32_t compared = channelCount * window;
  float bestCost = 0.0f;
  int32_t bestStart = 0;
  for (int32_t j = 0; j <= 2 * offsets; ++j) {
    NormalisedWindow(mode, channels, channelCount, j, window, values.get());
    float cost = 0.0f;
    for (int32_t i = 0; i < compared; ++i) {
      const float d = values[i] - model[i];
      cost += d * d;
    }
    cost /= static_cast<float>(length);
    // The strict comparison keeps the earliest start on a tie.
    if (j == 0 || cost < bestCost) {
      bestCost = cost;
      bestStart = j;
    }
  }
  PointMatch match;
  match.Clear();
  match.offset = bestStart - offsets;
  match.score = std::sqrt(bestCost);
  return match;
}
