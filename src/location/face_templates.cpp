/*
 * Turns matrices of level counts per window pixel into compact tables, and sums scores of a window
 * against them. The fill functions must run before the scores that read their tables: template
 * scores need statistics, mask, level scores and histograms, while histogram scores need
 * histograms alone. Scores are added to the caller's accumulator, so several maps can share one
 * total and the caller sets the starting value.
 */
#include "location/face_templates.h"

#include <cmath>
#include <cstdlib>

#include "foundation/elementary_functions.h"

namespace {

constexpr float kTwoPi = 6.2831854820251465f;

// Integer part of a model value; values that are not numbers count as 0 and
// huge ones are held to a range that keeps sums finite.
int32_t IntPart(float v) {
  // The negated comparison is also true for a value that is not a number, which is then told apart
  // from a very negative one.
  if (!(v > -1e9f)) return std::isnan(v) ? 0 : -1000000000;
  if (v > 1e9f) return 1000000000;
  return static_cast<int32_t>(v);
}

// Limits before narrowing, so 300 becomes 255 with that bound instead of wrapping to 44.
uint8_t Clamped(int64_t v, int64_t high) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > high ? high : v);
}

// Adding 0.5 and truncating rounds to nearest for non-negative values only; the callers clamp
// negative results to 0 anyway.
int64_t RoundedPart(double v) {
  if (!(v > -1e9)) return 0;
  if (v > 1e9) return 1000000000;
  return static_cast<int64_t>(v + 0.5);
}

float Element(const QV_MATRIX& m, int32_t row, int32_t pixel) { return m(row, pixel); }

float LevelScore(const FaceWorkTable& t, int32_t row, int32_t variance) {
  return t.levelScores[row * kLevelScoreColumns + variance];
}

int32_t Level(uint8_t v) { return v / 16; }

// Distance terms then votes over the masked pixels of the grid.
template <typename Distance>
void TemplateScore(const FaceWorkTable& t, const FaceMapTemplate& m, const uint8_t* window,
                   const WindowGrid& g, bool skipNoOrientation, Distance distanceRow,
                   float* accumulator) {
  // A step below 1 would keep the loops from advancing, so it counts as 1.
  const int32_t step = g.step < 1 ? 1 : g.step;
  for (int32_t y = g.y0; y < g.y1; y += step) {
    for (int32_t x = g.x0; x < g.x1; x += step) {
      const int32_t p = y * kFaceWindowWidth + x;
      // This test must come before the lookup, because the variance serves as a column index of
      // the level scores.
      if (!t.mask[p] || m.variance[p] == kNoStatistics) continue;
      *accumulator += LevelScore(t, distanceRow(m.mean[p], window[p]), m.variance[p]);
    }
  }
  // Votes are added only after all distance terms. Merging the loops would reorder the float
  // additions and could change the last digits of a score.
  for (int32_t y = g.y0; y < g.y1; y += step) {
    for (int32_t x = g.x0; x < g.x1; x += step) {
      const int32_t p = y * kFaceWindowWidth + x;
      if (!t.mask[p] || m.variance[p] == kNoStatistics) continue;
      // A pixel without orientation has already taken its distance term from row 23 but casts no
      // vote.
      if (skipNoOrientation && window[p] == 255) continue;
      *accumulator += static_cast<float>(m.histograms[p * kTemplateLevels + Level(window[p])]);
    }
  }
}

// Uses neither mask nor statistics, so every grid pixel votes, apart from those without
// orientation when they are skipped.
void HistogramScore(const FaceMapTemplate& m, const uint8_t* window, const WindowGrid& g,
                    bool skipNoOrientation, float* accumulator) {
  const int32_t step = g.step < 1 ? 1 : g.step;
  for (int32_t y = g.y0; y < g.y1; y += step) {
    for (int32_t x = g.x0; x < g.x1; x += step) {
      const int32_t p = y * kFaceWindowWidth + x;
      if (skipNoOrientation && window[p] == 255) continue;
      *accumulator += static_cast<float>(m.histograms[p * kTemplateLevels + Level(window[p])]);
    }
  }
}

