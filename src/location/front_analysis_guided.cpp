// The guided front analysis: the four facial parts searched in the patch
// frame of the eye centre and "FB  ", each tested against its model's mean
// shape, the feature-set and full-face models fitted to the results, a few
// corrections, the example check, the named points, the skin mask and the
// eye colour.
#include <cmath>
#include <initializer_list>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/colour_answer_memo.h"
#include "foundation/elementary_functions.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/gaussian_pyramid.h"
#include "job/job_resources.h"
#include "location/front_engine_settings.h"
#include "location/front_example_check.h"
#include "location/front_photo_helpers.h"
#include "location/front_pins.h"
#include "location/front_point_set.h"
#include "location/image_analysis_front.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "shapemodel/shape_model_search.h"

namespace {

// The ten-point guide shape.
enum Guide { kE = 0, kFB = 1, kFR3 = 2, kFL3 = 3, kJW22 = 4, kJW23 = 5, kFT = 6, kEYR3 = 7, kEYL3 = 8, kS12 = 9 };
// The enum values above index gx_, gy_ and the tag table alike, so the three must keep the same
// order and length.
constexpr int32_t kGuideCount = 10;

// The two whole-face models follow the four facial parts in the part numbering.
constexpr int32_t kFeatureSetPart = 4;
constexpr int32_t kFullFacePart = 5;
// The first four counts add up to 78, and kPartOffset holds their running sums, so a change of one
// count shifts the later offsets.
const int32_t kPartPoints[6] = {18, 18, 24, 18, kFeatureSetPoints, kFullFacePoints};
// First feature-set index of each facial part.
const int32_t kPartOffset[kFrontParts] = {0, 18, 36, 60};

// The plausibility test of a part's search result.
struct PartTest {
  // Distances in patch pixels, measured from the point where the search started.
  float x;  // largest centroid offsets
  float y;
  // Found length divided by the length of the model's mean shape; both bounds are still accepted.
  float minRatio;  // allowed length ratios
  float maxRatio;
  float angle;  // largest turn, degrees
};
const PartTest kPartTests[kFrontParts] = {{8.75f, 7.5f, 0.55f, 1.5f, 20.0f},
                                          {8.75f, 7.5f, 0.55f, 1.5f, 20.0f},
                                          {6.25f, 3.75f, 0.7f, 1.3f, 7.0f},
                                          {6.25f, 8.75f, 0.7f, 1.4f, 15.0f}};

// The nose pre-fit sees eight guide points, each up to a few pixels off,
// and none on the nose. Fitted to them, the feature-set model's later
// modes follow the pins' noise and the jaw's own shape and carry the nose
// with them: on 60 held-out renders the found nose lay 3.2-4.2 patch
// pixels (one standard deviation) about the expected height with the
// modes of 0.98 of the variance, 2.2-2.4 with those of 0.9. The pre-fit
// keeps only the leading modes; the searches keep the setting they were
// loaded with.
constexpr float kNosePreFitVarianceFraction = 0.9f;

// Every point the analysis works on is in the patch frame of these anchors.
struct Anchors {
  // The eye centre (ax, ay) and "FB  " (bx, by), themselves kept in photo coordinates because each
  // conversion between photo and patch takes them so.
  float ax, ay, bx, by;
};

// The reference points into the holder, which must therefore outlive it.
ZEPShapeModelSearch& NewEngine(ShapeSearchHolder& holder) {
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  return *holder.engine;
}

void LoadPart(ZEPShapeModelSearch& e, const char* path, int32_t part, bool guided) {
  LoadFrontModelPart(e, path, part, kPartPoints[part], guided);
}

// Centroid, length and angle (degrees, of the quotient) of a part's
// direction vector.
struct PartMeasure {
  float cx, cy, length, angle;
};

PartMeasure Measure(const QVFloatVector& x, const QVFloatVector& y, int32_t part) {
  PartMeasure m{x.Mean(), y.Mean(), 0.0f, 0.0f};
  // Parts 0 to 2: from point 6 to point 0; the nose: from the mean of
  // points 5 to 9 to the mean of points 0 to 4.
  float dx, dy;
  // The nose uses means of five points at each end, so one badly placed point turns or stretches
  // its vector less.
  if (part == kNosePart) {
    dx = x.MeanOfRange(0, 4) - x.MeanOfRange(5, 9);
    dy = y.MeanOfRange(0, 4) - y.MeanOfRange(5, 9);
  } else {
    dx = x.data[0] - x.data[6];
    dy = y.data[0] - y.data[6];
  }
  m.length = std::sqrt(dx * dx + dy * dy);
  // The quotient keeps the angle within -90 to 90 degrees, so a vector and its opposite measure
  // alike; (10, -10) gives -45.
  m.angle = qvmath::Atan(dy / dx) * 57.29577951308232f;
  return m;
}

bool Plausible(const PartMeasure& c, const PartMeasure& ref, const PartTest& t) {
  // The reference length must not be 0. A found length of 40 against 50 gives 0.8, which all four
  // parts accept.
  const float ratio = c.length / ref.length;
  const bool rejected = std::fabs(c.cx - ref.cx) > t.x || std::fabs(c.cy - ref.cy) > t.y ||
                        ratio < t.minRatio || ratio > t.maxRatio ||
                        std::fabs(c.angle - ref.angle) > t.angle;
  return !rejected;
}

// A search from the mean shape with its centroid on (tx, ty), run until
// the finest level is done: at most (start + 1)(iterations + 1) + 1 steps.
void RunSearch(ZEPShapeModelSearch& e, float tx, float ty, QVFloatVector& x, QVFloatVector& y) {
  // Pose and b are overwritten before InitSearch, so the search does not start from what the
  // previous part left in the shared engine.
  e.fit.pose = SimilarityPose{1.0f, 0.0f, tx, ty, 1.0f, 0.0f, 0.0f, 1.0f};
  e.fit.b.Resize(1, true);
  TickOrStop();
  e.InitSearch();
  // With startLevel 0 and 3 iterations the limit is 5: if the fifth step still does not return 1,
  // the error is raised instead of looping on.
  const int32_t limit = (e.startLevel + 1) * (e.iterationsPerLevel + 1) + 1;
  for (int32_t step = 1; e.SearchStep() != 1; ++step) {
    if (step >= limit) RaiseError(ZEP_ERR_SEARCH_LEVEL);
  }
  x.Resize(e.currentX.count, false);
  y.Resize(e.currentY.count, false);
  x.Assign(e.currentX);
  y.Assign(e.currentY);
}

// FitToPoints with one iteration per level; the fitted shape.
void FitOnce(ZEPShapeModelSearch& e, QVFloatVector& x, QVFloatVector& y) {
  // The iteration count is changed for this fit alone and put back, so the caller's setting
  // survives.
  const int32_t iterations = e.iterationsPerLevel;
  e.iterationsPerLevel = 1;
  e.FitToPoints();
  e.iterationsPerLevel = iterations;
  x.Resize(e.resultX.count, false);
  y.Resize(e.resultY.count, false);
  x.Assign(e.resultX);
  y.Assign(e.resultY);
}

// p := E + (p - E) scaled to the distance d from E (never through E).
void MoveToDistance(float ex, float ey, float d, float& x, float& y) {
  const float dx = x - ex;
  const float dy = y - ey;
  const float r = std::sqrt(dx * dx + dy * dy);
  // A point on E has no direction to move in and stays where it is; a NaN distance ends here too.
  if (!(r > 0.0f)) return;
  // A negative d becomes 0 and puts the point on E instead of on its far side. With E at (0, 0),
  // the point (3, 4) and d = 10, f is 2 and the result (6, 8).
  const float f = std::fmax(0.0f, d) / r;
  x = ex + dx * f;
  y = ey + dy * f;
}

// The state of one guided run. All steps share one engine, and each leaves its result in the
// members for the next: guide shape and anchors, then the pyramid of the patch, the four parts,
// and from those the head and feature sets. The points stay in the patch frame until Run maps them
// back to the photo, so the steps must run in the order Run gives.
class GuidedAnalysis {
 public:
  // Keeps references to its arguments, which must outlive the object.
  GuidedAnalysis(ZEPImageAnalysisFront& analyser, QVSG_FPCOORDS& guideSet, QV_Bitmap& photo,
                 JobResources& resources)
      : analyser_(analyser), guideSet_(guideSet), photo_(photo), resources_(resources),
        guided_(resources.guidePointsGiven != 0), e_(NewEngine(holder_)) {}

