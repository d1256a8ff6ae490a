/*
 * Finds a profile contour in a padded photo by trying many starts and refining the cheapest. Each
 * flagged proposal box gets a normalised frame, in which engine A searches from five starts; fits
 * with a plausible pose are then priced with a locator pass on a small image and a short search by
 * engine B. The frame of the least cost is built again, engine A runs once more from the kept
 * points, and the result is mapped back to photo pixels. The engines are shared by all these
 * searches, so each search writes its settings before it runs.
 */
#include "location/side_profile_location.h"

#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/gaussian_pyramid.h"
#include "location/face_locator.h"
#include "location/front_engine_settings.h"
#include "location/front_pins.h"
#include "location/side_frame.h"
#include "location/side_model_fits.h"
#include "shapemodel/shape_model_search.h"
#include "shapemodel/similarity_alignment.h"

namespace {

// Model points of jet model B that given points 7 to 13 start.
constexpr int32_t kSevenPointPins[7] = {17, 18, 20, 23, 28, 32, 35};

// The offsets around a proposal, in this order: (i, j) with dx = 30 j and
// dy = 30 i.
constexpr int32_t kOffsets[5][2] = {{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}};
constexpr float kOffsetStep = 30.0f;

// The small image of the second locator pass: level 2 (a quarter of the
// frame) normalised at a quarter of the frame distance.
constexpr float kSmallDistance = 31.25f;
constexpr int32_t kSmallCentre = 175;
constexpr int32_t kSmallExtent = 154;
// The block starts at (94, 110), so both markers fall inside it: (104, 120) lands at (10, 10) and
// (188, 206) at (94, 96).
constexpr int32_t kMarkers[2][2] = {{104, 120}, {188, 206}};
constexpr int32_t kBlockX = 94;
constexpr int32_t kBlockY = 110;
constexpr int32_t kBlockWidth = 104;
constexpr int32_t kBlockHeight = 106;

// The displacement search's settings shared by every step-B search.
void ApplyLocatingSettings(ZEPShapeModelSearch& e, QVPyramid& pyramid) {
  // These are starting values for an engine that may still carry the settings of its last search.
  // SearchFromPinnedPoints changes the levels, iterations and colour tests afterwards, so it must
  // call this first.
  e.searchHalfWidth = 8.0f;
  e.tangentialRange = 8;
  e.mahalanobisLimit = 3.0f;
  e.colourTestAlways = 1;
  e.colourTestAtLevel1 = 0;
  e.halfPixelShift = 0;
  e.iterationsPerLevel = 6;
  e.startLevel = 2;
  e.endLevel = 1;
  e.profileMode = 2;
  e.useJets = 1;
  e.firstJetLevel = 2;
  e.candidateStep = 4;
  // Only the address is stored here, so the frame that owns the pyramid must live until the search
  // has ended.
  e.activePyramid = &pyramid;
}

// Clears the sums, prepares and runs the search until its last level is
// done (a bounded number of steps, else ZEP_ERR_SEARCH_LEVEL).
void RunDisplacementSearch(ZEPShapeModelSearch& e) {
  // One engine serves many candidates, and its score and edgeFactorSum are read after the run, so
  // values of the previous candidate must not remain.
  e.score = 0.0f;
  e.edgeFactorSum = 0.0f;
  if (e.pointCost.count > 0) e.pointCost.Fill(0.0f);
  TickOrStop();
  e.InitSearch();
  // The bound is computed from the engine's current start level and iteration count, so both must
  // have their final values before this function is called.
  const int32_t bound = SearchStepBound(e.startLevel, e.iterationsPerLevel);
  int32_t steps = 0;
  while (e.SearchStepDisplacement() != 1) {
    TickOrStop();
    // The count rises before the test: with a bound of 12, the twelfth step must report the end or
    // the search raises.
    if (++steps >= bound) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  }
  TickOrStop();
}

void RequirePoints(const ZEPShapeModelSearch& e, int32_t n) {
  // Checked before pins or guide indices refer to model points, which would otherwise lie beyond a
  // short mean shape.
  if (e.meanX.count < n || e.meanY.count != e.meanX.count) RaiseError(ZEP_ERR_MODEL_VERSION);
}

double Product(double a, double b) { return static_cast<float>(a * b); }

}  // namespace

