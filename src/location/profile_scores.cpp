/*
 * Scores a window by walking a grid of its pixels and adding a histogram vote, a template product
 * or a peak term for each to the caller's accumulator. Nothing here clears an accumulator, so the
 * caller zeroes it first and can sum several grids into one score. ProfileGridScores runs six such
 * sums over one grid. The weight functions then scale a sum by the pixel count the model holds for
 * that channel.
 */
#include "location/profile_scores.h"

namespace {

template <typename Visit>
void VisitGrid(const ProfileGrid& g, Visit visit) {
  // A step below 1 would keep the loops from advancing, so it counts as 1.
  const int32_t step = g.step < 1 ? 1 : g.step;
  for (int32_t y = g.y0; y < g.y1; y += step) {
    for (int32_t x = g.x0; x < g.x1; x += step) visit(x, y, y * kProfileWindowWidth + x);
  }
}

}  // namespace

int32_t ProfileLevel(float v, int32_t levels) {
  // Written as a negated test so that NaN also ends here and never reaches the integer conversion.
  if (!(v > 0.0f)) return 0;
  // With 16 levels, 100 gives int(6.25) = 6, while 256 gives 16, which the next line lowers to 15.
  const int32_t level = static_cast<int32_t>(v * static_cast<float>(levels) / 256.0f);
  return level >= levels ? levels - 1 : level;
}

ProfileGrid ProfileQuadrant(int32_t q, int32_t step) {
  ProfileGrid g;
  const bool right = (q & 1) != 0;
  const bool bottom = (q & 2) != 0;
  // The ends are exclusive: quadrant 2 covers columns 0..41 and rows 43..85. Sampling starts at
  // the quadrant's own corner, so with step 3 its rows are 43, 46, 49 and so on, not multiples of
  // 3.
  g.x0 = right ? 42 : 0;
  g.x1 = right ? kProfileWindowWidth : 42;
  g.y0 = bottom ? 43 : 0;
  g.y1 = bottom ? kProfileWindowHeight : 43;
  g.step = step;
  return g;
}

void ProfileChannelScore(const ZEPProfileModel& model, int32_t channel, const float* window,
                         const ProfileGrid& g, bool skipNoOrientation, float* accumulator) {
  if (!model.usable[channel]) return;
  const QV_MATRIX& q = model.histograms[channel];
  const int32_t k = q.Rows();
  VisitGrid(g, [&](int32_t, int32_t, int32_t p) {
    const float v = window[p];
    // Without this test a pixel of no orientation would vote as a real one: at 16 levels, 255
    // falls in level 15.
    if (skipNoOrientation && v == 255.0f) return;
    *accumulator += q(ProfileLevel(v, k), p);
  });
}

void ProfileOrientationTemplateScore(const ZEPProfileModel& model, const float* window,
                                     const ProfileGrid& g, float* accumulator) {
  if (!model.usable[0]) return;
  const int32_t k = model.histograms[0].Rows();
  const float* t = model.templates[0];
  VisitGrid(g, [&](int32_t, int32_t, int32_t p) {
    const float v = window[p];
    if (v == 255.0f) return;
    // At 16 levels, levels 4..11 are the values from 64 up to, but not including, 192.
    const int32_t level = ProfileLevel(v, k);
    *accumulator += (level >= 4 && level <= 11) ? 96.0f * t[p] : -96.0f * t[p];
  });
}

void ProfileTemplateScore(const ZEPProfileModel& model, int32_t channel, const float* window,
                          const ProfileGrid& g, float* accumulator) {
  if (!model.usable[channel]) return;
  const float* t = model.templates[channel];
  VisitGrid(g, [&](int32_t, int32_t, int32_t p) { *accumulator += t[p] * window[p]; });
}

void ProfileGridScores(const ZEPProfileModel& model, const float* orientation, const float* rank,
                       const float* magnitude, const ProfileGrid& g, float scores[6]) {
  ProfileChannelScore(model, 0, orientation, g, true, &scores[0]);
  ProfileChannelScore(model, 1, rank, g, false, &scores[1]);
  ProfileChannelScore(model, 2, magnitude, g, false, &scores[2]);
  ProfileOrientationTemplateScore(model, orientation, g, &scores[3]);
  ProfileTemplateScore(model, 1, rank, g, &scores[4]);
  ProfileClassTemplateScore(model, magnitude, g, &scores[5]);
}

void ProfileClassTemplateScore(const ZEPProfileModel& model, const float* window,
                               const ProfileGrid& g, float* accumulator) {
  if (!model.usable[2]) return;
  const float* t = model.templates[2];
  VisitGrid(g, [&](int32_t, int32_t, int32_t p) {
    const float v = window[p];
    // The template holds class codes here, not weights. Small whole numbers are exact in a float,
    // so equality is a sound test, and a pixel of any other code adds nothing.
    if (t[p] == 1.0f) *accumulator += model.classWeights[0] * v;
    else if (t[p] == 2.0f) *accumulator -= model.classWeights[1] * v;
    else if (t[p] == 3.0f) *accumulator -= model.classWeights[2] * v;
  });
}

void ProfilePeakScore(const PeakTemplate& peaks, const float* window, const float* raw,
                      const ProfileGrid& g, float* accumulator) {
  // The peak template is indexed (x, y), column first, so it needs 84 rows and 86 columns; any
  // other shape adds nothing.
  if (peaks.values.Rows() != kProfileWindowWidth || peaks.values.Cols() != kProfileWindowHeight) {
    return;
  }
  VisitGrid(g, [&](int32_t x, int32_t y, int32_t p) {
    if (!(raw[p] > 10.0f)) return;
    const float o = peaks.values(x, y);
    // The upper bound keeps the 100 marks out of the positive term. Elements from 10 up, other
    // than exactly 100, count in neither term.
    if (o > 0.0f && o < 10.0f && peaks.peaks > 0) {
      *accumulator += window[p] / static_cast<float>(peaks.peaks);
    } else if (o == 100.0f && peaks.marks > 0) {
      *accumulator -= window[p] / static_cast<float>(peaks.marks);
    }
  });
}

float HistogramWeight(const ZEPProfileModel& model, int32_t channel) {
  const int32_t a = model.informative[channel];
  // A count of 200 gives 0.02; a count of 0 gives weight 0 instead of a division by zero.
  return a > 0 ? 4.0f / static_cast<float>(a) : 0.0f;
}

float TemplateWeight(const ZEPProfileModel& model, int32_t channel) {
  const int32_t b = model.templatePixels[channel];
  return b > 0 ? 1.0f / static_cast<float>(b) : 0.0f;
}
