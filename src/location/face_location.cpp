// Face location: a 54 x 66 window slides over the levels of a pyramid that
// shrinks by 1.26, so that it covers faces between about a quarter and the
// whole of the photo's height. A coarse pass scores every second position
// with the three template scores; a fine pass scores the 9 x 9 positions
// around each level's best coarse position with template, histogram and
// Gabor-jet scores, and a combination step picks the cell whose product
// of the three kinds of score is best.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/int_power.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "job/zep_error_log.h"
#include "location/face_jet_scores.h"
#include "location/face_locator.h"
#include "location/feature_maps.h"
#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kGrid = 17;          // fine positions: x0 + c, y0 + r
constexpr int32_t kFineReach = 8;      // grid half-size around the coarse position
constexpr int32_t kWindowMargin = 4;   // first window column and row
constexpr int32_t kRowLimit = 70;      // windows start below height - 70
constexpr int32_t kColumnLimit = 58;   // and left of width - 58
// Every level is widened by this many pixels on each side (copies of its
// edge pixels) before it is searched, so that the window also fits a face
// that reaches the photo's edge or fills most of its height: the window
// holds about 15 pixels of its level above the forehead, 11 below the
// chin and 16 beside the cheeks, and with the margin of 4 a face closer
// to an edge than that would only fit on a finer level, where it is too
// large for the window.
constexpr int32_t kLevelPad = 24;
constexpr int32_t kMaxSearchLevel = 99;

// The scores of one fine cell.
struct FineCell {
  bool scored = false;
  float slots[kFeatureJetSlots] = {};
  float templateTerm = 0.0f;   // -T - 300000
  float histogramTerm = 0.0f;  // -H
};

// Slots that look along the row for their best value; the others but
// 16..19 look along the column.
bool LooksAlongRow(int32_t slot) {
  return slot == 0 || slot == 1 || slot == 7 || slot == 8 || slot == 9 || slot == 15;
}
bool UsesOwnCell(int32_t slot) { return slot >= 16 && slot <= 19; }

struct SearchBest {
  float best = 1e10f;
  int32_t x = 0;
  int32_t y = 0;
  int32_t level = 0;
};

// Cell (r, c)'s combined value V; false for a cell without a score.
bool CombineCell(const std::vector<FineCell>& cells, int32_t r, int32_t c, float* value,
                 float* meanColumn, float* meanRow) {
  const FineCell& own = cells[r * kGrid + c];
  if (!own.scored) return false;
  float sum = 0.0f;
  float columns = 0.0f;
  float rows = 0.0f;
  int32_t winners = 0;
  for (int32_t slot = 0; slot < kFeatureJetSlots; ++slot) {
    float best = -1e11f;
    int32_t bestColumn = 0;
    int32_t bestRow = 0;
    bool found = false;
    const int32_t reach = UsesOwnCell(slot) ? 0 : 4;
    for (int32_t d = -reach; d <= reach; d += 2) {
      const int32_t rr = LooksAlongRow(slot) ? r : r + d;
      const int32_t cc = LooksAlongRow(slot) ? c + d : c;
      if (rr < 0 || rr >= kGrid || cc < 0 || cc >= kGrid) continue;
      const FineCell& cell = cells[rr * kGrid + cc];
      if (!cell.scored) continue;
      if (cell.slots[slot] > best) {
        best = cell.slots[slot];
        bestColumn = cc;
        bestRow = rr;
        found = true;
      }
    }
    if (!found) continue;
    sum += best;
    columns += static_cast<float>(bestColumn);
    rows += static_cast<float>(bestRow);
    ++winners;
  }
  const float s = sum - 17.0f;
  *meanColumn = winners > 0 ? columns / static_cast<float>(winners) : static_cast<float>(c);
  *meanRow = winners > 0 ? rows / static_cast<float>(winners) : static_cast<float>(r);
  *value = (1.0f + (-own.templateTerm) / 400000.0f) * own.histogramTerm * s;
  return true;
}

}  // namespace