// Row 15 means no difference. Mean 12 and value 40, which is level 2, give row 25; with both
// levels in 0 to 15 the row stays within 0 to 30.
int32_t LinearRow(uint8_t mean, uint8_t v) { return 15 + mean - Level(v); }

// Levels wrap around after 16, so the shorter way counts: mean 1 and value 240, level 15, differ
// by 14 one way and 2 the other, giving row 17. Value 255 gets row 23, the largest circular
// distance, 8.
int32_t CircularRow(uint8_t mean, uint8_t v) {
  if (v == 255) return 23;
  const int32_t d = std::abs(static_cast<int32_t>(mean) - Level(v));
  return 15 + (d < 16 - d ? d : 16 - d);
}

}  // namespace

// The upper bounds are exclusive, so step 1 covers 33 by 15 pixels.
WindowGrid CentralWindowGrid(int32_t step) {
  WindowGrid g;
  g.x0 = 10;
  g.x1 = 43;
  g.y0 = 21;
  g.y1 = 36;
  g.step = step;
  return g;
}

// Stores the levels of one pixel side by side, the transpose of the matrix, and caps each vote at
// 255 to fit a byte.
void FillHistogramTable(const QV_MATRIX& m, FaceMapTemplate& t) {
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
    for (int32_t l = 0; l < kTemplateLevels; ++l) {
      t.histograms[p * kTemplateLevels + l] = Clamped(IntPart(Element(m, l, p)), 255);
    }
  }
}

// Mean and variance of the level at each pixel, weighted by the counts. Two counts at level 4 and
// two at level 6 give mean 5 and variance 1. The divisor sums integer parts while the numerators
// use the raw values.
void FillLinearStatistics(const QV_MATRIX& m, FaceMapTemplate& t) {
  const int32_t k = m.Rows();
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
    float weighted = 0.0f;
    int64_t n = 0;
    for (int32_t l = 0; l < k; ++l) {
      weighted += static_cast<float>(l) * Element(m, l, p);
      n += IntPart(Element(m, l, p));
    }
    // Without counts there is nothing to divide by; the marker makes the template scores skip this
    // pixel.
    if (n <= 0) {
      t.mean[p] = 0;
      t.variance[p] = kNoStatistics;
      continue;
    }
    const uint8_t mean = Clamped(RoundedPart(static_cast<double>(weighted) / n), 15);
    float spread = 0.0f;
    for (int32_t l = 0; l < k; ++l) {
      const float d = static_cast<float>(l - mean);
      spread += d * d * Element(m, l, p);
    }
    t.mean[p] = mean;
    t.variance[p] = Clamped(RoundedPart(static_cast<double>(spread) / n), 36);
  }
}

// Treats each level as a direction and averages the vectors, so levels on both sides of the wrap
// do not cancel out. With 16 levels, equal counts at 15 and 2 point to 0.5, which truncates to
// level 0, where a plain average would give 8.5.
void FillCircularStatistics(const QV_MATRIX& m, FaceMapTemplate& t) {
  const int32_t k = m.Rows();
  const float a = kTwoPi / static_cast<float>(k > 0 ? k : 1);
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
    double c = 0.0, s = 0.0;
    int64_t n = 0;
    for (int32_t l = 0; l < k; ++l) {
      const double v = Element(m, l, p);
      c += v * qvmath::Cos(static_cast<double>(l) * a);
      s += v * qvmath::Sin(static_cast<double>(l) * a);
      n += IntPart(Element(m, l, p));
    }
    if (n <= 0) {
      t.mean[p] = 0;
      t.variance[p] = kNoStatistics;
      continue;
    }
    double angle = qvmath::Atan2(s / static_cast<double>(n), c / static_cast<double>(n));
    // Atan2 gives negative angles for half the circle; a whole turn is added so the level index is
    // not negative.
    if (angle < 0.0) angle += static_cast<double>(kTwoPi);
    int64_t mean = static_cast<int64_t>(angle / a);
    if (mean >= k) mean -= k;  // an angle that rounds to a whole turn
    t.mean[p] = Clamped(mean, 15);
    float spread = 0.0f;
    for (int32_t l = 0; l < k; ++l) {
      const int32_t d = std::abs(l - t.mean[p]);
      // Distance is measured the shorter way round: with 16 levels and mean 0, level 15 is 1 away.
      const float dc = static_cast<float>(d < k - d ? d : k - d);
      spread += dc * dc * Element(m, l, p);
    }
    t.variance[p] = Clamped(RoundedPart(static_cast<double>(spread) / n), 36);
  }
}

