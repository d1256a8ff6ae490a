// The matchers that compare a sampled profile with stored example profiles:
// alone (MatchProfileExamples), paired with example jets
// (MatchProfileAndJets), and with a one-level jet and colour-edge tests
// (MatchProfileColourJet).
#include <cfloat>
#include <cmath>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/svd3x3.h"
#include "shapemodel/candidate_scores.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Starting value of the minimum searches over examples: it stays as the score when there are no
// examples or no cost falls below it.
constexpr float kNoCost = 1e10f;
constexpr float kOffCentre = 1e10f;
// Seven samples give h = 3 and so two outer samples, which keeps the divisor h - 1 in the colour
// tests above zero.
constexpr int32_t kMinColourExampleLength = 7;
// Caps each inner sample's distance and also scales the sum in the colour factor, so that factor
// cannot fall below 1.
constexpr float kColourCap = 80.0f;
constexpr float kEdgeStep = 10.0f;
// Points 0 to 21 receive the edge and colour factors; for later points both factors are 1.
constexpr int32_t kColourTestedPoints = 22;

// The example profiles of one point: P samples each, E of them, example k's
// sample j at base + k * exampleStride + j * sampleStride.
struct ExampleProfiles {
  // Points into the engine's table without owning it, so the struct is valid only while that table
  // stays in place.
  const float* base;
  int64_t exampleStride;
  int64_t sampleStride;
  int32_t length;  // P
  int32_t count;   // E
};

// A per-part engine's examples, in file order (level, sub-part, point,
// sample, example).
ExampleProfiles PartExamples(const ShapeSearchArrayHolder& parts, int32_t part, int32_t subPart,
                             int32_t index, int32_t level) {
  if (parts.engines == nullptr || part < 0 || part >= parts.count) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const ZEPShapeModelSearch& e = parts.engines[part];
  const QVFloatArray6D& t = e.profileExamples;
  // Everything used as an index or a loop limit is checked against the table here, because the
  // distance loops read through raw strides with no further checks.
  if (t.Total() <= 0 || level < 0 || level >= t.Extent(0) || subPart < 0 ||
      subPart >= t.Extent(1) || index < 0 || index >= t.Extent(2) ||
      e.exampleLength != t.Extent(3) || e.exampleCount < 0 || e.exampleCount > t.Extent(4) ||
      t.Extent(5) != 1) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int64_t e0 = t.Extent(0), e1 = t.Extent(1), e2 = t.Extent(2), e3 = t.Extent(3);
  ExampleProfiles p;
  // Level varies fastest. With extents 4, 3, 10, 21 the place for index 2, subPart 1, level 3 is
  // (2 * 3 + 1) * 4 + 3 = 31, samples lie 120 apart and examples 2520 apart.
  p.base = t.Data() + (int64_t{index} * e1 + subPart) * e0 + level;
  p.sampleStride = e2 * e1 * e0;
  p.exampleStride = e3 * p.sampleStride;
  p.length = e.exampleLength;
  p.count = e.exampleCount;
  return p;
}

// The engine's own examples, in working order (sample, example, point,
// contour, level).
ExampleProfiles OwnExamples(const ZEPShapeModelSearch& e, int32_t level, int32_t contour,
                            int32_t point) {
  const QVFloatArray6D& t = e.profileExamples;
  if (t.Total() <= 0 || e.exampleLength != t.Extent(0) || e.exampleCount < 0 ||
      e.exampleCount > t.Extent(1) || point < 0 || point >= t.Extent(2) || contour < 0 ||
      contour >= t.Extent(3) || level < 0 || level >= t.Extent(4) || t.Extent(5) != 1) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int64_t e0 = t.Extent(0), e1 = t.Extent(1), e2 = t.Extent(2), e3 = t.Extent(3);
  ExampleProfiles p;
  // In this order a profile's samples are adjacent and its examples follow one another, so the
  // strides are simply 1 and P.
  p.base = t.Data() + ((int64_t{level} * e3 + contour) * e2 + point) * e0 * e1;
  p.sampleStride = 1;
  p.exampleStride = e0;
  p.length = e.exampleLength;
  p.count = e.exampleCount;
  return p;
}

