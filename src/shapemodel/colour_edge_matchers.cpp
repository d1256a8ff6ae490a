// The point matchers of the colour search: landmark example profiles, the
// face edge (face colour misses, chromaticity misses, luminance step and
// profile distance), the appearance edge of the chin, the surround edge and
// the jets read in file order.
#include <cfloat>
#include <cmath>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/pool_buffer.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/region_colour_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Luminance of a colour sample.
float Luminance(const QVFloatVector& r, const QVFloatVector& g, const QVFloatVector& b,
                int32_t i) {
  return 0.2988f * r.data[i] + 0.587f * g.data[i] + 0.114f * b.data[i];
}

// Divides the window by its mean absolute value (derivative) or its mean
// (values) when that is at least 1e-3 in magnitude.
void NormaliseWindow(float* window, int32_t n, bool derivative) {
  // An empty window would divide by zero in the mean.
  if (n <= 0) return;
  float sum = 0.0f;
  for (int32_t i = 0; i < n; ++i) sum += derivative ? std::fabs(window[i]) : window[i];
  const float mean = sum / static_cast<float>(n);
  // A nearly flat window stays as it is, since a tiny mean would only magnify its noise. The
  // negated test also leaves a window with a NaN mean unscaled.
  if (!(std::fabs(mean) >= 1e-3f)) return;
  // Derivative values 2, -4, 6 have the mean absolute value 4 and become 0.5, -1, 1.5.
  const float reciprocal = 1.0f / mean;
  for (int32_t i = 0; i < n; ++i) window[i] *= reciprocal;
}

