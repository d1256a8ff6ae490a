/*
 * Scores 24 points of a candidate window by comparing the Gabor jet measured at each with the
 * model's examples and keeping the best match. ScoreFeatureJets walks the two point tables and
 * fills one slot per entry. ComputeJet leaves its jet in the bank for the compare calls that
 * follow, so measurements sharing a bank must not be interleaved.
 */
#include "location/face_jet_scores.h"

// The offsets count from the window's corner: for a window at (100, 40), the entry for slot 20
// measures at (120, 90) and compares with point 0 of record 6 in partB. Slots 16..19 are filled
// from kWindowJetPoints.
const FeatureJetPoint kFeatureJetPoints[kFeatureJetPointCount] = {
    {0, false, 15, 31, 0, 0},   {1, false, 22, 31, 0, 6},   {2, false, 18, 29, 0, 3},
    {3, false, 18, 32, 0, 9},   {4, false, 23, 27, 10, 0},  {5, false, 12, 26, 10, 5},
    {6, false, 26, 42, 9, 0},   {7, false, 23, 39, 6, 0},   {8, false, 33, 31, 3, 0},
    {9, false, 39, 31, 3, 6},   {10, false, 36, 30, 3, 3},  {11, false, 36, 32, 3, 9},
    {12, false, 31, 27, 11, 0}, {13, false, 41, 27, 11, 5}, {14, false, 28, 43, 8, 0},
    {15, false, 31, 39, 7, 0},  {20, true, 20, 50, 6, 0},   {21, true, 34, 50, 6, 6},
    {22, true, 29, 49, 6, 8},   {23, true, 25, 49, 6, 10},
};

const WindowJetPoint kWindowJetPoints[kWindowJetPointCount] = {
    {16, 19, 31, 0}, {17, 36, 31, 1}, {18, 28, 31, 2}, {19, 27, 40, 3}};

void FeatureJetScore(const QVGreyBitmapFloat& grey, ZEPGaborFilterBank& bank,
                     const FaceJetSource& jets, int32_t x, int32_t y, int32_t record,
                     int32_t point, float* accumulator) {
  bank.ComputeJet(grey, x, y);
  // Without examples this value reaches the slot unchanged. CombineCell accepts only scores above
  // -1e11, so it then leaves the slot out of its sum.
  float best = -1e11f;
  for (int32_t e = 0; e < jets.examples; ++e) {
    const float* magnitudes = jets.magnitudes->Element(record, 0, e, point, kFaceJetLevel);
    const float* phases = jets.phases->Element(record, 0, e, point, kFaceJetLevel);
    const float s = bank.CompareJetsWithDisplacement(magnitudes, phases);
    if (s > best) best = s;
  }
  *accumulator += best;
}

void WindowJetScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank, int32_t x,
                    int32_t y, const QV_MATRIX& jets, float* accumulator) {
  bank.ComputeJet(window, x, y);
  float best = 0.0f;
  // A row needs 8 magnitudes and 8 phases; a narrower matrix is skipped and adds 0.
  if (jets.Cols() >= 16) {
    for (int32_t row = 0; row < jets.Rows(); ++row) {
      const float* values = jets.Data() + static_cast<size_t>(row) * jets.Cols();
      const float s = bank.CompareJetsEverySecondLevel(values, values + 8, 0);
      if (s > best) best = s;
    }
  }
  *accumulator += best;
}

void SideJetPairScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank,
                      const FaceModelData& model, float* accumulator) {
  WindowJetScore(window, bank, 19, 31, *model.windowJets[0], accumulator);
  WindowJetScore(window, bank, 36, 31, *model.windowJets[1], accumulator);
}

void MiddleJetPairScore(const QVGreyBitmapFloat& window, ZEPGaborFilterBank& bank,
                        const FaceModelData& model, float* accumulator) {
  WindowJetScore(window, bank, 28, 31, *model.windowJets[2], accumulator);
  WindowJetScore(window, bank, 27, 40, *model.windowJets[3], accumulator);
}

void ScoreFeatureJets(const QVGreyBitmapFloat& grey, const QVGreyBitmapFloat& window,
                      ZEPGaborFilterBank& bank, const FaceModelData& model, int32_t x, int32_t y,
                      float* slots) {
  for (const FeatureJetPoint& f : kFeatureJetPoints) {
    // The score functions add to their target, so each slot needs a fresh zero.
    float score = 0.0f;
    FeatureJetScore(grey, bank, f.partB ? model.partB : model.partA, x + f.dx, y + f.dy, f.record,
                    f.point, &score);
    slots[f.slot] = score;
  }
  for (const WindowJetPoint& w : kWindowJetPoints) {
    float score = 0.0f;
    // No x or y is added here, because the window image has already been cut at that position.
    WindowJetScore(window, bank, w.x, w.y, *model.windowJets[w.matrix], &score);
    slots[w.slot] = score;
  }
}