void LoadProfileJetModel(ZEPShapeModelSearch& engine, const char* path, bool checked) {
  if (checked) engine.LoadJetModel(path, 1);
  else engine.LoadJetModelUnchecked(path, 1);
  // Both transpositions work on the tables just read, so they have to follow the load.
  engine.TransposeAppearanceTable();
  engine.TransposeJetTablesSized(3);
}

ProfileCandidateFit SearchProfileCandidate(ZEPShapeModelSearch& engine, QVPyramid& pyramid,
                                           float dx, float dy) {
  ApplyLocatingSettings(engine, pyramid);
  // Only the translation is set here. With a mean x of 410 and dx = -30, tx becomes 410 - 30 - 200
  // = 180.
  engine.fit.pose.tx = engine.meanX.Mean() + dx - 200.0f;
  engine.fit.pose.ty = engine.meanY.Mean() + dy - 200.0f;
  RunDisplacementSearch(engine);
  ProfileCandidateFit fit;
  fit.score = engine.score;
  fit.matchCost = engine.edgeFactorSum;
  // The shape is taken out of the engine because the next offset's search uses the same engine
  // again.
  fit.x.CopyFrom(engine.currentX);
  fit.y.CopyFrom(engine.currentY);
  MeasureShapePose(fit.x, fit.y, engine.meanX, engine.meanY, fit.rotation, fit.scale);
  return fit;
}

void MeasureShapePose(const QVFloatVector& x, const QVFloatVector& y, const QVFloatVector& meanX,
                      const QVFloatVector& meanY, float& rotation, float& scale) {
  const int32_t n = x.count;
  if (n < 1 || y.count != n || meanX.count != n || meanY.count != n) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  QVFloatVector foundX(n, false), foundY(n, false), targetX(n, false), targetY(n, false);
  // Each shape is shifted by its own mean, so where the shape was found has no influence on the
  // measured rotation and scale.
  foundX.SetSum(x, -x.Mean());
  foundY.SetSum(y, -y.Mean());
  targetX.SetSum(meanX, -meanX.Mean());
  targetY.SetSum(meanY, -meanY.Mean());
  QVFloatVector weights(n, false);
  weights.Fill(1.0f);
  // The mean shape is the target, so a found shape twice its size gives a scale of about 0.5, not
  // 2.
  const SimilarityPose pose = AlignSimilarity(targetX, targetY, foundX, foundY, weights);
  rotation = pose.angle;
  scale = pose.scale;
}

float SearchFromPinnedPoints(ZEPShapeModelSearch& engine, QVPyramid& pyramid,
                             const QVFloatVector& x, const QVFloatVector& y, PinnedSearchMode mode,
                             QVFloatVector* outX, QVFloatVector* outY) {
  const bool seven = mode == PinnedSearchMode::kSevenPoints;
  // Seven-point mode reads indices 7 to 13, hence 14 values, although only seven of them are used.
  const int32_t needed = seven ? 14 : kJetModelAPoints;
  if (x.count < needed || y.count < needed) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  RequirePoints(engine, seven ? kJetModelBPoints : kJetModelAPoints);
  ApplyLocatingSettings(engine, pyramid);
  if (seven) {
    // This mode only yields a score for a candidate, so it stays on level 1 for three iterations.
    // The other mode produces the final shape and goes on down to level 0, one level finer than
    // the candidate search.
    engine.startLevel = 1;
    engine.endLevel = 1;
    engine.iterationsPerLevel = 3;
    engine.colourTestAlways = 0;
    engine.colourTestAtLevel1 = 1;
  } else {
    engine.startLevel = 2;
    engine.endLevel = 0;
    engine.iterationsPerLevel = 6;
  }
  // The pins place the search; the search itself moves every point.
  FrontPins pins;
  if (seven) {
    for (int32_t k = 0; k < 7; ++k) pins.Add(x.data[7 + k], y.data[7 + k], kSevenPointPins[k], 1.0f);
  } else {
    for (int32_t k = 0; k < kJetModelAPoints; ++k) pins.Add(x.data[k], y.data[k], k, 1.0f);
  }
  // The pins must be on the engine before FitToPoints, which turns them into the starting pose and
  // shape.
  pins.SetOn(engine);
  engine.usePinnedPoints = 0;
  // The count is lowered to 1 for the starting fit alone. It must be restored before
  // RunDisplacementSearch, which also derives its step bound from it; left at 1, the bound would
  // be that of a much shorter search.
  const int32_t iterations = engine.iterationsPerLevel;
  engine.iterationsPerLevel = 1;
  const ShapeFit fitted = engine.FitToPoints();
  engine.iterationsPerLevel = iterations;
  engine.fit.b.Resize(engine.modeCount, true);
  engine.fit.CopyFrom(fitted);
  RunDisplacementSearch(engine);
  if (outX != nullptr) outX->CopyFrom(engine.currentX);
  if (outY != nullptr) outY->CopyFrom(engine.currentY);
  return engine.score;
}

