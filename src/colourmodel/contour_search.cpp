// The contour search of the colour fitter: an active-shape-model search over
// a range of pyramid levels in one call. Each contour point looks along its
// normal, in a band of parallel lines, for the window of least colour cost;
// the suggested positions are explained by a similarity and a change of the
// shape parameters held within the Mahalanobis limit.
#include <cmath>
#include <initializer_list>

#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/mode_projection.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// The negated tests in CheckedGeometry compare against these limits, so a NaN fails them like a
// value that is too large. They also bound the casts to int32_t and the buffer sizes taken from
// the lengths.
constexpr float kMaxSearchHalfWidth = 1000.0f;
constexpr float kMaxProfileHalfLength = 1000.0f;
// Also sizes the stack array bestSample in SearchPoint (2 * 1000 + 1 entries), so
// CheckSearchInputs has to hold bandHalfWidth within it before a search starts.
constexpr int32_t kMaxBandHalfWidth = 1000;
// Iterate forms the level factor as int32_t{1} << j. 2^30 is the largest power of two an int32_t
// holds, so a higher level would overflow the shift.
constexpr int32_t kMaxLevel = 30;
// Costs closer than this to a line's first cost count as equal.
constexpr float kEqualCost = 1e-4f;
// Beyond this a rounding to int would not be defined: such samples read
// white like any other outside the level.
constexpr float kIntRange = 1073741824.0f;  // 2^30

bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
  for (int32_t v : list) {
    if (v == value) return true;
  }
  return false;
}

// The lengths of one search: window 2b + 1 samples, search line 2S + 1,
// candidate windows per line, band of 2w + 1 lines.
struct LineGeometry {
  // Half-length of the cost window. At least 1 after CheckedGeometry, which keeps S at 1 or more
  // and the divisions by S defined.
  int32_t b;
  // Half-length of the line that is read: searchHalfWidth + b, so that the outermost candidate
  // still has a full window around it.
  int32_t S;
  int32_t candidates;
  int32_t w;
};

// Derives the window from the profile length. A half-length of 3 comes from length 49 in mode 0,
// (7 - 1) / 2; from 21 in mode 1, (7 - 1) / 2; from 25 in mode 2, (5 - 1) / 2 + 1; and from 75 in
// mode 3, (5 - 1) / 2 + 1. With searchHalfWidth 4 this gives S = 7, a line of 15 samples and 9
// candidate windows of 7 samples, the last one starting at sample 8 and ending at sample 14.
LineGeometry CheckedGeometry(const ZEPColourModelFitter& f) {
  const float length = static_cast<float>(f.profileLength);
  float b = 0.0f;
  switch (f.profileMode) {
    case 0:
      b = (std::sqrt(length) - 1.0f) / 2.0f;
      break;
    case 1:
      b = (length / 3.0f - 1.0f) / 2.0f;
      break;
    case 2:
      b = (std::sqrt(length) - 1.0f) / 2.0f + 1.0f;
      break;
    case 3:
      b = (std::sqrt(length / 3.0f) - 1.0f) / 2.0f + 1.0f;
      break;
    default:
      RaiseError(ZEP_ERR_MODEL_VERSION);
  }
  const float h = f.searchHalfWidth;
  // Each comparison is written negated so that NaN, for example from the square root of a negative
  // length, is rejected too. A length that does not give a whole b fails the floor test, as does a
  // fractional searchHalfWidth through h + b.
  if (!(b >= 1.0f) || !(b <= kMaxProfileHalfLength) || b != std::floor(b) || !(h >= 0.0f) ||
      !(h <= kMaxSearchHalfWidth) || h + b != std::floor(h + b)) {
    RaiseError(ZEP_ERR_MODEL_VERSION);
  }
  LineGeometry g;
  g.b = static_cast<int32_t>(b);
  g.S = static_cast<int32_t>(h + b);
  g.candidates = static_cast<int32_t>(h) * 2 + 1;
  g.w = f.bandHalfWidth;
  // The profile cells of types 2 and 5 are read at outer samples b + 1 ..
  // b + sampleCount.
  if (IsOneOf(f.featureType, {1, 4}) && f.sampleCount < 1) RaiseError(ZEP_ERR_MODEL_VERSION);
  if (IsOneOf(f.featureType, {2, 5}) && (f.sampleCount < 1 || f.sampleCount > g.b)) {
    RaiseError(ZEP_ERR_MODEL_VERSION);
  }
  return g;
}

