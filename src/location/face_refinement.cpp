// Face refinement: how face-like the photo is at the windows up to 4
// pixels from a given window, measured with the histogram votes of the
// three feature maps, their Gaussian-weighted votes and the jets at the
// eyes and the middle of the face.
#include <algorithm>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "location/face_jet_scores.h"
#include "location/face_locator.h"
#include "location/feature_maps.h"
#include "location/histogram_equalisation.h"
#include "location/locator_pyramid.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Positions in the output vector, so their order is part of the interface. F is the vote total
// over the full grid, C over the central grid, G the Gaussian-weighted total and J the jet score.
// Votes grow with likeness, so they are negated to make smaller mean better.
enum RefinementValue {
  kVotesTimesJets,      // smallest (-F) J
  kCentreTimesJets,     // smallest (-C) J
  kVotesAtBest,         // -F where (-F) J is smallest
  kCentre,              // smallest -C
  kWeightedTimesJets,   // smallest (-G) J
  kWeighted,            // smallest -G
  kRefinementValues
};

// Narrows to float before comparing, so both sides have the stored precision. A candidate that is
// not a number never replaces the current value.
void KeepSmaller(float* current, double candidate) {
  const float v = static_cast<float>(candidate);
  if (v < *current) *current = v;
}

}  // namespace

void ZEPFaceLocator::RefineFace(QVFloatVector& out, const QV_Bitmap& image,
                                const JobResources& resources, bool guided, int32_t x0,
                                int32_t y0) {
  // The model only points into this engine's matrices, so the holder has to stay in scope until
  // the refinement returns.
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  holder.engine->LoadLandmarkModel(resources.mainModelPath, guided);
  FaceModelData model;
  TakeFaceMatrices(*holder.engine, &model);
  RefineFaceWithModel(out, image, model, x0, y0);
}

void ZEPFaceLocator::RefineFaceWithModel(QVFloatVector& out, const QV_Bitmap& image,
                                         const FaceModelData& model, int32_t x0, int32_t y0) {
  TickProgress(1);
  // Shapes are checked before the work table is replaced and before the matrices are indexed by
  // level and pixel.
  CheckFaceTemplateMatrices(model);
  for (const QV_MATRIX* m : model.windowJets) {
    if (m == nullptr || m->Cols() != 16) RaiseError(ZEP_ERR_MODEL_HEADER);
  }
  ReplaceWorkTable();
  ZEPGaborFilterBank bank(1);
  QVGreyBitmapFloat grey;
  grey.SetFromMeanGrey(image);
  QV_Bitmap orientationMap, rankMap, magnitudeMap, meanGreyMap;
  OrientationMap(grey, orientationMap);
  RankTransformMap(grey, rankMap);
  GradientMagnitudeMap(grey, magnitudeMap);
  MeanGreyMap(image, meanGreyMap);
  FaceMapWindows windows;
  windows.SetMaps(orientationMap, rankMap, magnitudeMap);
  QVGreyBitmapFloat meanGrey;
  meanGrey.SetFromRed(meanGreyMap);
  QVGreyBitmapFloat weights;
  MakeWindowWeights(weights);
  // Only the histograms are filled here. The mask, means, variances and level scores stay unset,
  // so the template scores that use them cannot be called on this table.
  FillHistogramTable(*model.orientation, workTable->orientation);
  FillHistogramTable(*model.rank, workTable->rank);
  FillHistogramTable(*model.magnitude, workTable->magnitude);
  TickProgress(1);

  float values[kRefinementValues];
  for (float& v : values) v = 1e10f;
  const FaceWorkTable& table = *workTable;
  const WindowGrid fullGrid;
  const WindowGrid centralGrid = CentralWindowGrid(1);
  QVGreyBitmapFloat greyWindow;
  const int32_t h = image.height;
  const int32_t w = image.width;
  // Visits at most 9 by 9 positions, cut off at the photo's margins. With x0 = 6 in a wide photo,
  // x runs from 4 to 10. A photo under 62 pixels wide or 74 high leaves a range empty, and the
  // values stay at 1e10.
  for (int32_t y = std::max(y0 - 4, 4); y <= std::min(y0 + 4, h - 70); ++y) {
    for (int32_t x = std::max(x0 - 4, 4); x <= std::min(x0 + 4, w - 58); ++x) {
      windows.Cut(x, y);
      CutWindow(meanGrey, x, y, kFaceWindowWidth, kFaceWindowHeight, greyWindow);
      // Equalisation must come before the scores, which read the equalised levels. The orientation
      // window is left alone because its value 255 marks a pixel without orientation.
      EqualiseHistogram(windows.rankWindow, 1);
      EqualiseHistogram(greyWindow, 1);
      EqualiseHistogramQuadrants(windows.magnitudeWindow, 1);
      float f = 0.0f, c = 0.0f, g = 0.0f;
      windows.AddHistogramScores(table, fullGrid, &f);
      windows.AddHistogramScores(table, centralGrid, &c);
      OrientationWeightedScore(table, windows.orientationWindow.data, weights, &g);
      MatrixWeightedScore(*model.rank, windows.rankWindow.data, weights, &g);
      MatrixWeightedScore(*model.magnitude, windows.magnitudeWindow.data, weights, &g);
      float side = 0.0f, middle = 0.0f;
      SideJetPairScore(greyWindow, bank, model, &side);
      MiddleJetPairScore(greyWindow, bank, model, &middle);
      const float j = side + 0.4f * middle;
      const float before = values[kVotesTimesJets];
      KeepSmaller(&values[kVotesTimesJets], static_cast<double>(-f) * j);
      // Keeps the votes that belong to the best product, not the best votes. If f = 300 and j = 2
      // give -600, a later f = 400 with j = 1 gives only -400, and the stored value stays -300.
      if (values[kVotesTimesJets] != before) values[kVotesAtBest] = -f;
      KeepSmaller(&values[kCentreTimesJets], static_cast<double>(-c) * j);
      KeepSmaller(&values[kCentre], -c);
      KeepSmaller(&values[kWeightedTimesJets], static_cast<double>(-g) * j);
      KeepSmaller(&values[kWeighted], -g);
    }
  }
  out.Resize(kRefinementValues, false);
  for (int32_t i = 0; i < kRefinementValues; ++i) out.data[i] = values[i];
  FreeWorkTable();
}
