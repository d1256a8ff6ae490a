// Scores of an 84 x 86 window (floats, row by row) against the profile
// model. Each adds to its accumulator over the pixels of a grid; the level
// of a value v in a channel of K levels is int(v K / 256). An unusable
// channel adds nothing.
#pragma once

#include <cstdint>

#include "location/profile_model.h"

struct ProfileGrid {
  int32_t x0 = 0;
  int32_t x1 = kProfileWindowWidth;
  int32_t y0 = 0;
  int32_t y1 = kProfileWindowHeight;
  int32_t step = 1;
};

// The level of a window value v in a channel of `levels` levels: int(v
// levels / 256), values below 0 (or NaN) at level 0, above the range at the
// last level.
int32_t ProfileLevel(float v, int32_t levels);

// Quadrant q (0 top left, 1 top right, 2 bottom left, 3 bottom right).
ProfileGrid ProfileQuadrant(int32_t q, int32_t step);

// Histogram votes of the channel; pixels of value 255 are left out when
// skipNoOrientation is set (the orientation channel).
void ProfileChannelScore(const ZEPProfileModel& model, int32_t channel, const float* window,
                         const ProfileGrid& g, bool skipNoOrientation, float* accumulator);
// Orientation channel's template: +96 t where the level lies in 4..11,
// else -96 t, over the pixels with an orientation.
void ProfileOrientationTemplateScore(const ZEPProfileModel& model, const float* window,
                                     const ProfileGrid& g, float* accumulator);
// The channel's template times the value.
void ProfileTemplateScore(const ZEPProfileModel& model, int32_t channel, const float* window,
                          const ProfileGrid& g, float* accumulator);
// Channel 2's class template: +w1 v, -w2 v, -w3 v for classes 1, 2, 3.
void ProfileClassTemplateScore(const ZEPProfileModel& model, const float* window,
                               const ProfileGrid& g, float* accumulator);
// The six window scores of a grid, in the order histogram 0, 1, 2 (channel
// 0 without the pixels of no orientation), then the templates of channels
// 0, 1 and 2, each added to scores[k].
void ProfileGridScores(const ZEPProfileModel& model, const float* orientation, const float* rank,
                       const float* magnitude, const ProfileGrid& g, float scores[6]);
// Peak score: over the pixels where `raw` exceeds 10, + v / peaks where
// the peak template at (x, y) lies strictly between 0 and 10, - v / marks
// where it is 100 (v the pixel of `window`); a count of 0 drops its term.
void ProfilePeakScore(const PeakTemplate& peaks, const float* window, const float* raw,
                      const ProfileGrid& g, float* accumulator);

// Weight 4 / A_c of a histogram score and 1 / B_c of a template score (0
// for a count of 0).
float HistogramWeight(const ZEPProfileModel& model, int32_t channel);
float TemplateWeight(const ZEPProfileModel& model, int32_t channel);