// The example profiles of one landmark: `count` vectors of `length` values,
// value i of example e at (i, e, position, level) of the contour's table.
class LandmarkExamples {
 public:
  // Copies the examples of one landmark out of the table so that each is contiguous, which lets
  // Least run over them once per candidate without working out table offsets. The buffer is sized
  // before the body checks the arguments, so unusable counts give it size 0 first.
  LandmarkExamples(const JetTableList& tables, int32_t contour, int32_t position, int32_t level,
                   int32_t count, int32_t length)
      : values_(static_cast<size_t>(count > 0 && length > 0 ? count * length : 0)),
        count_(count), length_(length) {
    // The contour must be known to be in range before it selects a table.
    if (count < 0 || length < 1 || contour < 0 || contour >= tables.Count()) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    const QVFloatArray6D& t = tables.Table(contour);
    // With count 0 the table's shape is not checked, because nothing is read from it.
    if (count > 0 && (t.Extent(0) < length || t.Extent(1) < count || position < 0 ||
                      t.Extent(2) <= position || level < 0 || t.Extent(3) <= level ||
                      t.Data() == nullptr)) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    if (!values_.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
    // 64-bit extents make the offset product below 64-bit as well. The first index runs fastest.
    const int64_t e0 = t.Extent(0), e1 = t.Extent(1), e2 = t.Extent(2);
    for (int32_t e = 0; e < count; ++e) {
      for (int32_t i = 0; i < length; ++i) {
        values_[static_cast<size_t>(e * length + i)] =
            t.Data()[i + e0 * (e + e1 * (position + e2 * level))];
      }
    }
  }
  // Least mean squared difference of `length` window values to an example;
  // the largest float without examples.
  float Least(const float* window) const {
    float best = FLT_MAX;
    for (int32_t e = 0; e < count_; ++e) {
      const float* x = values_.get() + static_cast<size_t>(e) * length_;
      float sum = 0.0f;
      for (int32_t i = 0; i < length_; ++i) {
        const float d = window[i] - x[i];
        sum += d * d;
      }
      const float cost = static_cast<float>(static_cast<double>(sum) / length_);
      // The strict comparison passes over a NaN cost, so a damaged example cannot become the best
      // one.
      if (cost < best) best = cost;
    }
    return best;
  }

 private:
  PoolBuffer<float> values_;
  int32_t count_;
  int32_t length_;
};

// Profile distance of the derivative samples start .. start + 2 half.
float ProfileDistance(const LandmarkExamples& examples, const QVFloatVector& derivative,
                      int32_t start, int32_t half, float* window) {
  const int32_t n = 2 * half + 1;
  for (int32_t i = 0; i < n; ++i) window[i] = derivative.data[start + i];
  NormaliseWindow(window, n, true);
  return examples.Least(window);
}

// Candidates of the edge matchers: g = (length - 1) / 2 and K = m - g with
// m the middle of the trimmed profiles; the profiles must hold 2K + 2g + 1
// samples and the derivative as many.
int32_t EdgeCandidates(int32_t length, const QVFloatVector& red, const QVFloatVector& green,
                       const QVFloatVector& blue, const QVFloatVector& derivative) {
  // For length 9 and 21 samples, g is 4, the middle is 10 and k is 6. The 13 candidates start at
  // samples 0 to 12, and the last window ends at 12 + 8 = 20, the last sample.
  const int32_t g = (length - 1) / 2;
  const int32_t n = red.count;
  const int32_t k = (n - 1) / 2 - g;
  // Length 3 is the least that leaves a sample on each side of the edge. A negative k means that
  // not even the centred window fits.
  if (length < 3 || k < 0 || green.count < n || blue.count < n || derivative.count < n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  return k;
}

// Reference jets read in file order: (level, example, contour, position,
// coefficient), first index fastest, 8 coefficients a level; levels L,
// L + 1, L + 2 become jet coefficients 0-7, 16-23, 32-39.
class FileOrderJets : public ReferenceJetSource {
 public:
  // Keeps references to both arrays, so the object must not outlive them.
  FileOrderJets(const QVFloatArray6D& magnitudes, const QVFloatArray6D& phases, int32_t level,
                int32_t contour, int32_t position)
      : magnitudes_(magnitudes), phases_(phases), level_(level), contour_(contour),
        position_(position) {}
  // Indexes without any check: the caller must have verified the extents. Offsets come from the
  // magnitude extents alone and are used for the phases too, so both arrays need the same shape.
  void Assemble(int32_t example, float* magnitudes, float* phases) const override {
    const int64_t e0 = magnitudes_.Extent(0), e1 = magnitudes_.Extent(1),
                  e2 = magnitudes_.Extent(2), e3 = magnitudes_.Extent(3);
    for (int32_t q = 0; q < 3; ++q) {
      for (int32_t o = 0; o < 8; ++o) {
        // With level_ 2, q 1 and o 5 this reads coefficient 5 of level 3, which goes to jet entry
        // 16 + 5 = 21.
        const int64_t at =
            (level_ + q) + e0 * (example + e1 * (contour_ + e2 * (position_ + e3 * o)));
        magnitudes[16 * q + o] = magnitudes_.Data()[at];
        phases[16 * q + o] = phases_.Data()[at];
      }
    }
  }

 private:
  const QVFloatArray6D& magnitudes_;
  const QVFloatArray6D& phases_;
  int32_t level_, contour_, position_;
};

// The first least value of a run.
int32_t LeastIndex(const float* values, int32_t n) {
  // Needs at least one value. Equal values keep the earliest index, so the matchers resolve ties
  // toward the most negative offset.
  int32_t best = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (values[i] < values[best]) best = i;
  }
  return best;
}

}  // namespace

// Slides a window along the profile, gives each position the cost of its nearest example and picks
// the cheapest. Index k is the centred window, so the reported offset is the index minus k.
void ZEPShapeModelSearch::MatchLandmarkProfiles(PointMatch& match, const QVFloatVector& profile,
                                                int32_t mode, int32_t searchLevel, int32_t contour,
                                                int32_t position, int32_t length) {
  // In modes 1 and 3 the length covers three channels: length 21 gives 7 values per channel and hm
  // 3. In the other modes length 21 gives hm 10.
  const int32_t channels = mode == 1 || mode == 3 ? 3 : 1;
  const int32_t hm = (length / channels - 1) / 2;
  const int32_t m = (profile.count - 1) / 2;
  const int32_t k = m - hm;
  if (length < 1 || hm < 0 || k < 0) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const LandmarkExamples examples(landmarkTables, contour, position, searchLevel, exampleJetCount,
                                  length);
  PoolBuffer<float> window(static_cast<size_t>(length));
  PoolBuffer<float> costs(static_cast<size_t>(2 * k + 1));
  if (!window.Valid() || !costs.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t a = 0; a <= 2 * k; ++a) {
    // Entries beyond 2 * hm are zero, which brings the window to the length of the examples. These
    // zeros also count in the mean used for normalising.
    for (int32_t i = 0; i < length; ++i) window[i] = i <= 2 * hm ? profile.data[a + i] : 0.0f;
    // From mode 2 on the values are normalised as derivatives, by their mean absolute value,
    // because signed values could cancel to a mean near zero.
    NormaliseWindow(window.get(), length, mode >= 2);
    costs[a] = examples.Least(window.get());
  }
  const int32_t best = LeastIndex(costs.get(), 2 * k + 1);
  match.Clear();
  match.offset = best - k;
  // The score is the root of the mean squared difference, whereas word 5 holds the centred
  // window's cost without the root.
  match.score = std::sqrt(costs[best]);
  match.Word(5) = costs[k];
}

