/*
 * Grows a face shape on a padded photo from 74 points to 98 and then to 164, and derives nine
 * guide points at the end. One engine carries the image, the loaded model part and the settings,
 * so each step replaces what the one before left there and the order matters. Each search writes
 * its settings, loads its part, sets a start and steps until the engine returns 1. RefineShape
 * belongs between the 74-point search and the later ones: it moves the points into the detail
 * frame, and its anchors later map the guide points back to the photo.
 */
#include "location/front_auto_steps.h"

#include <cmath>
#include <memory>

#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "job/job_resources.h"
#include "location/face_locator.h"
#include "location/front_engine_settings.h"
#include "location/front_pins.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// Serves both as the size of the holder and as the count given to LoadAppearanceModels, so the
// array and the load cannot differ.
constexpr int32_t kAppearanceEngines = 6;

void LoadPart(ZEPShapeModelSearch& e, const JobResources& resources, int32_t part, int32_t points,
              bool guided) {
  LoadFrontModelPart(e, resources.mainModelPath, part, points, guided);
}

// Steps of a search until it reports the finest level done: at most
// (start + 1)(most iterations + 1) + 1 calls, else ZEP_ERR_SEARCH_LEVEL.
class StepBound {
 public:
  // A start level of 2 with at most 4 iterations gives 3 * 5 + 1 = 16: the 16th Count passes and
  // the 17th raises. The caller must give the largest iteration count of any level, not the one in
  // force at the start.
  StepBound(int32_t startLevel, int32_t mostIterations)
      : limit_((startLevel + 1) * (mostIterations + 1) + 1) {}
  void Count() {
    if (++steps_ > limit_) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  }

 private:
  int32_t limit_;
  int32_t steps_ = 0;
};

// The engine's pose and shape parameters from a pinned fit.
void TakeFit(ZEPShapeModelSearch& e, const ShapeFit& fit) {
  e.fit.b.Resize(e.modeCount, true);
  e.fit.CopyFrom(fit);
}

// The pinned fit of a shape's points onto model indices, one iteration.
void PinnedFit(ZEPShapeModelSearch& e, const QVFloatVector& x, const QVFloatVector& y,
               int32_t firstCount, int32_t offset, float weight) {
  FrontPins pins;
  // Indices from firstCount on are shifted by offset. With 36 and 24, point 35 pins model point
  // 35, point 36 pins 60 and point 73 pins 97; model points 36 to 59 get no pin and follow from
  // the shape model.
  for (int32_t i = 0; i < x.count; ++i) {
    pins.Add(x.data[i], y.data[i], i < firstCount ? i : i + offset, 1.0f);
  }
  pins.SetOn(e);
  e.pinnedWeight = weight;
  e.uniformWeights = 1;
  // The single iteration is for this fit alone, so the caller's count is put back before its
  // search starts. pinnedWeight and uniformWeights are not put back.
  const int32_t iterations = e.iterationsPerLevel;
  e.iterationsPerLevel = 1;
  const ShapeFit fit = e.FitToPoints();
  e.iterationsPerLevel = iterations;
  TakeFit(e, fit);
}

// Keeps the coefficients when there is one of them or as many as the loaded part has modes; any
// other length, as another part may leave, becomes 1. It compares with modeCount, so it has to run
// after LoadPart.
void ResetStartShape(ZEPShapeModelSearch& e) {
  if (e.fit.b.count != 1 && e.fit.b.count != e.modeCount) e.fit.b.Resize(1, true);
}

// Three pairs: even slots hold jet sums, odd slots single-level sums, in the order B, A, both
// eyes. SearchFace74 depends on this layout when it picks slots by 2 * pair + k.
struct EyeMeasures {
  float s[6] = {0, 0, 0, 0, 0, 0};
};

EyeMeasures Measures(const ZEPShapeModelSearch& e) {
  EyeMeasures m;
  m.s[0] = e.centreJetSumB;
  m.s[1] = e.centreSingleLevelSumB;
  m.s[2] = e.centreJetSumA;
  m.s[3] = e.centreSingleLevelSumA;
  m.s[4] = e.centreJetSum;
  m.s[5] = e.centreSingleLevelSum;
  return m;
}