// Window start of candidate offset m in a profile of `count` samples, its
// middle sample shifted by m. Windows of the extreme candidates must lie in
// the profile, and P must be odd.
void RequireWindows(const ExampleProfiles& examples, int32_t profileCount, int32_t half) {
  const int32_t p = examples.length;
  if (p < 1 || p % 2 == 0) RaiseError(ZEP_ERR_MODEL_VERSION);
  // For 21 samples, half 3 and P = 13, the extreme windows reach from 10 - 3 - 6 = 1 to 10 + 3 + 6
  // = 19, inside 0 to 20. An even P or profile has no middle sample to line up.
  const int32_t first = profileCount / 2 - half - (p - 1) / 2;
  const int32_t last = profileCount / 2 + half + (p - 1) / 2;
  if (profileCount % 2 == 0 || first < 0 || last >= profileCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
}

// The P-sample window of candidate offset m, divided by its mean absolute
// value when that exceeds (atLeast: reaches) 0.001.
void CutWindow(const QVFloatVector& profile, int32_t m, int32_t p, bool atLeast, float* out) {
  // Relies on RequireWindows having accepted the same profile count and P; the start is not
  // checked again.
  const int32_t start = profile.count / 2 + m - (p - 1) / 2;
  float sum = 0.0f;
  for (int32_t j = 0; j < p; ++j) {
    out[j] = profile.data[start + j];
    // Absolute values are summed so that positive and negative samples do not cancel in the
    // divisor.
    sum += std::fabs(out[j]);
  }
  const float meanAbs = std::fabs(sum / static_cast<float>(p));
  // A nearly flat window is left unscaled, since dividing by a tiny mean would blow up its noise.
  if (atLeast ? meanAbs >= 0.001f : meanAbs > 0.001f) {
    const float scale = 1.0f / meanAbs;
    for (int32_t j = 0; j < p; ++j) out[j] *= scale;
  }
}

// Sum of squared differences, not divided by P, so distances are comparable only between examples
// of equal length.
float ExampleDistance(const ExampleProfiles& examples, int32_t k, const float* window) {
  const float* e = examples.base + k * examples.exampleStride;
  float d = 0.0f;
  for (int32_t j = 0; j < examples.length; ++j) {
    const float diff = window[j] - e[j * examples.sampleStride];
    d += diff * diff;
  }
  return d;
}

// Mahalanobis colour distance of the inner samples c - h + 1 .. c against
// the outer samples c + 2 .. c + h (h - 1 of them), each capped at 80.
float ColourDistance(const QVFloatVector* channels[3], int32_t c, int32_t h) {
  // With c = 10 and h = 3 the inner samples are 8, 9, 10 and the outer ones 12, 13; sample 11
  // belongs to neither side. The outer divisor must not be 0, so h has to be at least 2.
  const int32_t outer = h - 1;
  float mean[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t ch = 0; ch < 3; ++ch) {
    for (int32_t j = c + 2; j <= c + h; ++j) mean[ch] += channels[ch]->data[j];
    mean[ch] /= static_cast<float>(outer);
  }
  float cov[9] = {0};
  for (int32_t j = c + 2; j <= c + h; ++j) {
    float d[3];
    for (int32_t ch = 0; ch < 3; ++ch) d[ch] = channels[ch]->data[j] - mean[ch];
    for (int32_t a = 0; a < 3; ++a) {
      for (int32_t b = 0; b < 3; ++b) cov[3 * a + b] += d[a] * d[b];
    }
  }
  for (float& v : cov) v /= static_cast<float>(outer);
  // Index 4 * a walks the diagonal 0, 4, 8. Two outer samples, or a single flat colour, give a
  // singular covariance; the small addition lets it be inverted.
  for (int32_t a = 0; a < 3; ++a) cov[4 * a] += 1e-6f;
  float inverse[9];
  PseudoInverse3x3(inverse, cov);
  float total = 0.0f;
  for (int32_t j = c - h + 1; j <= c; ++j) {
    float d[3];
    for (int32_t ch = 0; ch < 3; ++ch) d[ch] = channels[ch]->data[j] - mean[ch];
    float q = 0.0f;
    for (int32_t a = 0; a < 3; ++a) {
      for (int32_t b = 0; b < 3; ++b) q += d[a] * inverse[3 * a + b] * d[b];
    }
    // A distance that comes out as NaN counts as the full cap, so it cannot spoil the total, which
    // stays at or below 80 * h.
    total += std::isnan(q) ? kColourCap : std::fmin(kColourCap, q);
  }
  return total;
}

// 1 when the mean of some channel over the inner samples differs from its
// mean over the outer samples by more than 10.
float EdgeFlag(const QVFloatVector* channels[3], int32_t c, int32_t h) {
  for (int32_t ch = 0; ch < 3; ++ch) {
    float inner = 0.0f, outer = 0.0f;
    for (int32_t j = c - h + 1; j <= c; ++j) inner += channels[ch]->data[j];
    for (int32_t j = c + 2; j <= c + h; ++j) outer += channels[ch]->data[j];
    inner /= static_cast<float>(h);
    outer /= static_cast<float>(h - 1);
    // One channel is enough, so the remaining ones are skipped. Means of 120 and 105 set the flag;
    // a difference of exactly 10 does not.
    if (std::fabs(inner - outer) > kEdgeStep) return 1.0f;
  }
  return 0.0f;
}

}  // namespace