// Candidate i puts the edge at sample i + g, compares the g samples before it with the g samples
// after it, and leaves the edge sample out of both sides. The first pass gathers the measures; the
// second needs the largest distance of all candidates before it can form the products. The least
// product wins.
void ZEPShapeModelSearch::MatchFaceEdge(PointMatch& match, const QVFloatVector& red,
                                        const QVFloatVector& green, const QVFloatVector& blue,
                                        const QVFloatVector& derivative, int32_t contour,
                                        int32_t position) {
  const RegionColourModel& face = FaceColourModel();
  const int32_t g = (profileLength - 1) / 2;
  const int32_t k = EdgeCandidates(profileLength, red, green, blue, derivative);
  const int32_t n = 2 * k + 1;
  const LandmarkExamples examples(landmarkTables, contour, position, level, exampleJetCount,
                                  profileLength);
  PoolBuffer<float> window(static_cast<size_t>(2 * g + 1));
  PoolBuffer<float> distance(static_cast<size_t>(n)), step(static_cast<size_t>(n)),
      colourFactor(static_cast<size_t>(n)), colourTerm(static_cast<size_t>(n)),
      chromaFactor(static_cast<size_t>(n)), value(static_cast<size_t>(n));
  if (!window.Valid() || !distance.Valid() || !step.Valid() || !colourFactor.Valid() ||
      !colourTerm.Valid() || !chromaFactor.Valid() || !value.Valid()) {
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  float largest = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float aIn = ColourMissScore(i, i + g - 1, red, green, blue, face.weights, face.means,
                                      face.invCov, kRegionColourClusters);
    const float aOut = ColourMissScore(i + g + 1, i + 2 * g, red, green, blue, face.weights,
                                       face.means, face.invCov, kRegionColourClusters);
    const float cIn = ChromaMissScore(i, i + g - 1, red, green, blue);
    const float cOut = ChromaMissScore(i + g + 1, i + 2 * g, red, green, blue);
    float lIn = 0.0f, lOut = 0.0f;
    for (int32_t t = i; t <= i + g - 1; ++t) lIn += Luminance(red, green, blue, t);
    for (int32_t t = i + g + 1; t <= i + 2 * g; ++t) lOut += Luminance(red, green, blue, t);
    // The luminance step takes no part in the choice. It is only reported, negated so that a
    // stronger step is a smaller number, in words 6 and 8.
    step[i] = -std::fabs(lIn - lOut);
    distance[i] = ProfileDistance(examples, derivative, i, g, window.get());
    // Maps a difference of -108 to 108 onto 0 to 1. Equal scores on both sides give 0.5, hence a
    // colour factor of 2 and a colour term of 1.35. A lower face score before the edge than after
    // it lowers the factor.
    const float balance = (aIn - aOut + 108.0f) / 216.0f;
    colourFactor[i] = 2.0f * balance + 1.0f;
    colourTerm[i] = 0.7f * balance + 1.0f;
    // The same mapping for chromaticity: equal sides give 2 * 108 / 216 + 1 = 2.
    chromaFactor[i] = 2.0f * (cIn - cOut + 108.0f) / 216.0f + 1.0f;
    // The first candidate sets the maximum, so it always starts from a measured distance.
    if (i == 0 || distance[i] > largest) largest = distance[i];
  }
  for (int32_t i = 0; i < n; ++i) {
    // If the largest distance is 0, all are 0. The ratio 1 avoids 0 / 0 and leaves the choice to
    // the colour and chromaticity factors.
    const float ratio = std::fabs(largest) == 0.0f ? 1.0f : distance[i] / largest;
    // The profile factor runs from 1 for a perfect match to 3 for the worst candidate, so it
    // weighs relative rather than absolute distances.
    value[i] = (2.0f * ratio + 1.0f) * colourFactor[i] * chromaFactor[i];
  }
  const int32_t best = LeastIndex(value.get(), n);
  match.Clear();
  match.offset = best - k;
  match.score = value[best];
  // Index k describes the undisplaced candidate and index best the chosen one; the words below mix
  // the two, so the index matters when one is changed.
  match.Word(5) = value[k];
  match.Word(6) = step[k];
  match.Word(7) = colourFactor[k];
  match.Word(8) = step[best];
  match.Word(9) = colourTerm[best];
  match.Word(16) = chromaFactor[k];
}