// The result shapes of the repeated colour searches with their costs (the
// mean match cost of the last iteration); the least cost wins, the first
// on ties.
class SearchCandidates {
 public:
  // Copies the shape, because the next search on the same engine overwrites currentX and currentY.
  // The capacity of 9 covers the six colour searches and the nine guide-point searches.
  void Add(const ZEPShapeModelSearch& e) {
    if (count_ >= kMaxCandidates) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    x_[count_].CopyFrom(e.currentX);
    y_[count_].CopyFrom(e.currentY);
    cost_[count_] = e.score;
    ++count_;
  }
  const QVFloatVector& BestX() const { return x_[Best()]; }
  const QVFloatVector& BestY() const { return y_[Best()]; }

 private:
  static constexpr int32_t kMaxCandidates = 9;
  // The strict comparison keeps the earlier of equal costs: 5, 3, 3 gives index 1. BestX and BestY
  // each call this, so they agree as long as no Add comes between them.
  int32_t Best() const {
    int32_t best = 0;
    for (int32_t k = 1; k < count_; ++k) {
      if (cost_[k] < cost_[best]) best = k;
    }
    return best;
  }
  int32_t count_ = 0;
  QVFloatVector x_[kMaxCandidates];
  QVFloatVector y_[kMaxCandidates];
  float cost_[kMaxCandidates] = {};
};

}  // namespace

void PlaceInitialShape(const FaceBox& box, ZEPShapeModelSearch& engine, const QV_Bitmap& padded) {
  engine.startLevel = 7;
  // The box stores both x values before both y values, while the engine takes each anchor as x
  // then y, hence the order 0, 2, 1, 3. The start level of 7 lasts until ApplySettings writes the
  // search's own.
  engine.SetImage(padded, box.v[0], box.v[2], box.v[1], box.v[3]);
}

// The two strategies differ here only in iterations, 4 against 5. That difference ends at level 1,
// where SetFace74LevelSettings writes the same counts for both.
FrontSearchSettings Face74SearchSettings(bool alt) {
  return FrontSearchSettings{3.0f, 0.98f, alt ? 4 : 5, 2, 0, 0, 8.0f, 0.98f};
}

// Called after every unfinished step, so it writes the same values again while a level lasts.
// Level 1 gets 4 iterations with partMaskOff 1, level 0 gets 7 with partMaskOff 0; higher levels
// keep what SearchFace74 set up.
void SetFace74LevelSettings(ZEPShapeModelSearch& e) {
  if (e.level > 1) return;
  e.iterationsPerLevel = e.level == 1 ? 4 : 7;
  e.partMaskOff = e.level == 1 ? 1 : 0;
  e.firstJetLevel = 2;
  e.candidateStep = 2;
}