void CutSmallProfileBlock(ZEPColourModelFitter& fitter, const QV_Bitmap& level, float ax, float ay,
                          float bx, float by, QV_Bitmap& block) {
  QV_Bitmap small;
  fitter.NormaliseImage(small, level, ax, ay, bx, by, 1, kSmallDistance, kSmallCentre,
                        kSmallExtent, kSmallCentre, kSmallExtent);
  for (const auto& marker : kMarkers) {
    // A marker is painted only if its pixel exists: x = 188 needs a width of at least 189.
    if (small.width > marker[0] && small.height > marker[1]) {
      small.SetPixel(marker[0], marker[1], QVPixel{0, 0, 255});
    }
  }
  block.Resize(kBlockWidth, kBlockHeight);
  // A failed allocation shows as null data after Resize, so it is tested before the copy writes
  // into the block.
  if (block.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  block.CopyRect(0, 0, small, kBlockX, kBlockY, kBlockWidth, kBlockHeight);
}

void LocateOnSmallPhoto(ZEPColourModelFitter& fitter, const QVFloatVector& x,
                        const QVFloatVector& y, ZEPFaceLocator& locator, float& f1, float& f2) {
  if (x.count < 19 || y.count < 19 || fitter.pyramid == nullptr) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const QV_Bitmap* level = fitter.pyramid->GetLevel(2);
  if (level == nullptr) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  QV_Bitmap block;
  // Level 2 is a quarter of the frame in each direction, so a frame point at (400, 480) is passed
  // as (100, 120).
  CutSmallProfileBlock(fitter, *level, x.data[8] / 4.0f, y.data[8] / 4.0f, x.data[18] / 4.0f,
                       y.data[18] / 4.0f, block);
  locator.LocateProfileFeatures(block, 0, nullptr, &f1, &f2);
}

float ProfileCandidateCost(float s1, float c1, float f1, float f2, float s2) {
  // The grouping is fixed because every product is rounded, and another order could change the
  // last digits and so the winner. With s1 = 100, c1 = 50, f1 = 20, f2 = 0 and s2 = 80: 400 x 300
  // x 0.5 = 60000, then 100 x 60000 x 0.00001 = 60, then 0.8 x 60 = 48. The added 400 and 280 keep
  // a zero f1 or f2 from making the whole cost zero.
  const double peaks = static_cast<float>(static_cast<double>(f2) + 400.0);
  const double totals = static_cast<float>(static_cast<double>(f1) + 280.0);
  const double match = Product(c1, 0.01);
  const double inner = Product(Product(peaks, totals), match);
  const double outer = Product(Product(s1, inner), 0.00001);
  return static_cast<float>(Product(Product(s2, 0.01), outer));
}

bool ProfilePoseAccepted(float rotation, float scale) {
  return -0.5f < rotation && rotation < 0.18f && 0.2f < scale && scale < 1.5f;
}

bool ProfileCandidateChoice::Offer(float cost, float rotation, float scale, int32_t level,
                                   const QVFloatVector& x, const QVFloatVector& y) {
  // The pose is tested here too, so the rule holds even if a caller has not filtered first. Levels
  // are offered from upper to lower, so on equal costs the higher level stays.
  if (!(cost < best_) || !ProfilePoseAccepted(rotation, scale)) return false;
  best_ = cost;
  level_ = level;
  x_.CopyFrom(x);
  y_.CopyFrom(y);
  accepted_ = true;
  return true;
}

namespace {

// The fitter, frame and pyramid of one proposal.
struct LocatingFrame {
  // LocateOnSmallPhoto reaches the pyramid through the fitter while the engines are handed the
  // frame's, so both must belong to the same proposal.
  ColourFitterHolder holder;
  SideFrame frame;
};

void BuildLocatingFrame(LocatingFrame& f, const QV_Bitmap& padded, const QVFloatVector& box) {
  if (f.holder.fitter == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  if (box.count < 4) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  // {x1, x2, y1, y2}: A = (x1, y1), B = (x2, y2).
  f.frame.Build(*f.holder.fitter, padded, box.data[0], box.data[2], box.data[1], box.data[3],
                kLocatingSideFrame);
}

}  // namespace

void ProposeProfiles(ZEPFaceLocator& locator, QV_Bitmap& padded, ProfileProposals& p) {
  locator.LocateProfile(p.boxes, padded, nullptr, false, nullptr, &p.upper, &p.lower, p.flags);
  TickOrStop();
  if (p.upper < p.lower) RaiseError(ZEP_ERR_PROFILE_NOT_FOUND);
}

LocatedProfile LocateProfileShape(const ProfileProposals& proposals, ZEPFaceLocator& locator,
                                  ZEPShapeModelSearch& engineA, ZEPShapeModelSearch& engineB,
                                  const QV_Bitmap& padded) {
  RequirePoints(engineA, kJetModelAPoints);
  RequirePoints(engineB, kJetModelBPoints);
  const int32_t upper = proposals.upper;
  const int32_t lower = proposals.lower;
  if (upper < lower) RaiseError(ZEP_ERR_PROFILE_NOT_FOUND);
  // Both levels are used as array indices below, so they are checked before the first read. Equal
  // levels are valid and give a single pass.
  if (lower < 0 || upper >= kProfileLevelFlags) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  const QVFloatVector* boxes = proposals.boxes;
  const uint8_t* flags = proposals.flags;

  ProfileCandidateChoice choice;
  for (int32_t k = upper; k >= lower; --k) {
    if (flags[k] == 0) continue;
    LocatingFrame f;
    // One frame serves all five offsets of the level; only the start of the search differs between
    // them.
    BuildLocatingFrame(f, padded, boxes[k]);
    TickOrStop();
    for (const auto& offset : kOffsets) {
      // The pairs are stored as (i, j), so the second number moves x: {-1, 1} gives dx = 30 and dy
      // = -30.
      const ProfileCandidateFit fit =
          SearchProfileCandidate(engineA, f.frame.pyramid, kOffsetStep * offset[1],
                                 kOffsetStep * offset[0]);
      // A fit outside the pose window can never be kept, so its cost is
      // not worth measuring.
      if (!ProfilePoseAccepted(fit.rotation, fit.scale)) continue;
      float f1 = 0.0f;
      float f2 = 0.0f;
      LocateOnSmallPhoto(*f.holder.fitter, fit.x, fit.y, locator, f1, f2);
      // Only engine B's score enters the cost, so its shape is not asked for.
      const float s2 = SearchFromPinnedPoints(engineB, f.frame.pyramid, fit.x, fit.y,
                                              PinnedSearchMode::kSevenPoints, nullptr, nullptr);
      const float cost = ProfileCandidateCost(fit.score, fit.matchCost, f1, f2, s2);
      choice.Offer(cost, fit.rotation, fit.scale, k, fit.x, fit.y);
    }
  }
  if (!choice.Accepted()) RaiseError(ZEP_ERR_PROFILE_NOT_FOUND);

  LocatedProfile located;
  located.score = choice.Best();
  located.level = choice.Level();
  LocatingFrame f;
  // The frames of the loop no longer exist. The kept points are pixels of the winning level's
  // frame, so that same frame is needed both for the refinement and for the way back to the photo.
  BuildLocatingFrame(f, padded, boxes[choice.Level()]);
  SearchFromPinnedPoints(engineA, f.frame.pyramid, choice.X(), choice.Y(),
                         PinnedSearchMode::kAllPoints, &located.x, &located.y);
  const int32_t n = located.x.count;
  // NormalisedToPhoto works on x, y pairs, so the two vectors are interleaved, converted in place
  // and split again.
  QVFloatVector xy(2 * n, false);
  for (int32_t i = 0; i < n; ++i) {
    xy.data[2 * i] = located.x.data[i];
    xy.data[2 * i + 1] = located.y.data[i];
  }
  f.holder.fitter->NormalisedToPhoto(xy.data, xy.data, n, kLocatingSideFrame.centre,
                                     kLocatingSideFrame.centre);
  for (int32_t i = 0; i < n; ++i) {
    located.x.data[i] = xy.data[2 * i];
    located.y.data[i] = xy.data[2 * i + 1];
  }
  return located;
}
