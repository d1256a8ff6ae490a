// The tests on the region colour models: miss counts over profile segments
// and the surround profile matcher.
#include <cmath>
#include <cstdlib>

#include "foundation/error_model.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The profiles must hold samples first .. last.
void CheckRange(int32_t first, int32_t last, const QVFloatVector& r, const QVFloatVector& g,
                const QVFloatVector& b) {
  // Callers return early when last < first, so testing the lower bound on first and the upper
  // bound on last covers every sample between them.
  if (first < 0 || last >= r.count || last >= g.count || last >= b.count) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
}

// The least miss of v over the weighted clusters, 1e20 when none counts.
template <typename Distance, typename Cov>
float LeastWeightedMiss(const float* v, const QVFloatVector& weights, const QVFloatVector* means,
                        const Cov* invCov, int32_t count, Distance distance) {
  float best = 1e20f;
  bool any = false;
  for (int32_t k = 0; k < count; ++k) {
    // A cluster without a weight entry counts as unweighted, and the negated comparison also skips
    // a weight that is not a number.
    if (k >= weights.count || !(weights.data[k] > 0.0f)) continue;
    const float miss = MissOf(distance(v, means[k], invCov[k]));
    // The first weighted cluster replaces the starting 1e20 whatever its miss is. As MissOf yields
    // 0 or 12, the result is 0, 12 or 1e20.
    best = any ? (miss < best ? miss : best) : miss;
    any = true;
  }
  return best;
}

}  // namespace

int32_t TruncatedCoordinate(float v) {
  if (std::isnan(v)) return 0;
  const float limit = 1073741824.0f;
  // The bounds are applied before the cast because converting a float outside the int32_t range is
  // undefined. NaN has to be caught earlier, since fmin and fmax would return the limit in its
  // place. -3.7 gives -3.
  return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, v)));
}

// A mean with fewer than three elements, as in a model not yet filled, yields the miss value
// instead of a read past its end. With d = (2, 0, 0) and m[0] = 0.25 the distance is 1, a hit;
// with d = (8, 0, 0) it is 16, a miss.
float RgbDistance(const float v[3], const QVFloatVector& mean, const float* m) {
  if (mean.count < 3) return kColourMiss;
  const float d[3] = {v[0] - mean.data[0], v[1] - mean.data[1], v[2] - mean.data[2]};
  float sum = 0.0f;
  for (int32_t i = 0; i < 3; ++i) {
    const float row = m[3 * i] * d[0] + m[3 * i + 1] * d[1] + m[3 * i + 2] * d[2];
    sum += d[i] * row;
  }
  return sum;
}

float ChromaDistance(const float v[2], const QVFloatVector& mean, const float* m) {
  if (mean.count < 2) return kColourMiss;
  const float d0 = v[0] - mean.data[0];
  const float d1 = v[1] - mean.data[1];
  return d0 * (m[0] * d0 + m[1] * d1) + d1 * (m[2] * d0 + m[3] * d1);
}

// The empty range returns before the check, so its bounds may lie outside the profiles. With at
// least one weighted cluster the score is 12 times the number of missed samples: two misses among
// five samples give 24.
float ColourMissScore(int32_t first, int32_t last, const QVFloatVector& r, const QVFloatVector& g,
                      const QVFloatVector& b, const QVFloatVector& weights,
                      const QVFloatVector* means, const float (*invCov)[9], int32_t count) {
  if (last < first) return 0.0f;
  CheckRange(first, last, r, g, b);
  if (count > kRegionColourClusters) count = kRegionColourClusters;
  float sum = 0.0f;
  for (int32_t s = first; s <= last; ++s) {
    const float v[3] = {r.data[s], g.data[s], b.data[s]};
    sum += LeastWeightedMiss(v, weights, means, invCov, count, RgbDistance);
  }
  return sum;
}

// Compares instead of subtracting, as a float difference cut to int would turn 0.5 into a tie.
int CompareCountsDescending(const void* a, const void* b) {
  const float ca = static_cast<const CountIndexPair*>(a)->count;
  const float cb = static_cast<const CountIndexPair*>(b)->count;
  if (cb > ca) return 1;
  if (ca > cb) return -1;
  return 0;
}