// A penalty of -20 times the squared level difference, divided by the variance, so pixels that
// vary more among the examples count less. Row 18 with variance 4 gives -180 / 4 = -45. Column 0
// holds the undivided value, the same as variance 1.
void MakeLevelScoreTable(float* table) {
  for (int32_t i = 0; i < kLevelScoreRows; ++i) {
    const float d = static_cast<float>(i - 15);
    const float base = -20.0f * d * d;
    table[i * kLevelScoreColumns] = base;
    for (int32_t j = 1; j < kLevelScoreColumns; ++j) {
      table[i * kLevelScoreColumns + j] = base / static_cast<float>(j);
    }
  }
}

void MakeWindowMask(uint8_t* mask) {
  for (int32_t y = 0; y < kFaceWindowHeight; ++y) {
    for (int32_t x = 0; x < kFaceWindowWidth; ++x) {
      const float dx = static_cast<float>(x - 27);
      const float dy = static_cast<float>(y - 33);
      // An ellipse around (27, 33) that drops the corners: pixel (0, 0) gives 1.33 + 1.33 = 2.67
      // and is masked out, while (0, 33) gives 1.33 and stays.
      mask[y * kFaceWindowWidth + x] = (dx * dx / 546.75f + dy * dy / 816.75f < 1.4f) ? 1 : 0;
    }
  }
}

void MakeWindowWeights(QVGreyBitmapFloat& weights) {
  weights.Allocate(kFaceWindowWidth, kFaceWindowHeight);
  if (weights.data == nullptr) return;
  for (int32_t y = 0; y < kFaceWindowHeight; ++y) {
    for (int32_t x = 0; x < kFaceWindowWidth; ++x) {
      // The weight is 1 at (27, 33) and falls slowly: pixel (0, 0) has r2 = 1818 and still weighs
      // about 0.61.
      const float r2 = static_cast<float>((x - 27) * (x - 27) + (y - 33) * (y - 33));
      weights.data[y * kFaceWindowWidth + x] = qvmath::Exp(-r2 / 3636.0f);
    }
  }
}

void OrientationTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                              float* accumulator) {
  TemplateScore(t, t.orientation, window, g, true, CircularRow, accumulator);
}

void RankTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                       float* accumulator) {
  TemplateScore(t, t.rank, window, g, false, LinearRow, accumulator);
}

void MagnitudeTemplateScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                            float* accumulator) {
  TemplateScore(t, t.magnitude, window, g, false, LinearRow, accumulator);
}

void OrientationHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                               float* accumulator) {
  HistogramScore(t.orientation, window, g, true, accumulator);
}

void RankHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                        float* accumulator) {
  HistogramScore(t.rank, window, g, false, accumulator);
}

void MagnitudeHistogramScore(const FaceWorkTable& t, const uint8_t* window, const WindowGrid& g,
                             float* accumulator) {
  HistogramScore(t.magnitude, window, g, false, accumulator);
}

// Covers the whole window without mask or grid, and reads votes already capped at 255 by
// FillHistogramTable.
void OrientationWeightedScore(const FaceWorkTable& t, const uint8_t* window,
                              const QVGreyBitmapFloat& weights, float* accumulator) {
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
    if (window[p] == 255) continue;
    const float vote =
        static_cast<float>(t.orientation.histograms[p * kTemplateLevels + Level(window[p])]);
    *accumulator += vote * weights.data[p];
  }
}

// Reads the matrix itself, so votes keep their fractions and are not capped, unlike those in the
// histogram tables.
void MatrixWeightedScore(const QV_MATRIX& m, const uint8_t* window,
                         const QVGreyBitmapFloat& weights, float* accumulator) {
  const int32_t k = m.Rows();
  for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
    // Scales 0 to 255 onto however many rows the matrix has and stays below k: with 20 rows, 128
    // maps to 10 and 255 to 19.
    const int32_t level = window[p] * k / 256;
    *accumulator += m(level, p) * weights.data[p];
  }
}