// Scores each candidate by the least product of profile distance and jet dissimilarity over the
// examples. Both factors of a product come from the same example number, so an example must fit in
// both respects to give a low cost. The displacement kept is that of the winning example.
void ZEPShapeModelSearch::MatchProfileAndJets(PointMatch& match, int32_t level, int32_t contour,
                                              int32_t point, const QVFloatVector& candX,
                                              const QVFloatVector& candY, int32_t firstLevel,
                                              float w0, float w2, float w4,
                                              const QVFloatVector& sampledProfile,
                                              const ShapeSearchArrayHolder& parts, int32_t part,
                                              int32_t subPart, int32_t index) {
  TickProgress(1);
  RequireActivePyramid();
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  RequireCandidates(candX, candY, half, candidateStep);
  const ExampleProfiles examples = PartExamples(parts, part, subPart, index, level);
  RequireWindows(examples, sampledProfile.count, half);
  // Jet k is multiplied by the distance of profile k, so there must be a profile for each jet;
  // profiles beyond exampleJetCount do not influence the result.
  if (exampleJetCount > examples.count) RaiseError(ZEP_ERR_MODEL_VERSION);
  if (!ModelJetsCover(jetTableA, jetTableB, level, contour, point, exampleJetCount)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  CandidateScores table(half);
  QVFloatVector window(examples.length, false);
  QVFloatVector distances(examples.count, true);
  float refMag[kMultiScaleCoefficients];
  float refPhase[kMultiScaleCoefficients];
  for (int32_t i = 0; i <= 2 * half; i += candidateStep) {
    // i counts candidates from 0 and i - half is the signed offset, so i = half leaves the window
    // centred.
    CutWindow(sampledProfile, i - half, examples.length, false, window.data);
    for (int32_t k = 0; k < examples.count; ++k) {
      distances.data[k] = ExampleDistance(examples, k, window.data);
    }
    // The candidate's jet depends only on its position, so it is computed once here and stays in
    // the bank for the comparisons with all examples.
    ComputeMultiScaleJet(gaborBank, *activePyramid, level, candX.data[i], candY.data[i],
                         halfPixelShift);
    float least = kNoCost, dx = 0.0f, dy = 0.0f;
    for (int32_t k = 0; k < exampleJetCount; ++k) {
      AssembleReferenceJet(jetTableA, jetTableB, level, contour, point, k, refMag, refPhase);
      const float s = gaborBank.CompareJetsWeighted(refMag, refPhase, firstLevel, w0, w2, w4);
      // Distance 2 and similarity 0.9 cost 2 * 0.101 = 0.202. Using 1.001 instead of 1 keeps a
      // small factor at similarity 1, so the profile distance still separates perfect jet matches.
      const float cost = distances.data[k] * (1.001f - s);
      if (cost < least) {
        least = cost;
        // Must be read straight after the comparison that won, before the next example's
        // comparison replaces the bank's displacement.
        dx = gaborBank.displacement.data[0];
        dy = gaborBank.displacement.data[1];
      }
    }
    table.scores.data[i] = least;
    table.moveX.data[i] = -dx;
    table.moveY.data[i] = -dy;
  }
  table.Choose(match);
}

// Scores each candidate by its nearest example profile alone. It takes no candidate positions and
// needs no pyramid, and it leaves the table's moves as the constructor set them.
void ZEPShapeModelSearch::MatchProfileExamples(PointMatch& match, int32_t level,
                                               const QVFloatVector& sampledProfile,
                                               const ShapeSearchArrayHolder& parts, int32_t part,
                                               int32_t subPart, int32_t index) {
  TickProgress(1);
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  // A step of 0 would never end the loop below, and a negative one would run to indices before the
  // table.
  if (candidateStep < 1) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const ExampleProfiles examples = PartExamples(parts, part, subPart, index, level);
  RequireWindows(examples, sampledProfile.count, half);
  CandidateScores table(half);
  QVFloatVector window(examples.length, false);
  for (int32_t i = 0; i <= 2 * half; i += candidateStep) {
    CutWindow(sampledProfile, i - half, examples.length, false, window.data);
    float least = kNoCost;
    for (int32_t k = 0; k < examples.count; ++k) {
      least = std::fmin(least, ExampleDistance(examples, k, window.data));
    }
    table.scores.data[i] = least;
  }
  table.Choose(match);
}

// Scores each candidate by its nearest own example profile, weighted by a one-level jet similarity
// and, for some points, by colour contrast across the contour. Besides the winner it fills centre
// and minimum words in match and four lists with one entry per visited candidate. Unlike the other
// two matchers it writes match directly, so words it does not set keep the caller's values.
void ZEPShapeModelSearch::MatchProfileColourJet(
    int32_t level, int32_t contour, int32_t point, const QVFloatVector& candX,
    const QVFloatVector& candY, const QVFloatVector& greyProfile, const QVFloatVector& red,
    const QVFloatVector& green, const QVFloatVector& blue, int32_t offCentre, PointMatch& match,
    QVFloatVector& spareOut, QVFloatVector& distanceOut, QVFloatVector& jetOut,
    QVFloatVector& fillOut) {
  TickProgress(1);
  RequireActivePyramid();
  const int32_t half = CandidateHalfWidth(searchHalfWidth);
  RequireCandidates(candX, candY, half, candidateStep);
  const ExampleProfiles examples = OwnExamples(*this, level, contour, point);
  if (examples.length < kMinColourExampleLength) RaiseError(ZEP_ERR_MODEL_VERSION);
  RequireWindows(examples, greyProfile.count, half);
  if (red.count != green.count || red.count != blue.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const int32_t h = (examples.length - 1) / 2;
  // Carries only the length: RequireWindows reads nothing else, so the null base is not followed.
  // The colour profiles may differ in count from the grey one but need the same room.
  const ExampleProfiles colourWindow{nullptr, 0, 0, examples.length, 0};
  RequireWindows(colourWindow, red.count, half);
  if (!ModelJetsCover(jetTableA, jetTableB, level, contour, point, 1, 1)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // Half 3 and step 2 visit i = 0, 2, 4, 6, so 6 / 2 + 1 = 4 entries are needed in each output
  // list.
  const int32_t visited = 2 * half / candidateStep + 1;
  if (spareOut.count < visited || distanceOut.count < visited || jetOut.count < visited ||
      fillOut.count < visited) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const bool lastIteration = level == endLevel && iteration == iterationsPerLevel - 1;
  const bool colourTest = colourTestAlways != 0 || lastIteration ||
                          (colourTestAtLevel1 != 0 && level == 1 && iteration == 2);
  const bool tested = point < kColourTestedPoints;
  const int32_t count = 2 * half + 1;
  // Per-candidate score G, edge factor V, colour factor U, product K,
  // profile distance D, spare value; unvisited candidates keep the fills.
  CandidateScores table(half);
  QVFloatVector edge(count, false), colour(count, false), product(count, false);
  QVFloatVector spare(count, false);
  edge.Fill(kUnvisitedScore);
  colour.Fill(kUnvisitedScore);
  product.Fill(kUnvisitedScore);
  spare.Fill(kOffCentre);
  const QVFloatVector* channels[3] = {&red, &green, &blue};
  QVFloatVector window(examples.length, false);
  // The reference of example 0 at level L alone.
  float refMag[kMultiScaleCoefficients] = {0};
  float refPhase[kMultiScaleCoefficients] = {0};
  {
    const int64_t e0 = jetTableA.Extent(0), e1 = jetTableA.Extent(1), e2 = jetTableA.Extent(2),
                  e3 = jetTableA.Extent(3);
    // The example term is left out because it is 0 for example 0. Only coefficients 0 to 7 are
    // copied; the others remain zero.
    const int64_t start = (((int64_t{level} * e3 + contour) * e2 + point) * e1) * e0;
    for (int32_t j = 0; j < 8; ++j) {
      refMag[j] = jetTableA.Data()[start + j];
      refPhase[j] = jetTableB.Data()[start + j];
    }
  }
  const QVGreyBitmapFloat& grey = *activePyramid->GetLevelAsLuminance(level);
  int32_t out = 0;
  for (int32_t i = 0; i < count; i += candidateStep) {
    const int32_t m = i - half;
    // 1. Profile distance.
    CutWindow(greyProfile, m, examples.length, true, window.data);
    float distance = FLT_MAX;
    for (int32_t k = 0; k < examples.count; ++k) {
      distance = std::fmin(distance, ExampleDistance(examples, k, window.data));
    }
    // 2, 3. Edge flag and colour distance around the candidate's sample.
    const int32_t c = red.count / 2 + m;
    // On earlier iterations the flag is 0, which makes the edge factor of a tested point 2.
    const float flag = lastIteration ? EdgeFlag(channels, c, h) : 0.0f;
    float colourDistance = 0.0f;
    // Without the colour test the distance stays 0 and this divisor only has to be nonzero; the
    // colour factor is then 2.
    float normaliser = 1.0f;
    if (colourTest) {
      colourDistance = ColourDistance(channels, c, h);
      normaliser = static_cast<float>(h);
    }
    // 4. One-level jet similarity of example 0.
    gaborBank.levelCount = 1;
    gaborBank.ComputeJet(grey, TruncatePixel(candX.data[i] + 0.5f),
                         TruncatePixel(candY.data[i] + 0.5f));
    float similarity = gaborBank.CompareJetsEverySecondLevel(refMag, refPhase, 0);
    float dx = 0.0f, dy = 0.0f;
    // A similarity of zero or below, or NaN, counts as 0 and its displacement is dropped, so a
    // poor jet match cannot move the point.
    if (similarity > 0.0f) {
      dx = gaborBank.displacement.data[0];
      dy = gaborBank.displacement.data[1];
    } else {
      similarity = 0.0f;
    }
    // 5. Score and factors.
    const float a = (2.4001f - 2.0f * similarity) * distance;
    // More contrast means a lower, better factor: with h = 3 a colour distance of 120 gives 2 -
    // 120 / 240 = 1.5, and the largest possible, 240, gives 1.
    const float u = 2.0f - colourDistance / (kColourCap * normaliser);
    // The colour factor affects the choice only when colourTestAlways is set; otherwise it is just
    // reported through the colour and product words.
    table.scores.data[i] = colourTestAlways != 0 && tested ? a * u : a;
    edge.data[i] = tested ? 2.0f - flag : 1.0f;
    colour.data[i] = tested ? u : 1.0f;
    product.data[i] = tested ? a * u : a;
    spare.data[i] = 0.0f;
    table.moveX.data[i] = -dx;
    table.moveY.data[i] = -dy;
    // 8. The per-candidate outputs.
    spareOut.data[out] = 0.0f;
    // The lists are packed by out, not by i: with step 2, candidate 4 goes to entry 2.
    distanceOut.data[out] = distance;
    // Negated so that, as with the scores, a lower value is the better one.
    jetOut.data[out] = -similarity;
    fillOut.data[out] = kOffCentre;
    ++out;
  }
  // 6. The least score; words 4 to 16 stay as they were.
  const IndexedFloat least = table.scores.Min();
  match.offset = least.index - half;
  match.score = least.value;
  match.Word(2) = table.moveX.data[least.index];
  match.Word(3) = table.moveY.data[least.index];
  // 7. Centre words and least values.
  const bool centre = offCentre == 0;
  // The centre counts as visited only when half is a multiple of candidateStep. With half 3 and
  // step 2, index 3 is skipped and these words receive the fill values.
  match.Word(17) = centre ? table.scores.data[half] : kOffCentre;
  match.Word(18) = centre ? edge.data[half] : kOffCentre;
  match.Word(19) = centre ? colour.data[half] : kOffCentre;
  match.Word(20) = centre ? product.data[half] : kOffCentre;
  match.Word(22) = centre ? spare.data[half] : kOffCentre;
  // Taken over the products, so this minimum may belong to another candidate than the one chosen
  // by score.
  match.Word(21) = product.Min().value;
  match.Word(23) = spare.Min().value;
}