void ZEPFaceLocator::LocateFace(QVFloatVector& out, QV_Bitmap& photo,
                                const JobResources& resources, bool guided, ZEPErrorLog* log) {
  if (log != nullptr) log->StartTimer(5);
  FreeWorkTable();
  ShapeSearchHolder holderA;
  ShapeSearchHolder holderB;
  if (holderA.engine == nullptr || holderB.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  ZEPShapeModelSearch& a = *holderA.engine;
  ZEPShapeModelSearch& b = *holderB.engine;
  a.LoadLandmarkModel(resources.mainModelPath, guided);
  TickProgress(1);
  a.modelKind = 131;
  a.LoadModelPart(resources.mainModelPath, 6, guided);
  TickProgress(1);
  b.modelKind = 132;
  b.LoadModelPart(resources.mainModelPath, 7, guided);
  TickProgress(1);
  if (InternalErrorCode != 0) return;
  FaceModelData model;
  TakeFaceMatrices(a, &model);
  model.partA = TakeFaceJets(a);
  model.partB = TakeFaceJets(b);
  LocateFaceWithModel(out, photo, model);
  if (log != nullptr) log->LogElapsed("LocateFace time:", 5);
}

void ZEPFaceLocator::LocateFaceWithModel(QVFloatVector& out, QV_Bitmap& photo,
                                         const FaceModelData& model) {
  CheckFaceModelData(model);
  ReplaceWorkTable();
  // A photo the window does not fit at full size holds no face the
  // window could match.
  if (photo.height - kRowLimit <= kWindowMargin || photo.width - kColumnLimit <= kWindowMargin) {
    RaiseError(ZEP_ERR_FACE_NOT_FOUND);
  }
  int32_t coarsest = 0;
  int32_t finest = 0;
  ChooseFaceLevels(photo, &coarsest, &finest);
  // The coarsest level whose widened height and width still hold a window
  // position.
  int32_t unused = 0;
  int32_t coarsestByWidth = 0;
  ChooseSearchLevels(photo.height, kRowLimit + kWindowMargin - 2 * kLevelPad, kFaceWindowHeight * 4,
                     1.26, &coarsest, &unused);
  ChooseSearchLevels(photo.width, kColumnLimit + kWindowMargin - 2 * kLevelPad,
                     kFaceWindowHeight * 4, 1.26, &coarsestByWidth, &unused);
  coarsest = std::min(std::min(coarsest, coarsestByWidth), kMaxSearchLevel);
  TickProgress(1);
  QV_GaussianPyramid pyramid;
  const int32_t levels = BuildLocatorPyramid(pyramid, photo, coarsest + 1);
  if (coarsest > levels - 1) coarsest = levels - 1;
  if (finest > coarsest) finest = coarsest;
  TickProgress(1);
  std::vector<LocatorLevelMaps> maps;
  ComputeLevelMaps(pyramid, coarsest, finest, maps, kLevelPad);
  PrepareFaceTemplates(model);
  const FaceWorkTable& table = *workTable;

  std::vector<float> coarseScore(static_cast<size_t>(coarsest) + 1, 1e10f);
  std::vector<int32_t> coarseX(static_cast<size_t>(coarsest) + 1, 0);
  std::vector<int32_t> coarseY(static_cast<size_t>(coarsest) + 1, 0);
  std::vector<bool> levelHasWindow(static_cast<size_t>(coarsest) + 1, false);
  SearchBest search;
  bool anyWindow = false;
  FaceMapWindows windows;
  WindowGrid coarseGrid;
  coarseGrid.step = 3;

  // Coarse pass.
  for (int32_t level = coarsest; level >= finest; --level) {
    TickProgress(1);
    windows.SetMaps(maps[level].orientation, maps[level].rank, maps[level].magnitude);
    const int32_t h = pyramid.GetLevelHeight(level) + 2 * kLevelPad;
    const int32_t w = pyramid.GetLevelWidth(level) + 2 * kLevelPad;
    coarseScore[level] = 1e10f;
    for (int32_t y = kWindowMargin; y < h - kRowLimit; y += 2) {
      for (int32_t x = kWindowMargin; x < w - kColumnLimit; x += 2) {
        anyWindow = true;
        levelHasWindow[level] = true;
        windows.Cut(x, y);
        EqualiseHistogram(windows.rankWindow, 3);
        EqualiseHistogramQuadrants(windows.magnitudeWindow, 3);
        float o = 0.0f, r = 0.0f, m = 0.0f;
        OrientationTemplateScore(table, windows.orientationWindow.data, coarseGrid, &o);
        RankTemplateScore(table, windows.rankWindow.data, coarseGrid, &r);
        MagnitudeTemplateScore(table, windows.magnitudeWindow.data, coarseGrid, &m);
        const float score = -((o + r) + m);
        if (score < search.best) {
          search.best = score;
          search.x = x;
          search.y = y;
          search.level = level;
        }
        if (score < coarseScore[level]) {
          coarseScore[level] = score;
          coarseX[level] = x;
          coarseY[level] = y;
        }
      }
    }
  }
  if (InternalErrorCode != 0) return;
  if (!anyWindow) RaiseError(ZEP_ERR_FACE_NOT_FOUND);

  // Fine pass and combination, level by level.
  search.best = 1e10f;
  ZEPGaborFilterBank bank(1);
  float smallestCombined = 1e11f;
  std::vector<FineCell> cells(kGrid * kGrid);
  QVGreyBitmapFloat grey;  // the level's luminance, widened
  QVGreyBitmapFloat greyWindow;
  WindowGrid fullGrid;
  const WindowGrid centralGrid = CentralWindowGrid(1);
  for (int32_t level = coarsest; level >= finest; --level) {
    TickProgress(1);
    if (!levelHasWindow[level]) continue;
    const int32_t h = pyramid.GetLevelHeight(level) + 2 * kLevelPad;
    const int32_t w = pyramid.GetLevelWidth(level) + 2 * kLevelPad;
    const int32_t y0 = std::max(coarseY[level] - kFineReach, kWindowMargin);
    const int32_t y1 = std::min(coarseY[level] + kFineReach, h - kRowLimit);
    const int32_t x0 = std::max(coarseX[level] - kFineReach, kWindowMargin);
    const int32_t x1 = std::min(coarseX[level] + kFineReach, w - kColumnLimit);
    for (FineCell& cell : cells) cell = FineCell();
    windows.SetMaps(maps[level].orientation, maps[level].rank, maps[level].magnitude);
    PadByReplication(*pyramid.GetLevelAsLuminance(level), kLevelPad, grey);
    for (int32_t y = y0; y <= y1; y += 2) {
      for (int32_t x = x0; x <= x1; x += 2) {
        windows.Cut(x, y);
        EqualiseHistogram(windows.rankWindow, 1);
        EqualiseHistogramQuadrants(windows.magnitudeWindow, 1);
        float of = 0.0f, oc = 0.0f, rf = 0.0f, rc = 0.0f, mf = 0.0f, mc = 0.0f;
        OrientationTemplateScore(table, windows.orientationWindow.data, fullGrid, &of);
        OrientationTemplateScore(table, windows.orientationWindow.data, centralGrid, &oc);
        RankTemplateScore(table, windows.rankWindow.data, fullGrid, &rf);
        RankTemplateScore(table, windows.rankWindow.data, centralGrid, &rc);
        MagnitudeTemplateScore(table, windows.magnitudeWindow.data, fullGrid, &mf);
        MagnitudeTemplateScore(table, windows.magnitudeWindow.data, centralGrid, &mc);
        const float t = ((2.0f * oc + of) + (2.0f * rc + rf)) + (2.0f * mc + mf);
        float hist = 0.0f;
        windows.AddHistogramScores(table, fullGrid, &hist);
        CutWindow(grey, x, y, kFaceWindowWidth, kFaceWindowHeight, greyWindow);
        EqualiseHistogram(greyWindow, 1);
        FineCell& cell = cells[(y - y0) * kGrid + (x - x0)];
        ScoreFeatureJets(grey, greyWindow, bank, model, x, y, cell.slots);
        cell.templateTerm = -t - 300000.0f;
        cell.histogramTerm = -hist;
        cell.scored = true;
        if (-t < search.best) {
          search.best = -t;
          search.x = x;
          search.y = y;
          search.level = level;
        }
      }
    }
    for (int32_t r = 0; r < kGrid; ++r) {
      for (int32_t c = 0; c < kGrid; ++c) {
        float value, meanColumn, meanRow;
        if (!CombineCell(cells, r, c, &value, &meanColumn, &meanRow)) continue;
        if (value < smallestCombined) {
          smallestCombined = value;
          search.best = value;
          search.x = x0 - static_cast<int32_t>((meanColumn + static_cast<float>(c)) * -0.5f);
          search.y = y0 - static_cast<int32_t>((meanRow + static_cast<float>(r)) * -0.5f);
          search.level = level;
        }
      }
    }
  }

  const double s = IntPower(1.26f, search.level);
  out.Resize(4, false);
  const int32_t x = search.x - kLevelPad;
  const int32_t y = search.y - kLevelPad;
  out.data[0] = static_cast<float>(s * (x + 26.5));
  out.data[1] = out.data[0];
  out.data[2] = static_cast<float>(s * (y + 31.0));
  out.data[3] = static_cast<float>(s * (y + 60.0));
  FreeWorkTable();
}