// The model is fetched before the range is looked at, so an unlearnt face slot raises an error
// even for an empty range.
float ZEPShapeModelSearch::ChromaMissScore(int32_t first, int32_t last, const QVFloatVector& r,
                                           const QVFloatVector& g, const QVFloatVector& b) {
  const RegionChromaModel& model = FaceChromaModel();
  if (last < first) return 0.0f;
  CheckRange(first, last, r, g, b);
  float sum = 0.0f;
  for (int32_t s = first; s <= last; ++s) {
    const float total = r.data[s] + g.data[s] + b.data[s];
    float v[2] = {0.0f, 0.0f};
    // A black sample keeps (0, 0), as in the learning, so both sides place it at the same point.
    if (total > 0.0f) {
      v[0] = r.data[s] / total;
      v[1] = g.data[s] / total;
    }
    sum += LeastWeightedMiss(v, model.weights, model.means, model.invCov, kRegionColourClusters,
                             ChromaDistance);
  }
  return sum;
}

// Slides a window of profileLength samples over the profile and scores it by the misses after its
// centre minus those before it; the centre sample itself is left out. The lowest score wins, so
// the best offset has samples foreign to the model before the centre and matching ones after it,
// down to -12 * hw.
void ZEPShapeModelSearch::MatchColourProfile(PointMatch& match, const QVFloatVector& r,
                                             const QVFloatVector& g, const QVFloatVector& b) {
  const RegionColourModel& model = SurroundModel();
  const int32_t hw = (profileLength - 1) / 2;
  const int32_t n = r.count;
  const int32_t m = (n - 1) / 2;
  // Largest offset that keeps the window inside the profile. For profileLength = 5 and n = 11, hw
  // is 2, m is 5 and e is 3, so the centres run from 2 to 8 and the window reads samples 0 to 10.
  // A profile shorter than the window makes e negative and is refused.
  const int32_t e = m - hw;
  if (profileLength < 1 || n < 1 || e < 0 || g.count < n || b.count < n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // Miss of every sample against all eight clusters, weights not consulted.
  QVFloatVector& miss = colourMissWork;
  miss.Resize(n, false);
  for (int32_t s = 0; s < n; ++s) {
    const float v[3] = {r.data[s], g.data[s], b.data[s]};
    float best = kColourMiss;
    for (int32_t k = 0; k < kRegionColourClusters; ++k) {
      const float t = MissOf(RgbDistance(v, model.means[k], model.invCov[k]));
      if (t < best) best = t;
    }
    miss.data[s] = best;
  }
  match.Clear();
  bool first = true;
  for (int32_t c = -e; c <= e; ++c) {
    const int32_t s0 = m + c;
    float inner = 0.0f, outer = 0.0f;
    for (int32_t s = s0 - hw; s < s0; ++s) inner += miss.data[s];
    for (int32_t s = s0 + 1; s <= s0 + hw; ++s) outer += miss.data[s];
    const float value = outer - inner;
    // The flag lets the first offset win whatever score Clear left behind. The strict comparison
    // keeps the most negative offset among equal scores.
    if (first || value < match.score) {
      match.offset = c;
      match.score = value;
      first = false;
    }
  }
}

// colourStyle selects the slot here and in the two face accessors, each with the bound of its own
// array. An unlearnt slot raises an error, so callers need no check of their own.
const RegionColourModel& ZEPShapeModelSearch::SurroundModel() const {
  if (colourStyle < 0 || colourStyle >= kSurroundModelCount) RaiseError(ZEP_ERR_INVALID_STATE);
  const RegionColourModel& model = surroundModels[colourStyle];
  if (!model.learnt) RaiseError(ZEP_ERR_INVALID_STATE);
  return model;
}

const RegionColourModel& ZEPShapeModelSearch::FaceColourModel() const {
  if (colourStyle < 0 || colourStyle >= kFaceModelCount) RaiseError(ZEP_ERR_INVALID_STATE);
  const RegionColourModel& model = faceColourModels[colourStyle];
  if (!model.learnt) RaiseError(ZEP_ERR_INVALID_STATE);
  return model;
}

// Has its own learnt flag: a face slot can hold a finished RGB model while its chromaticity model
// is still missing.
const RegionChromaModel& ZEPShapeModelSearch::FaceChromaModel() const {
  if (colourStyle < 0 || colourStyle >= kFaceModelCount) RaiseError(ZEP_ERR_INVALID_STATE);
  const RegionChromaModel& model = faceChromaModels[colourStyle];
  if (!model.learnt) RaiseError(ZEP_ERR_INVALID_STATE);
  return model;
}

// Clear only drops the learnt flag, so the vectors keep their storage and old values until the
// next learning. The face models are not touched here.
void ZEPShapeModelSearch::FreeRegionColourModels() {
  for (RegionColourModel& model : surroundModels) model.Clear();
}