void SearchFace74(ZEPShapeModelSearch& e, QVFloatVector& x, QVFloatVector& y,
                  const JobResources& resources, bool guided, FaceSearchSummary& summary,
                  bool alt) {
  ShapeSearchArrayHolder parts(kAppearanceEngines);
  if (parts.engines == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  TickOrStop();
  e.LoadAppearanceModels(resources.appearanceModelPath, parts.engines, kAppearanceEngines);
  e.weightedProjection = 0;
  e.partMaskOff = 1;
  // The settings go in before LoadPart, since the variance fraction bears on how many modes the
  // shape keeps.
  ApplySettings(e, Face74SearchSettings(alt));
  e.checkIteration = kFace74SnapshotIteration;
  LoadPart(e, resources, 6, 74, guided);
  e.TransposeJetTables();
  e.useJets = 1;
  e.firstJetLevel = 4;
  e.candidateStep = 2;
  // The start position is the centre of the model's mean shape, so these lines need the part
  // already loaded.
  e.fit.pose.tx = e.meanX.Mean();
  e.fit.pose.ty = e.meanY.Mean();
  ResetStartShape(e);
  TickOrStop();
  e.InitSearchNineLevels();
  // 7 is the largest count of any level: 5 or 4 at first, 4 at level 1, 7 at level 0. With start
  // level 2 the bound is 3 * 8 + 1 = 25 calls.
  StepBound bound(e.startLevel, 7);
  bool snapshotTaken = false;
  QVFloatVector snapX, snapY;
  EyeMeasures snapshot;
  for (;;) {
    bound.Count();
    const int32_t done = alt ? e.SearchStepFace74Alt(parts) : e.SearchStepFace74(parts);
    // Leaving here means the finishing step itself never supplies the snapshot.
    if (done == 1) break;
    // The step may have moved the engine to a new level, so that level's settings must be in place
    // before the next step.
    SetFace74LevelSettings(e);
    if (e.level == 0 && e.iteration == e.checkIteration) {
      snapX.CopyFrom(e.currentX);
      snapY.CopyFrom(e.currentY);
      snapshot = Measures(e);
      snapshotTaken = true;
    }
  }
  // The shape of the snapshot; each measure of the pairs from the snapshot
  // when the final both-eyes value is worse (greater). A search whose
  // finest level ended before the snapshot keeps its final shape and
  // measures.
  EyeMeasures final = Measures(e);
  if (snapshotTaken) {
    e.currentX.Assign(snapX);
    e.currentY.Assign(snapY);
    // k = 0 handles the jet sums and k = 1 the single-level sums, independently. If the final s[4]
    // is 9 and the snapshot's is 7, then s[0], s[2] and s[4] come from the snapshot while s[1],
    // s[3] and s[5] wait for their own test on s[5].
    for (int32_t k = 0; k < 2; ++k) {
      if (final.s[4 + k] > snapshot.s[4 + k]) {
        for (int32_t pair = 0; pair < 3; ++pair) final.s[2 * pair + k] = snapshot.s[2 * pair + k];
      }
    }
  }
  x.CopyFrom(e.currentX);
  y.CopyFrom(e.currentY);
  // The alignment is given copies, so x and y keep the found shape whatever it does to its
  // arguments. Unit weights let all points count equally towards the angle and scale.
  QVFloatVector mappedX(x), mappedY(y), unit(x.count, false);
  unit.Fill(1.0f);
  const SimilarityPose pose = AlignSimilarity(e.meanX, e.meanY, mappedX, mappedY, unit);
  for (int32_t k = 0; k < 6; ++k) summary.s[k] = final.s[k];
  summary.s[6] = pose.angle;
  summary.s[7] = pose.scale;
}

void RefineShape(ZEPShapeModelSearch& e, const QV_Bitmap& padded, QVFloatVector& x,
                 QVFloatVector& y, const FaceBox& box, DetailAnchors& detail) {
  // Point 24 is read below, so at least 25 points are needed.
  if (x.count < 25 || y.count != x.count) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // The anchors must be taken before WorkingToDetailPatch overwrites x and y. The caller keeps
  // them, because SearchGuidePoints needs the same values for the way back.
  detail = DetailAnchors{{x.data[24], y.data[24], x.data[0], y.data[0]}};
  e.startLevel = 5;
  e.SetImageDetail(padded, box.v[0], box.v[2], box.v[1], box.v[3], detail.v[0], detail.v[1],
                   detail.v[2], detail.v[3]);
  // The shape lies in the working frame, where the face search ran.
  e.WorkingToDetailPatch(x, y, detail.v[0], detail.v[1], detail.v[2], detail.v[3]);
}

FaceRefinement RefineAtCentre(ZEPShapeModelSearch& e, const JobResources& resources,
                              bool guided, const FaceModelData* faceData) {
  // Level index 2 is read, so the pyramid needs three levels.
  if (e.activePyramid == nullptr || e.activePyramid->GetLevelCount() < 3) {
    RaiseError(ZEP_ERR_INVALID_STATE);
  }
  const QV_Bitmap& level2 = *e.activePyramid->GetLevel(2);
  const uint32_t w2 = static_cast<uint32_t>(level2.width) / 2u;
  const uint32_t h2 = static_cast<uint32_t>(level2.height) / 2u;
  std::unique_ptr<ZEPFaceLocator> locator(new ZEPFaceLocator);
  if (!locator) RaiseError(ZEP_ERR_NO_MEMORY);
  QVFloatVector out;
  // The start corner lies 27 left of and 31 above the centre: a level of 200 x 160 gives (73, 49).
  // The halves are cast to signed first, so a level narrower than 54 gives a negative x0 instead
  // of a wrapped one.
  const int32_t x0 = static_cast<int32_t>(w2) - 27;
  const int32_t y0 = static_cast<int32_t>(h2) - 31;
  if (faceData != nullptr) {
    locator->RefineFaceWithModel(out, level2, *faceData, x0, y0);
  } else {
    locator->RefineFace(out, level2, resources, guided, x0, y0);
  }
  if (out.count < 6) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  return FaceRefinement{out.data[3], out.data[5]};
}

// The refinement is computed before the tests, so the caller has it even when the answer is false
// and can pass it to ChooseBetterSearch. An implausible summary fails without being scored, and a
// score equal to the limit fails too.
bool CheckFaceQuality(ZEPShapeModelSearch& e, const FaceSearchSummary& summary,
                      const JobResources& resources, bool guided, const FaceModelData* faceData,
                      FaceRefinement& refinement) {
  refinement = RefineAtCentre(e, resources, guided, faceData);
  return FaceSearchPlausible(summary) &&
         FaceSearchScore(refinement, summary.s[4]) > kFaceScoreLimit;
}

// Only the second search is refined here, from the pyramid the engine holds at the call; the first
// one's values must come from its own quality test.
bool ChooseBetterSearch(ZEPShapeModelSearch& e, const FaceSearchSummary& first,
                        const FaceSearchSummary& second, const JobResources& resources,
                        bool guided, const FaceModelData* faceData,
                        const FaceRefinement& firstRefinement) {
  const FaceRefinement secondRefinement = RefineAtCentre(e, resources, guided, faceData);
  return KeepFirstSearch(first, firstRefinement, second, secondRefinement);
}

void SearchFace98(ZEPShapeModelSearch& e, QVFloatVector& x, QVFloatVector& y,
                  const JobResources& resources, bool guided) {
  if (x.count != 74 || y.count != 74) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  ApplySettings(e, FrontSearchSettings{50.0f, 0.98f, 4, 2, 0, 0, 8.0f, 0.26f});
  e.modelKind = 132;
  LoadPart(e, resources, 7, 98, guided);
  ShapeSearchArrayHolder parts(kAppearanceEngines);
  if (parts.engines == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  e.LoadAppearanceModels(resources.appearanceModelPath, parts.engines, kAppearanceEngines);
  e.useJets = 1;
  e.firstJetLevel = 2;
  e.candidateStep = 2;
  // Points 36 to 73 of the 74 are points 60 to 97 of the 98.
  PinnedFit(e, x, y, 36, 24, 1.0f);
  // Set after the pinned fit, so it applies to the search steps and not to the start shape.
  e.weightedProjection = 1;
  TickOrStop();
  e.InitColourSearch();
  StepBound bound(e.startLevel, e.iterationsPerLevel);
  do {
    bound.Count();
  } while (e.SearchStepFace98(parts) != 1);
  x.CopyFrom(e.currentX);
  y.CopyFrom(e.currentY);
  e.modelKind = 0;
}

void SearchColour164(ZEPShapeModelSearch& e, QVFloatVector& x, QVFloatVector& y,
                     const JobResources& resources, bool guided) {
  if (x.count != 98 || y.count != 98) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  e.modelKind = 12;
  ApplySettings(e, FrontSearchSettings{3.0f, 0.98f, 4, 1, 0, 0, 8.0f, 0.98f});
  LoadPart(e, resources, 11, 164, guided);
  ShapeSearchHolder appearance;
  if (appearance.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  e.LoadAppearanceModelsAlt(resources.colourAppearanceModelPath, appearance.engine, 1);
  appearance.engine->TransposeAppearanceTableAlt();
  e.useJets = 0;
  e.firstJetLevel = 2;
  e.candidateStep = 4;
  e.colourStyle = 0;
  // The 98 points keep their indices and model points 98 to 163 start without pins. The fit runs
  // once, ahead of all six searches.
  PinnedFit(e, x, y, 98, 0, 0.1f);
  e.weightedProjection = 1;
  e.learnFaceColours = 1;
  // Replaces the 1 that PinnedFit leaves in this field, so it cannot move above that call.
  e.uniformWeights = 66;
  constexpr int32_t kSearches = 6;
  SearchCandidates candidates;
  for (int32_t k = 0; k < kSearches; ++k) {
    // Level 0 of the search before raised these to 5 and 7, so every search has to set them back.
    // Only the last one also narrows searchHalfWidth to 2 until it reaches level 0.
    e.iterationsPerLevel = 4;
    e.mahalanobisLimit = 3.0f;
    if (k == kSearches - 1) e.searchHalfWidth = 2.0f;
    TickOrStop();
    e.InitColourSearch();
    // 5 is the count level 0 will use, above the 4 in force here; with start level 1 the bound is
    // 2 * 6 + 1 = 13.
    StepBound bound(e.startLevel, 5);
    for (;;) {
      bound.Count();
      const int32_t done = e.SearchStepColour(appearance.engine);
      if (e.level == 0) {
        e.mahalanobisLimit = 7.0f;
        e.iterationsPerLevel = 5;
        if (k == kSearches - 1) e.searchHalfWidth = 8.0f;
      }
      if (done == 1) break;
    }
    candidates.Add(e);
    e.colourStyle += 1;
  }
  x.CopyFrom(candidates.BestX());
  y.CopyFrom(candidates.BestY());
  e.modelKind = 0;
}

void SearchGuidePoints(ZEPShapeModelSearch& e, QVSG_FPCOORDS& guideSet, const FaceBox& box,
                       const QVFloatVector& x, const QVFloatVector& y,
                       const DetailAnchors& detail, const JobResources& resources, bool guided) {
  if (x.count != 164 || y.count != 164) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  e.modelKind = 13;
  ApplySettings(e, FrontSearchSettings{300.0f, 0.98f, 4, 1, 0, 0, 12.0f, 0.12f});
  LoadPart(e, resources, 13, 188, guided);
  ShapeSearchHolder appearance;
  if (appearance.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  // ApplySettings wrote profile mode 2, so this has to come after it.
  e.profileMode = 5;
  e.useJets = 0;
  e.firstJetLevel = 2;
  e.candidateStep = 4;
  e.learnFaceColours = 0;
  // Points 98 to 163 of the 164 are points 122 to 187 of the 188.
  e.mahalanobisLimit = 1.0f;
  PinnedFit(e, x, y, 98, 24, 1.0f);
  e.weightedProjection = 1;
  e.learnSurroundColours = 1;
  e.mahalanobisLimit = 300.0f;
  e.colourStyle = 0;
  constexpr int32_t kSearches = 9;
  SearchCandidates candidates;
  for (int32_t k = 0; k < kSearches; ++k) {
    e.iterationsPerLevel = 4;
    e.mahalanobisLimit = 300.0f;
    e.searchHalfWidth = 12.0f;
    TickOrStop();
    e.InitColourSearch();
    StepBound bound(e.startLevel, e.iterationsPerLevel);
    do {
      bound.Count();
    } while (e.SearchStepColour(appearance.engine) != 1);
    candidates.Add(e);
    // The flag is on for the first of the nine searches only.
    e.learnSurroundColours = 0;
    e.colourStyle += 1;
  }
  const QVFloatVector& bx = candidates.BestX();
  const QVFloatVector& by = candidates.BestY();
  // The nine guide points: "FT  " of the 188-point shape, the others of
  // the 164-point one ("FB  ", "FR3 ", "FL3 ", "JW22", "JW23" at its
  // indices 119, 98, 141, 107, 132: 143, 122, 165, 131, 156 of the 188).
  QVFloatVector gx(9, false), gy(9, false);
  // Slots 0 to 6 of gx and gy take these points unchanged; the order must match the tags array
  // below, so point 0 becomes "EYR3" and point 24 "EYL3".
  const int32_t single[7] = {0, 24, 119, 98, 141, 107, 132};
  for (int32_t k = 0; k < 7; ++k) {
    gx.data[k] = x.data[single[k]];
    gy.data[k] = y.data[single[k]];
  }
  // Points 109 and 110 lie in the block 98 to 121 that the 164-point shape lacks, so their
  // midpoint can come only from the best candidate.
  gx.data[7] = (bx.data[110] + bx.data[109]) / 2.0f;
  gy.data[7] = (by.data[110] + by.data[109]) / 2.0f;
  gx.data[8] = (x.data[57] + x.data[45]) / 2.0f;
  gy.data[8] = (y.data[57] + y.data[45]) / 2.0f;
  // The box and anchors must be the ones RefineShape used, or the points come back in the wrong
  // place.
  e.DetailPatchToPhoto(gx, gy, box.v[0], box.v[2], box.v[1], box.v[3], detail.v[0], detail.v[1],
                       detail.v[2], detail.v[3]);
  const uint32_t tags[9] = {MakeTag("EYR3"), MakeTag("EYL3"), MakeTag("FB  "),
                            MakeTag("FR3 "), MakeTag("FL3 "), MakeTag("JW22"),
                            MakeTag("JW23"), MakeTag("FT  "), MakeTag("S12 ")};
  for (int32_t k = 0; k < 9; ++k) guideSet.setPoint(tags[k], gx.data[k], gy.data[k], 0.0f, 1.0f);
  e.FreeRegionColourModels();
}