  void Run(QV_AlphaBitmap& mask, QVSG_FPCOORDS& pointSet, float* colourRecord);

 private:
  void ReadGuidePoints();
  void BuildPyramid();
  void SearchParts();
  void SearchPart(int32_t part, float tx, float ty, bool useMeanCentroid);
  float NoseHeight();
  // One fit of the feature-set model to the pins, all of weight 1.
  void FitFeatureSet(const FrontPins& pins, QVFloatVector& fx, QVFloatVector& fy);
  void FitRejectedParts();
  void FitFullFace();
  void CorrectForehead();
  void WidenOutline();
  void SkinMask(QV_AlphaBitmap& mask);

  ZEPImageAnalysisFront& analyser_;
  QVSG_FPCOORDS& guideSet_;
  QV_Bitmap& photo_;
  JobResources& resources_;
  const bool guided_;
  // Must be declared before e_: members are initialised in declaration order, and e_ refers to the
  // engine held here.
  ShapeSearchHolder holder_;
  ZEPShapeModelSearch& e_;
  // All zero until ReadGuidePoints sets it, so no frame conversion may come earlier.
  Anchors anchors_{};
  QVFloatVector gx_{kGuideCount, true};  // the guide shape, patch frame
  QVFloatVector gy_{kGuideCount, true};
  // The pyramid is given the address of this bitmap, so it is a member and not a local of
  // BuildPyramid.
  QV_Bitmap patch_;
  // Search results by part; FitRejectedParts replaces those whose fallback flag is set.
  QVFloatVector partX_[kFrontParts];
  QVFloatVector partY_[kFrontParts];
  // The outer head points, numbers 0 to 88 of the full-face model.
  QVFloatVector headX_{kHeadSetPoints, true};
  QVFloatVector headY_{kHeadSetPoints, true};
  // The 78 part points in part order, then the jaw outline; point i is number 89 + i of the
  // full-face model.
  QVFloatVector featureX_{kFeatureSetPoints, true};
  QVFloatVector featureY_{kFeatureSetPoints, true};
};

// Reads the guide points in photo coordinates, derives the eye centre and the anchors from them,
// and only then converts the whole guide shape to the patch frame.
void GuidedAnalysis::ReadGuidePoints() {
  // Entry 0 has no tag because the eye centre is computed, not read; the loop below starts at 1
  // for that reason.
  static const uint32_t kTags[kGuideCount] = {0,
                                              MakeTag("FB  "),
                                              MakeTag("FR3 "),
                                              MakeTag("FL3 "),
                                              MakeTag("JW22"),
                                              MakeTag("JW23"),
                                              MakeTag("FT  "),
                                              MakeTag("EYR3"),
                                              MakeTag("EYL3"),
                                              MakeTag("S12 ")};
  float z = 0, w = 0;
  // Read ahead of the others because a missing "S12 " raises a different error from any other
  // missing point.
  if (!guideSet_.getPoint(kTags[kS12], &gx_.data[kS12], &gy_.data[kS12], &z, &w)) {
    RaiseError(ZEP_ERR_FRONT_ANALYSIS);
  }
  for (int32_t k = 1; k < kGuideCount; ++k) {
    if (!guideSet_.getPoint(kTags[k], &gx_.data[k], &gy_.data[k], &z, &w)) {
      RaiseError(ZEP_ERR_FRONT_LAYOUT);
    }
  }
  // The eye centre is the midpoint of the two eye points: x values of 100 and 160 give 130.
  gx_.data[kE] = (gx_.data[kEYR3] + gx_.data[kEYL3]) / 2.0f;
  gy_.data[kE] = (gy_.data[kEYR3] + gy_.data[kEYL3]) / 2.0f;
  // Copied before PhotoToPatch overwrites gx_ and gy_ in place; afterwards the photo positions of
  // the anchors would be lost.
  anchors_ = Anchors{gx_.data[kE], gy_.data[kE], gx_.data[kFB], gy_.data[kFB]};
  // Coincident or non-finite anchors cannot fix a frame.
  if (!std::isfinite(anchors_.ax) || !std::isfinite(anchors_.ay) || !std::isfinite(anchors_.bx) ||
      !std::isfinite(anchors_.by) || (anchors_.ax == anchors_.bx && anchors_.ay == anchors_.by)) {
    RaiseError(ZEP_ERR_FRONT_LAYOUT);
  }
  e_.PhotoToPatch(gx_, gy_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  // The layout is judged in the patch frame, after the conversion.
  if (!CheckPointLayout(gx_, gy_)) RaiseError(ZEP_ERR_FRONT_LAYOUT);
}

// Cuts the patch out of the photo and builds the smoothed levels that the part searches and the
// skin mask read. Needs the anchors.
void GuidedAnalysis::BuildPyramid() {
  // Used here to size the pyramid at five levels; the part searches later set startLevel to 0.
  e_.startLevel = 4;
  e_.ExtractPatch(patch_, photo_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  float taps[5];
  float sum = 0.0f;
  for (int32_t d = -2; d <= 2; ++d) {
    // Gaussian weights of standard deviation 1: about 0.135, 0.607, 1, 0.607 and 0.135.
    taps[d + 2] = qvmath::Exp(-0.5f * static_cast<float>(d * d));
    sum += taps[d + 2];
  }
  // Dividing by the sum, about 2.484, makes the weights add up to 1, so smoothing keeps the mean
  // brightness. The middle weight becomes about 0.403.
  for (float& t : taps) t /= sum;
  QV_GaussianPyramid& pyramid = e_.ownPyramid;
  pyramid.SetSource(&patch_, true);
  pyramid.SetMaxLevels(e_.startLevel + 1);
  pyramid.SetAverageSubsampling(true);
  pyramid.SetKernel(taps, 5);
  pyramid.BuildLevels(false);
  // The searches work on the active pyramid, and SkinMask takes its level 0 from here.
  e_.activePyramid = &pyramid;
}

// Searches one part from a start centroid, tests the result and sets the fallback flag when it
// fails. The part's own model must be loaded, since the mean shape is both start and yardstick.
// With useMeanCentroid set, tx and ty are ignored.
void GuidedAnalysis::SearchPart(int32_t part, float tx, float ty, bool useMeanCentroid) {
  const float meanCx = e_.meanX.Mean();
  const float meanCy = e_.meanY.Mean();
  if (useMeanCentroid) {
    tx = meanCx;
    ty = meanCy;
  }
  PartMeasure reference = Measure(e_.meanX, e_.meanY, part);
  // The start point replaces the model's own centroid, so the test measures how far the search
  // drifted and not where the part usually lies.
  reference.cx = tx;
  reference.cy = ty;
  QVFloatVector& x = partX_[part];
  QVFloatVector& y = partY_[part];
  RunSearch(e_, tx, ty, x, y);
  if (Plausible(Measure(x, y, part), reference, kPartTests[part])) return;
  // The flag makes FitRejectedParts leave out the found points and overwrite them with fitted
  // ones.
  analyser_.fallbackFlags[part] = 1;
  if (part == kMouthPart) {
    // The mean mouth centred on "S12 ".
    for (int32_t i = 0; i < x.count; ++i) {
      x.data[i] = e_.meanX.data[i] - meanCx + gx_.data[kS12];
      y.data[i] = e_.meanY.data[i] - meanCy + gy_.data[kS12];
    }
  } else if (guided_ && (part == kLeftEyePart || part == kNosePart)) {
    RaiseError(ZEP_ERR_FRONT_ANALYSIS);
  }
}

// The expected centroid height of the nose: the feature-set model fitted to
// eight guide points.
void GuidedAnalysis::FitFeatureSet(const FrontPins& pins, QVFloatVector& fx,
                                   QVFloatVector& fy) {
  // The pins and weights are in place before the fit. LoadPart leaves the feature-set model in the
  // shared engine, so a part search after this must load its own model again.
  pins.SetOn(e_);
  e_.pinnedWeight = 1.0f;
  e_.uniformWeights = 0;
  LoadPart(e_, resources_.mainModelPath, kFeatureSetPart, guided_);
  FitOnce(e_, fx, fy);
}

// Uses only the fitted distance between nose and mouth point, not the fitted nose height itself,
// so a vertical shift of the whole fitted shape cancels out.
float GuidedAnalysis::NoseHeight() {
  FrontPins pins;
  const struct {
    Guide guide;
    int32_t index;
  } kPins[] = {{kFB, 85}, {kFR3, 81}, {kFL3, 89}, {kJW22, 94}, {kJW23, 98}, {kEYR3, 0}, {kEYL3, 24}, {kS12, 45}};
  for (const auto& p : kPins) pins.Add(gx_.data[p.guide], gy_.data[p.guide], p.index, 1.0f);
  QVFloatVector fx, fy;
  const float searchFraction = e_.varianceFraction;
  // Lowered before FitFeatureSet loads the model and put back afterwards, so the nose model is
  // again loaded with the searches' fraction.
  e_.varianceFraction = kNosePreFitVarianceFraction;
  FitFeatureSet(pins, fx, fy);
  e_.varianceFraction = searchFraction;
  float sum = 0.0f;
  // Points 60 to 77 are the 18 nose points and 45 is the one pinned to "S12 ". If they lie 40 less
  // than point 45 on average and "S12 " is at 250, the result is 210.
  for (int32_t i = 60; i <= 77; ++i) sum += fy.data[i] - fy.data[45];
  return gy_.data[kS12] + sum / 18.0f;
}

// Searches both eyes, the mouth and then the nose, loading each model just before its search. The
// nose comes last because its start height needs a fit that replaces the loaded model.
void GuidedAnalysis::SearchParts() {
  LoadPart(e_, resources_.mainModelPath, kRightEyePart, guided_);
  // Follows each load meant for a search; the models loaded only for fitting go without it.
  e_.TransposeJetTables();
  TickOrStop();
  // The search settings of all four parts.
  const auto searchSettings = [this]() {
    e_.searchHalfWidth = 8.0f;
    e_.tangentialRange = 4;
    e_.mahalanobisLimit = 3.0f;
    e_.iterationsPerLevel = 3;
    e_.startLevel = 0;
    e_.profileMode = 2;
    e_.useJets = 1;
    e_.firstJetLevel = 2;
    e_.candidateStep = 4;
  };
  searchSettings();
  SearchPart(kRightEyePart, 0.0f, 0.0f, true);
  LoadPart(e_, resources_.mainModelPath, kLeftEyePart, guided_);
  e_.TransposeJetTables();
  SearchPart(kLeftEyePart, 0.0f, 0.0f, true);
  LoadPart(e_, resources_.mainModelPath, kMouthPart, guided_);
  e_.TransposeJetTables();
  // The mouth starts on the user's "S12 " point, whereas the eyes start on their models' mean
  // centroids.
  SearchPart(kMouthPart, gx_.data[kS12], gy_.data[kS12], false);
  // Must precede loading the nose model, because it loads the feature-set model into the same
  // engine.
  const float noseY = NoseHeight();
  LoadPart(e_, resources_.mainModelPath, kNosePart, guided_);
  e_.TransposeJetTables();
  // Set again because a load and a fit lie between the mouth search and this one.
  searchSettings();
  // Across, the start is the mean of the nose model just loaded; only the height comes from the
  // pre-fit.
  SearchPart(kNosePart, e_.meanX.Mean(), noseY, false);
}

// Fits the feature-set model to the accepted parts and takes the rejected parts' points from the
// fitted shape, so they agree with the rest of the face.
void GuidedAnalysis::FitRejectedParts() {
  FrontPins pins;
  const struct {
    Guide guide;
    int32_t index;
  } kAlone[kFrontParts] = {{kEYR3, 0}, {kEYL3, 24}, {kS12, 45}, {kE, -1}};
  for (int32_t part = 0; part < kFrontParts; ++part) {
    if (analyser_.fallbackFlags[part] == 0) {
      // Each accepted part weighs 1 in total whatever its size: 24 mouth points at 1/24 count as
      // much as 18 eye points at 1/18.
      const float w = 1.0f / static_cast<float>(kPartPoints[part]);
      for (int32_t i = 0; i < kPartPoints[part]; ++i) {
        pins.Add(partX_[part].data[i], partY_[part].data[i], kPartOffset[part] + i, w);
      }
    } else if (kAlone[part].index >= 0) {
      pins.Add(gx_.data[kAlone[part].guide], gy_.data[kAlone[part].guide], kAlone[part].index, 1.0f);
    }
  }
  QVFloatVector fx, fy;
  FitFeatureSet(pins, fx, fy);
  for (int32_t part = 0; part < kFrontParts; ++part) {
    // Accepted parts keep the points their search found; the fit does not smooth them.
    if (analyser_.fallbackFlags[part] == 0) continue;
    for (int32_t i = 0; i < kPartPoints[part]; ++i) {
      partX_[part].data[i] = fx.data[kPartOffset[part] + i];
      partY_[part].data[i] = fy.data[kPartOffset[part] + i];
    }
  }
}

// Fits the full-face model three times to the same pins under different weights and merges the
// results into the head set and the feature set. Needs points for all four parts, so it follows
// FitRejectedParts.
void GuidedAnalysis::FitFullFace() {
  // The 78 part points on 89 to 166, then six guide points.
  FrontPins pins;
  for (int32_t part = 0; part < kFrontParts; ++part) {
    // Each part adds up to 0.1, as 24/240 and 18/180 are equal. The four parts thus weigh 0.4
    // against 1 for the six guide points.
    const float w = part == kMouthPart ? 1.0f / 240.0f : 1.0f / 180.0f;
    for (int32_t i = 0; i < kPartPoints[part]; ++i) {
      pins.Add(partX_[part].data[i], partY_[part].data[i], kHeadSetPoints + kPartOffset[part] + i, w);
    }
  }
  const struct {
    Guide guide;
    int32_t index;
  } kGuidePins[] = {{kFR3, 170}, {kJW22, 183}, {kFB, 174}, {kJW23, 187}, {kFL3, 178}, {kFT, 0}};
  for (const auto& p : kGuidePins) pins.Add(gx_.data[p.guide], gy_.data[p.guide], p.index, 1.0f / 6.0f);
  pins.NormaliseWeights();
  // From here the pins are in the feature frame and no longer in the patch frame, which is why
  // their positions are converted back further down.
  pins.MapPatchToFeatureFrame(e_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  e_.pinnedWeight = 1.0f;
  e_.uniformWeights = 0;
  e_.mahalanobisLimit = 3.0f;
  LoadPart(e_, resources_.mainModelPath, kFullFacePart, guided_);
  // One fit with the given weights; its shape goes from the feature frame to the photo and from
  // there to the patch frame, where the merge needs it.
  const auto fit = [this](const FrontPins& p, QVFloatVector& x, QVFloatVector& y) {
    p.SetOn(e_);
    FitOnce(e_, x, y);
    e_.PatchToPhotoByFeaturePoints(x, y);
    e_.PhotoToPatch(x, y, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  };
  QVFloatVector ax, ay, bx, by, cx, cy;
  fit(pins, ax, ay);
  FrontPins partsFirst(pins);
  // Fit B follows the parts: 40 for them against 1 for the guide points. The first 78 pins are the
  // part points because they were added first.
  for (int32_t k = 0; k < 78; ++k) partsFirst.Weight(k) *= 100.0f;
  partsFirst.NormaliseWeights();
  fit(partsFirst, bx, by);
  FrontPins noseOnly(pins);
  for (int32_t k = 0; k < noseOnly.Count(); ++k) {
    // Fit C keeps only pins 60 to 77, the nose, and gives the others weight 0.
    noseOnly.Weight(k) = k >= kPartOffset[kNosePart] && k < 78 ? 1.0f : 0.0f;
  }
  noseOnly.NormaliseWeights();
  fit(noseOnly, cx, cy);
  QVFloatVector pinX, pinY;
  // These are the pin positions themselves, not a fitted shape, so the parts enter the feature set
  // as they were found.
  pins.Positions(pinX, pinY);
  e_.PatchToPhotoByFeaturePoints(pinX, pinY);
  e_.PhotoToPatch(pinX, pinY, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);

  // Merge: the head set from fit A with points of fits B and C.
  for (int32_t i = 0; i < kHeadSetPoints; ++i) {
    headX_.data[i] = ax.data[i];
    headY_.data[i] = ay.data[i];
  }
  // This list and the three points taken from fit C do not overlap, so their order is free; both
  // loops must follow the copy of fit A, which fills all points.
  static const int32_t kFromB[] = {10, 11, 14, 15, 16, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                   43, 44, 45, 46, 47, 48, 49, 50, 53, 54, 55, 56, 57, 58, 59, 60, 61,
                                   62, 63, 64, 65, 66, 67, 77, 79, 80, 81, 82, 83, 84, 85, 86};
  for (int32_t i : kFromB) {
    headX_.data[i] = bx.data[i];
    headY_.data[i] = by.data[i];
  }
  for (int32_t i : {12, 13, 76}) {
    headX_.data[i] = cx.data[i];
    headY_.data[i] = cy.data[i];
  }
  for (int32_t i = 0; i < 78; ++i) {
    featureX_.data[i] = pinX.data[i];
    featureY_.data[i] = pinY.data[i];
  }
  for (int32_t i = 78; i < kFeatureSetPoints; ++i) {
    // Feature point 78 is number 89 + 78 = 167 of the full face.
    featureX_.data[i] = ax.data[kHeadSetPoints + i];
    featureY_.data[i] = ay.data[kHeadSetPoints + i];
  }
  const struct {
    int32_t index;
    Guide guide;
  } kJaw[] = {{81, kFR3}, {85, kFB}, {89, kFL3}, {94, kJW22}, {98, kJW23}};
  // The five jaw guide points replace the fitted ones exactly. Their numbers match the pins above:
  // 81 + 89 = 170 for kFR3.
  for (const auto& j : kJaw) {
    featureX_.data[j.index] = gx_.data[j.guide];
    featureY_.data[j.index] = gy_.data[j.guide];
  }
}

// Pulls the top of the head back when the fit put it beyond the "FT  " guide point, and two
// neighbouring head points with it.
void GuidedAnalysis::CorrectForehead() {
  float& x0 = headX_.data[0];
  float& y0 = headY_.data[0];
  // Acts only when head point 0 has the smaller y; otherwise the head set stays as merged.
  if (!(y0 < gy_.data[kFT])) return;
  const float ex = gx_.data[kE];
  const float ey = gy_.data[kE];
  const float dG = qvmath::Hypot(ex - gx_.data[kFT], ey - gy_.data[kFT]);
  // Measured before point 0 moves, since x0 and y0 refer to the stored values and the excess would
  // be lost.
  const float d0 = qvmath::Hypot(ex - x0, ey - y0);
  MoveToDistance(ex, ey, dG, x0, y0);
  // The integer part of the excess.
  const float k = std::fabs(std::trunc(d0 - dG)) * 0.9222222f;
  for (int32_t i : {5, 9}) {
    const float d = qvmath::Hypot(headX_.data[i] - ex, headY_.data[i] - ey);
    MoveToDistance(ex, ey, d - k, headX_.data[i], headY_.data[i]);
  }
  e_.PlaceModel(headX_, headY_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
}

// Spreads the jaw and parts of the head outline sideways by 5 percent; heights stay as they are.
// Run skips it when guide points were given.
void GuidedAnalysis::WidenOutline() {
  const auto widen = [](QVFloatVector& x, float m, int32_t first, int32_t last) {
    // With m = 200, an x of 300 becomes 305 and an x of 100 becomes 95.
    for (int32_t i = first; i <= last; ++i) x.data[i] = m + 1.05f * (x.data[i] - m);
  };
  widen(featureX_, featureX_.Mean(), 78, 100);
  // Taken once, before any head point moves, so all three ranges widen about the same centre.
  const float m = headX_.Mean();
  widen(headX_, m, 2, 9);
  widen(headX_, m, 19, 30);
  widen(headX_, m, 74, 75);
}

// Gathers the colours of five patch rectangles in a histogram and marks each photo pixel by
// whether its colour matches it. Needs the pyramid, but none of the points found.
void GuidedAnalysis::SkinMask(QV_AlphaBitmap& mask) {
  QVFloatVector left(5, false), top(5, false), width(5, false), height(5, false);
  // Each row holds left, top, width and height in patch pixels; the first covers x 112.5 to 125
  // and y 200 to 262.5.
  const float rects[5][4] = {{112.5f, 200.0f, 12.5f, 62.5f},
                             {225.0f, 200.0f, 12.5f, 62.5f},
                             {125.0f, 137.5f, 100.0f, 12.5f},
                             {137.5f, 237.5f, 75.0f, 75.0f},
                             {112.5f, 187.5f, 125.0f, 37.5f}};
  for (int32_t r = 0; r < 5; ++r) {
    left.data[r] = rects[r][0];
    top.data[r] = rects[r][1];
    width.data[r] = rects[r][2];
    height.data[r] = rects[r][3];
  }
  e_.BuildColourHistogram(*e_.activePyramid->GetLevel(0), left, top, width, height);
  mask.Resize(photo_.width, photo_.height);
  // Null data is an error only when the mask has a size; an empty photo passes and leaves nothing
  // to fill.
  if (mask.ByteCount() > 0 && mask.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  // The test depends on the colour alone: each distinct colour of the photo
  // is tested once.
  ColourAnswerMemo memo;
  const auto matches = [this](uint32_t colour) {
    return e_.MatchesColourHistogram(static_cast<int32_t>(colour));
  };
  for (int32_t y = 0; y < photo_.height; ++y) {
    uint8_t* row = mask.Row(y);
    for (int32_t x = 0; x < photo_.width; ++x) {
      const uint8_t* p = photo_.PixelAt(x, y);
      // The first byte goes lowest, so the bytes 10, 20, 30 give 1971210. Distinct colours get
      // distinct keys, which the memo relies on.
      const uint32_t packed = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16);
      // Matching pixels get 128 and the others 13, so no pixel of the mask is 0.
      row[x] = memo.Answer(packed, matches) ? 128 : 13;
    }
  }
}

// Runs the steps in their only valid order and writes the named points, the mask and, if asked
// for, the eye colour.
void GuidedAnalysis::Run(QV_AlphaBitmap& mask, QVSG_FPCOORDS& pointSet, float* colourRecord) {
  TickOrStop();
  e_.referencePoints.copy(guideSet_);
  ReadGuidePoints();
  TickOrStop();
  BuildPyramid();
  // Settings of the first load.
  ApplySettings(e_, FrontSearchSettings{3.0f, 0.98f, 10, 0, 1, 0, 5.0f, 0.98f});
  SearchParts();
  TickOrStop();
  FitRejectedParts();
  TickOrStop();
  FitFullFace();
  TickOrStop();
  CorrectForehead();
  if (!guided_) WidenOutline();
  TickOrStop();
  // The last patch-frame step is done, so all point sets return to the photo; the example check
  // and the named points take them from here on.
  for (int32_t part = 0; part < kFrontParts; ++part) {
    e_.PatchToPhoto(partX_[part], partY_[part], anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  }
  e_.PatchToPhoto(headX_, headY_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  e_.PatchToPhoto(featureX_, featureY_, anchors_.ax, anchors_.ay, anchors_.bx, anchors_.by);
  TickOrStop();
  SearchWithModelFile(featureX_, featureY_, headX_, headY_, photo_, resources_.frontExamplesPath);
  TickOrStop();
  WriteFrontPoints(headX_, headY_, featureX_, featureY_, pointSet);
  TickOrStop();
  SkinMask(mask);
  TickOrStop();
  // Comes after WriteFrontPoints because it is handed the point set filled there; a null
  // colourRecord skips it.
  if (colourRecord != nullptr) MeasureEyeColour(photo_, colourRecord, pointSet);
  TickOrStop();
}

}  // namespace

void ZEPImageAnalysisFront::DoAnalysisMetaData(QVSG_FPCOORDS& guideSet, QV_Bitmap& photo,
                                               QV_AlphaBitmap& mask, QV_Bitmap*, QV_AlphaBitmap*,
                                               ZEPErrorLog*, QVSG_FPCOORDS& pointSet, uint8_t,
                                               float* colourRecord, QV_Bitmap&,
                                               JobResources& resources) {
  // The working state lives only for this call; the analyser itself keeps just the fallback flags
  // set on the way.
  GuidedAnalysis analysis(*this, guideSet, photo, resources);
  analysis.Run(mask, pointSet, colourRecord);
}