// dst := src, dst taking src's count.
void CopyVector(QVFloatVector& dst, const QVFloatVector& src) {
  dst.Resize(src.count, false);
  dst.Assign(src);
}

// Tests a float index against [first, end) before it is cast. The cast truncates, so 16.5 passes
// for end 17 and becomes 16; NaN fails both comparisons.
bool ValidIndex(float value, int32_t first, int32_t end) {
  return value >= static_cast<float>(first) && value < static_cast<float>(end);
}

// The model point that is laid on the fitter's anchor position depends on the feature type.
// CheckSearchInputs range-checks the result, because Place indexes the mean shape with it
// directly.
int32_t AnchorIndex(const ZEPColourModelFitter& f) {
  if (IsOneOf(f.featureType, {1, 4, 19})) return f.anchorIndexA;
  if (IsOneOf(f.featureType, {2, 5, 20})) return f.anchorIndexB;
  if (IsOneOf(f.featureType, {3, 22})) return f.anchorIndexC;
  return f.anchorIndexDefault;
}

// Model, contours, pinned points, pyramid and profile cells of a search.
void CheckSearchInputs(const ZEPColourModelFitter& f, const LineGeometry& g) {
  // A shape has n points and 2n coordinates, so modes must be 2n x m and modesT m x 2n, with one
  // eigenvalue for each of the m modes. The later steps index these without checking again.
  const int32_t n = f.coordCount / 2;
  const int32_t m = f.modes.Cols();
  if (f.coordCount < 2 || f.coordCount % 2 != 0 || f.meanX.count != n || f.meanY.count != n ||
      m < 1 || f.modes.Rows() != 2 * n || f.modesT.Rows() != m || f.modesT.Cols() != 2 * n ||
      f.usedEigenvalues.count != m) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const int32_t anchor = AnchorIndex(f);
  if (anchor < 0 || anchor >= n) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const int32_t rows = f.contourPoints.Extent(0);
  const int32_t slots = f.contourPoints.Extent(1);
  if (f.contourCount < 0 || f.contourCount > rows || f.contourLengths.count < f.contourCount ||
      f.contourOpen.count < f.contourCount) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  for (int32_t c = 0; c < f.contourCount; ++c) {
    if (!ValidIndex(f.contourLengths.data[c], 0, slots + 1) ||
        !(std::fabs(f.contourOpen.data[c]) < kIntRange)) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
    const int32_t length = static_cast<int32_t>(f.contourLengths.data[c]);
    for (int32_t k = 0; k < length; ++k) {
      // The table is column-major, slot k of contour c at c + rows * k, and its entries are point
      // numbers from 1 to n. The search subtracts 1 before it indexes the shape.
      if (!ValidIndex(f.contourPoints.Data()[c + rows * k], 1, n + 1)) {
        RaiseError(ZEP_ERR_SIZE_MISMATCH);
      }
    }
  }
  if (f.usePinnedPoints == 1) {
    const int32_t pinned = f.pinnedIndex.count;
    if (f.pinnedX.count < pinned || f.pinnedY.count < pinned) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    for (int32_t k = 0; k < pinned; ++k) {
      // Unlike the contour table, pinned indices start at 0.
      if (!ValidIndex(f.pinnedIndex.data[k], 0, n)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
  }
  // With no level or no iteration to run, neither the pyramid nor the profile cells are touched,
  // so they need not be present. Search then just places the mean shape and returns it as the
  // result.
  if (f.startLevel < f.endLevel || f.iterationsPerLevel < 1) return;
  if (g.w < 0 || g.w > kMaxBandHalfWidth || f.pyramid == nullptr || f.endLevel < 0 ||
      f.startLevel > kMaxLevel || f.startLevel >= f.pyramid->GetLevelCount()) {
    RaiseError(ZEP_ERR_INVALID_STATE);
  }
  // These feature types need learnt profile cells. Level j runs from startLevel downwards, so the
  // first extent has to exceed startLevel; contours, slots and samples need their own extents
  // likewise.
  if (IsOneOf(f.featureType, {1, 2, 4, 5})) {
    const QVFloatArray6D& inv = f.profileInvCov;
    const QVFloatArray6D& mean = f.profileMeanTable;
    if (f.cellRows != 2 || f.cellCols != 2 || inv.Extent(0) <= f.startLevel ||
        inv.Extent(1) < f.contourCount || inv.Extent(2) < slots || inv.Extent(3) < f.sampleCount ||
        inv.Extent(4) < 2 || inv.Extent(5) < 2 || mean.Extent(0) <= f.startLevel ||
        mean.Extent(1) < f.contourCount || mean.Extent(2) < slots ||
        mean.Extent(3) < f.sampleCount || mean.Extent(4) < 2) {
      RaiseError(ZEP_ERR_SIZE_MISMATCH);
    }
  }
}

// The working state of one search call.
class ContourSearchRun {
 public:
  ContourSearchRun(ZEPColourModelFitter& fitter, const LineGeometry& g);
  // Centres the mean shape and places point a of it on the anchor.
  void Place();
  // One iteration at pyramid level j; true when the level has converged.
  bool Iterate(int32_t j);
  // resultX, resultY := the current shape.
  void Finish();

 private:
  void SearchContours(int32_t j, float f, const QV_Bitmap& image);
  // The best position of one point along its normal band; its cost in *cost.
  void SearchPoint(const QV_Bitmap& image, int32_t k, float* x, float* y, float* cost);
  // Reads line l of the band of contour slot k into lineR, lineG, lineB and
  // its chromaticity.
  void ReadLine(const QV_Bitmap& image, int32_t k, int32_t l);
  void FitShape();
  void Statistics();

  // Held by reference: the run reads the settings and the model from the fitter and writes the
  // anchor, the score, the result and the fit statistics back into it.
  ZEPColourModelFitter& fitter_;
  const LineGeometry g_;
  const int32_t n_;
  const bool pinned_;
  // Three frames are in use: centred is the mean shape about its own centre, h the current shape
  // in that model frame, and c the current shape in full-resolution image coordinates. t holds the
  // target positions, in the same coordinates as c. weights_ holds one weight per point for the
  // alignments.
  QVFloatVector centredX_, centredY_, hX_, hY_, cX_, cY_, tX_, tY_, weights_;
  // d is the move the search suggests (t - c) in full-resolution pixels; l is the current shape in
  // the coordinates of the level being searched. The pin offsets are the pinned positions relative
  // to the placed centre, so they belong to the model frame.
  QVFloatVector dX_, dY_, lX_, lY_, pinOffsetX_, pinOffsetY_;
  // Shape parameters, one per mode. They start at zero, the mean shape, and carry over from one
  // iteration and level to the next.
  QV_MATRIX params_;
  // The contour being searched: points, normal segment ends, tangents.
  QVFloatVector px_, py_, outerX_, outerY_, innerX_, innerY_, tangentX_, tangentY_;
  // One band line, its chromaticity, one window, the costs of a line.
  QVFloatVector lineR_, lineG_, lineB_, lineChR_, lineChG_, lineChB_;
  // A copy of 2b + 1 consecutive samples of the line, handed to CandidateCost.
  QVFloatVector winR_, winG_, winB_, winChR_, winChG_;
  QVFloatVector costs_, lineBest_;
  QVFloatVector cellInv_, cellMean_;
};

// Allocates the buffers whose sizes stay fixed for the whole call, so the loops over points and
// lines index them without resizing. The contour vectors are sized later, per contour.
ContourSearchRun::ContourSearchRun(ZEPColourModelFitter& fitter, const LineGeometry& g)
    : fitter_(fitter), g_(g), n_(fitter.coordCount / 2), pinned_(fitter.usePinnedPoints == 1) {
  for (QVFloatVector* v : {&hX_, &hY_, &cX_, &cY_, &tX_, &tY_, &weights_, &dX_, &dY_, &lX_,
                           &lY_}) {
    v->Resize(n_, true);
  }
  const int32_t line = 2 * g_.S + 1;
  for (QVFloatVector* v : {&lineR_, &lineG_, &lineB_, &lineChR_, &lineChG_, &lineChB_}) {
    v->Resize(line, true);
  }
  for (QVFloatVector* v : {&winR_, &winG_, &winB_, &winChR_, &winChG_}) {
    v->Resize(2 * g_.b + 1, true);
  }
  costs_.Resize(g_.candidates, true);
  lineBest_.Resize(2 * g_.w + 1, true);
  const int32_t cells = fitter.sampleCount > 0 ? fitter.sampleCount : 0;
  cellInv_.Resize(4 * cells, true);
  cellMean_.Resize(2 * cells, true);
  params_.Resize(fitter.modes.Cols(), 1, true);
  // A count that differs from the one asked for is taken as a failed allocation and reported
  // before anything is written through the buffers.
  if (hX_.count != n_ || lineR_.count != line || winR_.count != 2 * g_.b + 1 ||
      costs_.count != g_.candidates || params_.Rows() != fitter.modes.Cols()) {
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
}

// Turns the anchor from the position of point a into the position of the shape's centre. With
// anchor 200, mean X 50 and point a at 30, the centre goes to 220 and point a to 220 - 20 = 200.
// The fitter's anchorX and anchorY are overwritten, so a further search needs them set afresh.
void ContourSearchRun::Place() {
  ZEPColourModelFitter& f = fitter_;
  const float meanX = f.meanX.Mean();
  const float meanY = f.meanY.Mean();
  centredX_.SetSum(f.meanX, -meanX);
  centredY_.SetSum(f.meanY, -meanY);
  hX_.Assign(centredX_);
  hY_.Assign(centredY_);
  const int32_t a = AnchorIndex(f);
  f.anchorX = f.anchorX - f.meanX.data[a] + meanX;
  f.anchorY = f.anchorY - f.meanY.data[a] + meanY;
  cX_.SetSum(hX_, f.anchorX);
  cY_.SetSum(hY_, f.anchorY);
  // The targets start equal to the shape. A point that is on no contour and is not pinned gets no
  // other target, so it keeps pulling towards this first position in later iterations.
  tX_.Assign(cX_);
  tY_.Assign(cY_);
  weights_.Fill(1.0f);
  if (pinned_) {
    // Taken after the anchor has been moved to the centre; with the old anchor the offsets would
    // not match the model frame.
    pinOffsetX_.SetSum(f.pinnedX, -f.anchorX);
    pinOffsetY_.SetSum(f.pinnedY, -f.anchorY);
  }
}

// Index S is the contour point itself, 0 the inner end of the normal and 2S the outer end. The
// whole line is shifted by l tangents, which makes the band of parallel lines.
void ContourSearchRun::ReadLine(const QV_Bitmap& image, int32_t k, int32_t l) {
  const float x = px_.data[k], y = py_.data[k];
  const float shiftX = static_cast<float>(l) * tangentX_.data[k];
  const float shiftY = static_cast<float>(l) * tangentY_.data[k];
  const float S = static_cast<float>(g_.S);
  for (int32_t i = 0; i <= 2 * g_.S; ++i) {
    // line[S - k] = P + (k / S)(inner - P), line[S + k] = P + (k / S)(outer - P).
    const bool inner = i < g_.S;
    const float t = static_cast<float>(inner ? g_.S - i : i - g_.S) / S;
    const float endX = inner ? innerX_.data[k] : outerX_.data[k];
    const float endY = inner ? innerY_.data[k] : outerY_.data[k];
    // Rounds to the nearest pixel with halves upwards: 2.5 gives 3 and -0.5 gives 0. A plain cast
    // would truncate toward zero instead.
    const float sx = std::floor(x + t * (endX - x) + shiftX + 0.5f);
    const float sy = std::floor(y + t * (endY - y) + shiftY + 0.5f);
    const uint8_t* p = kOutsidePixel;
    // NaN fails this test as well, so a degenerate normal reads kOutsidePixel and is never cast to
    // int.
    if (std::fabs(sx) < kIntRange && std::fabs(sy) < kIntRange) {
      p = image.PixelAt(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
    // The pixel bytes are stored blue, green, red.
    lineR_.data[i] = static_cast<float>(p[2]);
    lineG_.data[i] = static_cast<float>(p[1]);
    lineB_.data[i] = static_cast<float>(p[0]);
  }
  // Converted once for the whole line; the overlapping windows then copy their part instead of
  // converting it again.
  ProfileToChroma(lineR_, lineG_, lineB_, lineChR_, lineChG_, lineChB_, S);
}

// Works in two stages: the least cost among the windows of each line, then the least among the
// lines. Window m covers samples m to m + 2b and stands for its centre m + b. With b = 3 and S =
// 7, window 4 is centred on sample 7, the present position. SearchContours must have loaded the
// profile cell for this point beforehand if the feature type uses one.
void ContourSearchRun::SearchPoint(const QV_Bitmap& image, int32_t k, float* x, float* y,
                                   float* cost) {
  const int32_t window = 2 * g_.b + 1;
  const float b = static_cast<float>(g_.b);
  int32_t bestSample[2 * kMaxBandHalfWidth + 1];
  for (int32_t l = -g_.w; l <= g_.w; ++l) {
    ReadLine(image, k, l);
    for (int32_t m = 0; m < g_.candidates; ++m) {
      for (int32_t i = 0; i < window; ++i) {
        winR_.data[i] = lineR_.data[m + i];
        winG_.data[i] = lineG_.data[m + i];
        winB_.data[i] = lineB_.data[m + i];
        winChR_.data[i] = lineChR_.data[m + i];
        winChG_.data[i] = lineChG_.data[m + i];
      }
      costs_.data[m] = fitter_.CandidateCost(winChR_, winChG_, k, b, cellInv_, cellMean_,
                                             winR_, winG_, winB_);
    }
    const IndexedFloat least = costs_.Min();
    // On a flat line the first of the equal costs would drag the point to the inner end. The
    // middle window is taken instead, which leaves the point where it is along the normal.
    const int32_t m = costs_.AllNear(kEqualCost) ? costs_.Middle().index : least.index;
    lineBest_.data[l + g_.w] = least.value;
    bestSample[l + g_.w] = m + g_.b;
  }
  const IndexedFloat least = lineBest_.Min();
  // The same rule across the band: if all lines cost about the same, line index w, which is l = 0,
  // is kept and the point does not slide along the contour.
  const int32_t line = lineBest_.AllNear(kEqualCost) ? g_.w : least.index;
  const int32_t sample = bestSample[line];
  const float l = static_cast<float>(line - g_.w);
  const bool inner = sample < g_.S;
  // Repeats the interpolation of ReadLine without the rounding, so the suggested position keeps
  // its fraction. Sample 9 with S = 7 lies 2/7 of the way to the outer end.
  const float t = static_cast<float>(inner ? g_.S - sample : sample - g_.S) /
                  static_cast<float>(g_.S);
  const float endX = inner ? innerX_.data[k] : outerX_.data[k];
  const float endY = inner ? innerY_.data[k] : outerY_.data[k];
  *x = px_.data[k] + t * (endX - px_.data[k]) + l * tangentX_.data[k];
  *y = py_.data[k] + t * (endY - py_.data[k]) + l * tangentY_.data[k];
  *cost = least.value;
}

// Searches each contour at level j and writes the targets in full-resolution coordinates. Points
// are read from lX_ and lY_, which stay unchanged here, so one contour's moves do not disturb the
// next one's search.
void ContourSearchRun::SearchContours(int32_t j, float f, const QV_Bitmap& image) {
  ZEPColourModelFitter& fit = fitter_;
  const int32_t rows = fit.contourPoints.Extent(0);
  // Undoes the shift Iterate applies between pixel centres. At f = 4 it is 1.5: a level position
  // 10 maps to 41.5, and Iterate takes 41.5 / 4 - 0.375 back to 10.
  const float back = fit.halfPixelShift != 0 ? (f - 1.0f) / 2.0f : 0.0f;
  const float* table = fit.contourPoints.Data();
  for (int32_t c = 0; c < fit.contourCount; ++c) {
    const int32_t length = static_cast<int32_t>(fit.contourLengths.data[c]);
    px_.Resize(length, false);
    py_.Resize(length, false);
    for (int32_t k = 0; k < length; ++k) {
      const int32_t point = static_cast<int32_t>(table[c + rows * k]) - 1;
      px_.data[k] = lX_.data[point];
      py_.data[k] = lY_.data[point];
    }
    ContourNormals(px_, py_, outerX_, outerY_, innerX_, innerY_, tangentX_, tangentY_,
                   static_cast<float>(g_.S), static_cast<int32_t>(fit.contourOpen.data[c]));
    for (int32_t k = 0; k < length; ++k) {
      // Loaded once per point, since all lines and windows of the point are compared with the same
      // cell.
      if (fit.UsesProfileCell(k)) {
        fit.GetProfileCell(cellInv_, cellMean_, fit.cellCols, fit.cellRows, j, c, k,
                           fit.profileInvCov, fit.profileMeanTable);
      }
      float x = 0.0f, y = 0.0f, cost = 0.0f;
      SearchPoint(image, k, &x, &y, &cost);
      // Sums the first 17 slots of each contour at level 1. Iterate resets the score each time, so
      // it reflects the last iteration alone and gains nothing from this sum when that ran at
      // another level.
      if (j == 1 && k < 17) fit.searchScore += cost;
      const int32_t point = static_cast<int32_t>(table[c + rows * k]) - 1;
      // A point listed on two contours, or twice on one, ends with the target written last.
      tX_.data[point] = f * x + back;
      tY_.data[point] = f * y + back;
    }
  }
}

// Explains the targets by a pose and a parameter change. It aligns the model to the present shape
// and to the targets, takes the moves into the model frame, projects them on the modes, rebuilds h
// from the limited parameters and puts it into the image with the target pose.
void ContourSearchRun::FitShape() {
  ZEPColourModelFitter& fit = fitter_;
  // Moves suggested by the search, before the pinned points.
  dX_.SetDifference(tX_, cX_);
  dY_.SetDifference(tY_, cY_);
  const int32_t pinnedCount = pinned_ ? fit.pinnedIndex.count : 0;
  for (int32_t k = 0; k < pinnedCount; ++k) {
    const int32_t i = static_cast<int32_t>(fit.pinnedIndex.data[k]);
    tX_.data[i] = fit.pinnedX.data[k];
    tY_.data[i] = fit.pinnedY.data[k];
  }
  // Large moves count less in the alignments: a move of (3, 4) has e = 25 and weight 1/26. With
  // uniformWeights 1 the ones set by Place remain.
  if (fit.uniformWeights != 1) {
    for (int32_t i = 0; i < n_; ++i) {
      const float e = dX_.data[i] * dX_.data[i] + dY_.data[i] * dY_.data[i];
      weights_.data[i] = 1.0f / (1.0f + e);
    }
  }
  // Has to follow the loop above, which would otherwise overwrite the pinned weights.
  for (int32_t k = 0; k < pinnedCount; ++k) {
    weights_.data[static_cast<int32_t>(fit.pinnedIndex.data[k])] = fit.pinnedWeight;
  }
  // Poses of the current shape and of the targets.
  QVFloatVector modelX(hX_), modelY(hY_);
  const SimilarityPose current = AlignSimilarity(cX_, cY_, modelX, modelY, weights_);
  // The alignment is handed modelX and modelY to work on, so both are refilled from h to give the
  // second call the same input as the first.
  modelX.Assign(hX_);
  modelY.Assign(hY_);
  const SimilarityPose target = AlignSimilarity(tX_, tY_, modelX, modelY, weights_);
  // The moves taken back into the model frame.
  const float meanMoveX = dX_.Mean();
  const float meanMoveY = dY_.Mean();
  QVFloatVector u(n_, false), v(n_, false), rX, rY;
  for (int32_t i = 0; i < n_; ++i) {
    // The model turned and scaled as it now lies in the image, plus the suggested move. The mean
    // move is removed because a common translation is no change of shape.
    u.data[i] = current.m00 * hX_.data[i] + current.m01 * hY_.data[i] + dX_.data[i] - meanMoveX;
    v.data[i] = current.m10 * hX_.data[i] + current.m11 * hY_.data[i] + dY_.data[i] - meanMoveY;
  }
  ResidualInModelFrame(target, u, v, hX_, hY_, rX, rY);
  QV_MATRIX db;
  ProjectOnModes(fit.modesT, rX, rY, db);
  if (db.Rows() != params_.Rows()) RaiseError(ZEP_ERR_NO_MEMORY);
  UpdateShapeParameters(db, params_, fit.usedEigenvalues, fit.mahalanobisLimit, fit.modes,
                        centredX_, centredY_, hX_, hY_);
  cX_.Assign(hX_);
  cY_.Assign(hY_);
  ApplyPose(target, cX_, cY_);
  // Pinned points are put back exactly, in both frames. Otherwise the fitted shape would pull them
  // off their given positions and the next iteration would start from there.
  for (int32_t k = 0; k < pinnedCount; ++k) {
    const int32_t i = static_cast<int32_t>(fit.pinnedIndex.data[k]);
    cX_.data[i] = fit.pinnedX.data[k];
    cY_.data[i] = fit.pinnedY.data[k];
    hX_.data[i] = pinOffsetX_.data[k];
    hY_.data[i] = pinOffsetY_.data[k];
  }
  // Copied in every iteration: Statistics reads the result, and a search that stops early keeps
  // the last finished shape.
  CopyVector(fit.resultX, cX_);
  CopyVector(fit.resultY, cY_);
}

// Describes how the result lies relative to the stored mean shape, so it must run after FitShape
// has written resultX and resultY. Scales of 1.05 and 0.95 both give an error of 0.05.
void ContourSearchRun::Statistics() {
  ZEPColourModelFitter& fit = fitter_;
  QVFloatVector modelX, modelY;
  modelX.SetSum(fit.resultX, -fit.resultX.Mean());
  modelY.SetSum(fit.resultY, -fit.resultY.Mean());
  const SimilarityPose pose = AlignSimilarity(fit.meanX, fit.meanY, modelX, modelY, weights_);
  fit.fitAngle = pose.angle;
  fit.fitScaleError = std::fabs(1.0f - pose.scale);
  fit.fitOffsetX = fit.meanX.Mean() - fit.resultX.Mean();
  fit.fitOffsetY = fit.meanY.Mean() - fit.resultY.Mean();
}

// Goes from full resolution to the level, searches, fits, then counts the points that hardly
// moved. With the half-pixel shift, f = 4 gives a shift of 3/8 of a level pixel.
bool ContourSearchRun::Iterate(int32_t j) {
  ZEPColourModelFitter& fit = fitter_;
  const float f = static_cast<float>(int32_t{1} << j);
  const float shift = fit.halfPixelShift != 0 ? (f - 1.0f) / (2.0f * f) : 0.0f;
  for (int32_t i = 0; i < n_; ++i) {
    lX_.data[i] = cX_.data[i] / f - shift;
    lY_.data[i] = cY_.data[i] / f - shift;
  }
  fit.searchScore = 0.0f;
  const QV_Bitmap* image = fit.pyramid->GetLevel(j);
  if (image == nullptr) RaiseError(ZEP_ERR_INVALID_STATE);
  SearchContours(j, f, *image);
  FitShape();
  int32_t still = 0;
  const float limit = fit.searchHalfWidth * 0.5f;
  for (int32_t i = 0; i < n_; ++i) {
    // The moves are in full-resolution pixels, so dividing by f compares them in level pixels.
    // With searchHalfWidth 4 the limit is 2: a move of 6 at f = 4 counts as 1.5 and the point as
    // still. With searchHalfWidth 0 no point can count as still.
    const float move = std::sqrt(dX_.data[i] * dX_.data[i] + dY_.data[i] * dY_.data[i]) / f;
    if (move < limit) ++still;
  }
  Statistics();
  // With 68 points and a fraction of 0.9, 62 still points are enough (0.912) and 61 are not
  // (0.897).
  return static_cast<float>(still) / static_cast<float>(n_) >= fit.convergenceFraction;
}

// Matters when no iteration ran: the result then becomes the placed mean shape.
void ContourSearchRun::Finish() {
  CopyVector(fitter_.resultX, cX_);
  CopyVector(fitter_.resultY, cY_);
}

}  // namespace

// The checks come before the run is built, because its constructor sizes buffers from the geometry
// and Place already changes the fitter's anchor. Levels go from coarse to fine, each starting from
// the shape the one before left.
void ZEPColourModelFitter::Search(int32_t) {
  const LineGeometry geometry = CheckedGeometry(*this);
  CheckSearchInputs(*this, geometry);
  ContourSearchRun run(*this, geometry);
  run.Place();
  for (int32_t level = startLevel; level >= endLevel; --level) {
    for (int32_t iteration = 0; iteration < iterationsPerLevel; ++iteration) {
      TickProgress(1);
      // Leaves without Finish, so the result stays that of the last completed iteration, or what
      // it was before the call if none completed.
      if (InternalErrorCode != 0) return;
      // A converged level ends after this iteration.
      if (run.Iterate(level)) break;
    }
  }
  run.Finish();
}