// Scores each candidate by its luminance step, its profile distance and its distance to the
// appearance examples of another engine. Each measure is divided by its maximum over the
// candidates, so the products are formed in a second pass.
void ZEPShapeModelSearch::MatchAppearanceEdge(
    PointMatch& match, const QVFloatVector& red, const QVFloatVector& green,
    const QVFloatVector& blue, const QVFloatVector& derivative, int32_t contour, int32_t position,
    const QVFloatVector& fullRed, const QVFloatVector& fullGreen, const QVFloatVector& fullBlue,
    const ZEPShapeModelSearch* engines, int32_t engineIndex, int32_t side,
    int32_t appearancePosition) {
  TickProgress(1);
  // The array's length is not passed in, so the caller must keep engineIndex inside it.
  if (engines == nullptr || engineIndex < 0) RaiseError(ZEP_ERR_INVALID_STATE);
  const ZEPShapeModelSearch& a = engines[engineIndex];
  const int32_t g = (profileLength - 1) / 2;
  const int32_t k = EdgeCandidates(profileLength, red, green, blue, derivative);
  const int32_t n = 2 * k + 1;
  // m is the middle of the trimmed profiles and mf that of the untrimmed ones. The same offset is
  // added to both, which addresses the same point only if trimming took equally many samples from
  // each end.
  const int32_t m = (red.count - 1) / 2;
  const int32_t e = a.exampleLengthB;
  const int32_t he = (e - 1) / 2;
  const int32_t full = fullRed.count;
  const int32_t mf = (full - 1) / 2;
  // Every candidate's window of e values must lie inside the untrimmed
  // profiles, and the appearance table must hold what is read.
  const QVFloatArray6D& t = a.profileExamplesB;
  // Example count, window length and table belong to the selected engine, but the table is read at
  // this engine's level.
  const int32_t examples = a.exampleCount;
  // With 41 untrimmed samples, e 15 and k 6, the windows start at 20 - 6 - 7 = 7 at the earliest
  // and end before 20 + 6 - 7 + 15 = 34, so they fit.
  if (e < 3 || fullGreen.count < full || fullBlue.count < full || mf - k - he < 0 ||
      mf + k - he + e > full || examples < 0 ||
      (examples > 0 && (t.Extent(0) < e || t.Extent(1) < examples || appearancePosition < 0 ||
                        t.Extent(2) <= appearancePosition || side < 0 || t.Extent(3) <= side ||
                        level < 0 || t.Extent(4) <= level || t.Data() == nullptr))) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const LandmarkExamples profileExamples(landmarkTables, contour, position, level,
                                         exampleJetCount, profileLength);
  // One scratch buffer serves both the derivative window and the grey window, so it takes the
  // larger size. The profile distance must be finished before the grey values overwrite it.
  PoolBuffer<float> window(static_cast<size_t>(e > 2 * g + 1 ? e : 2 * g + 1));
  PoolBuffer<float> step(static_cast<size_t>(n)), distance(static_cast<size_t>(n)),
      appearance(static_cast<size_t>(n)), value(static_cast<size_t>(n));
  if (!window.Valid() || !step.Valid() || !distance.Valid() || !appearance.Valid() ||
      !value.Valid()) {
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  const int64_t e0 = t.Extent(0), e1 = t.Extent(1), e2 = t.Extent(2), e3 = t.Extent(3);
  float maxStep = 0.0f, maxDistance = 0.0f, maxAppearance = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t o = i - k;
    const int32_t centre = m + o;
    // The centre stays within g and 2 * m - g, and g is at least 1, so both neighbours exist.
    step[i] = std::fabs(Luminance(red, green, blue, centre - 1) -
                        Luminance(red, green, blue, centre + 1));
    // Since k is m - g, the start centre - g is simply i.
    distance[i] = ProfileDistance(profileExamples, derivative, centre - g, g, window.get());
    // The grey window of the appearance model.
    const int32_t start = mf + o - he;
    float sum = 0.0f;
    for (int32_t q = 0; q < e; ++q) {
      const int32_t s = start + q;
      // The channels are summed without weights or division, as the scaling below removes any
      // constant factor. The last two entries are zero and are not compared with the examples.
      window[q] = q >= e - 2 ? 0.0f : fullRed.data[s] + fullGreen.data[s] + fullBlue.data[s];
      sum += window[q];
    }
    const float mean = sum / static_cast<float>(e);
    // A nearly black window is left unscaled instead of being divided by almost zero.
    if (std::fabs(mean) >= 0.001f) {
      // The divisor equals the window's sum over profileLength, so the scaled values add up to
      // profileLength: a sum of 600 with length 15 divides by 40.
      const float divisor = mean * static_cast<float>(e) / static_cast<float>(profileLength);
      for (int32_t q = 0; q < e; ++q) window[q] /= divisor;
    }
    float best = FLT_MAX;
    for (int32_t x = 0; x < examples; ++x) {
      float cost = 0.0f;
      for (int32_t q = 0; q < e - 2; ++q) {
        const float d =
            window[q] - t.Data()[q + e0 * (x + e1 * (appearancePosition + e2 * (side + e3 * level)))];
        // The plain sum suffices here, because dividing by the largest appearance cost cancels any
        // constant factor such as 1 / (e - 2).
        cost += d * d;
      }
      if (cost < best) best = cost;
    }
    // Without examples every candidate keeps FLT_MAX. The ratio is then 1 for all of them and the
    // appearance has no influence on the choice.
    appearance[i] = best;
    if (i == 0 || step[i] > maxStep) maxStep = step[i];
    if (i == 0 || distance[i] > maxDistance) maxDistance = distance[i];
    if (i == 0 || appearance[i] > maxAppearance) maxAppearance = appearance[i];
  }
  for (int32_t i = 0; i < n; ++i) {
    // If a maximum is zero, all candidates get the same fallback and the measure drops out of the
    // comparison, with its factor at 5.
    const float rs = maxStep == 0.0f ? 0.0f : step[i] / maxStep;
    const float rg = maxDistance == 0.0f ? 1.0f : distance[i] / maxDistance;
    const float ra = maxAppearance == 0.0f ? 1.0f : appearance[i] / maxAppearance;
    // Each factor runs from 1 (best) to 5 (worst); the step counts in reverse, since a strong step
    // is good. Ratios rs 1, rg 0.5 and ra 0.25 give 1 * 3 * 2 = 6.
    value[i] = (5.0f - 4.0f * rs) * (4.0f * rg + 1.0f) * (4.0f * ra + 1.0f);
  }
  const int32_t best = LeastIndex(value.get(), n);
  match.Clear();
  match.offset = best - k;
  // The score is the root of the product, but word 5 holds the undisplaced candidate's product
  // without the root.
  match.score = std::sqrt(value[best]);
  match.Word(5) = value[k];
}

// Looks for the edge beyond which the colours fit the surround model. The product of colour
// balance and capped profile distance is raised for candidates whose distance from the centre
// departs too far from that of the landmark's start position.
void ZEPShapeModelSearch::MatchSurroundEdge(PointMatch& match, const QVFloatVector& red,
                                            const QVFloatVector& green, const QVFloatVector& blue,
                                            const QVFloatVector& derivative, int32_t contour,
                                            int32_t position, const QVFloatVector& profileLineX,
                                            const QVFloatVector& profileLineY,
                                            const QVFloatVector& levelStartX,
                                            const QVFloatVector& levelStartY, float centreX,
                                            float centreY) {
  const RegionColourModel& surround = SurroundModel();
  const int32_t g = (profileLength - 1) / 2;
  const int32_t k = EdgeCandidates(profileLength, red, green, blue, derivative);
  const int32_t n = 2 * k + 1;
  // The line is read at g + i, the edge sample of candidate i, so it needs g + n points.
  if (profileLineX.count < g + n || profileLineY.count < g + n || contour < 0 ||
      contour >= contourCount || position < 0 || position >= contourCapacity) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // Landmark numbers are stored as floats and count from 1, hence the range test and the
  // subtraction of 1 when they index the start positions.
  const int32_t landmark =
      static_cast<int32_t>(contourPoints.Data()[contour + contourPoints.Extent(0) * position]);
  if (landmark < 1 || landmark > levelStartX.count || landmark > levelStartY.count) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const float rx = levelStartX.data[landmark - 1] - centreX;
  const float ry = levelStartY.data[landmark - 1] - centreY;
  const float reference = std::sqrt(rx * rx + ry * ry);
  const LandmarkExamples examples(landmarkTables, contour, position, level, exampleJetCount,
                                  profileLength);
  PoolBuffer<float> window(static_cast<size_t>(2 * g + 1));
  PoolBuffer<float> value(static_cast<size_t>(n));
  if (!window.Valid() || !value.Valid()) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t i = 0; i < n; ++i) {
    const float inner = ColourMissScore(i, i + g - 1, red, green, blue, surround.weights,
                                        surround.means, surround.invCov, kRegionColourClusters);
    const float outer = ColourMissScore(i + g + 1, i + 2 * g, red, green, blue, surround.weights,
                                        surround.means, surround.invCov, kRegionColourClusters);
    // The order is the reverse of the face edge: a low surround score after the edge and a high
    // one before it make the balance small.
    const float balance = (outer - inner + 108.0f) / 216.0f;
    const float distance = ProfileDistance(examples, derivative, i, g, window.get());
    const float dx = profileLineX.data[g + i] - centreX;
    const float dy = profileLineY.data[g + i] - centreY;
    // q is above 1 when the candidate lies nearer to the centre than the start position, and below
    // 1 when it lies farther out.
    const float q = reference / std::sqrt(dx * dx + dy * dy);
    float factor = 1.0f;
    // From q 0.625 to 1, that is out to 1.6 times the reference radius, there is no penalty. With
    // reference 100, a candidate at radius 80 has q 1.25 and factor 1.35; one at 200 has q 0.5 and
    // factor 1 / 0.55 squared, about 3.3.
    if (q > 1.0f) {
      factor = q + 0.1f;
    } else if (q < 0.625f) {
      const float inverse = 1.0f / (q + 0.05f);
      factor = inverse * inverse;
    }
    // The cap of 2 keeps a poor profile from swamping the other factors. Without examples the
    // distance is FLT_MAX, so every candidate gets 2 and colour and radius decide.
    value[i] = (balance + 1.0f) * std::fmin(distance, 2.0f) * factor;
  }
  const int32_t best = LeastIndex(value.get(), n);
  match.Clear();
  match.offset = best - k;
  match.score = value[best];
  match.Word(5) = value[k];
}

void ZEPShapeModelSearch::MatchJetsColour(PointMatch& match, int32_t& jetLevel, int32_t& contour,
                                          int32_t& position, const QVFloatVector& candidateXs,
                                          const QVFloatVector& candidateYs) {
  const int32_t half = static_cast<int32_t>(searchHalfWidth);
  const int32_t count = 2 * half + 1;
  const QVFloatArray6D& mags = jetTableA;
  const QVFloatArray6D& phases = jetTableB;
  // Assemble reads without checks, so every extent it reaches is tested here: three levels from
  // jetLevel, all examples, the contour, the position and 8 coefficients.
  bool fits = candidateXs.count >= count && candidateYs.count >= count && candidateStep >= 1 &&
              jetLevel >= 0 && contour >= 0 && position >= 0 && exampleJetCount >= 0 &&
              mags.Extent(0) >= jetLevel + 3 && mags.Extent(1) >= exampleJetCount &&
              mags.Extent(2) > contour && mags.Extent(3) > position && mags.Extent(4) >= 8 &&
              mags.Data() != nullptr && phases.Data() != nullptr;
  // Phases are read at offsets computed from the magnitude extents, so all six extents must agree.
  for (int axis = 0; axis < 6 && fits; ++axis) fits = phases.Extent(axis) == mags.Extent(axis);
  if (!fits) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // The temporary source holds only references and lives until this statement ends, which covers
  // the whole matching call.
  match = MatchJetCandidates(jetLevel, candidateXs, candidateYs,
                             FileOrderJets(mags, phases, jetLevel, contour, position));
}
