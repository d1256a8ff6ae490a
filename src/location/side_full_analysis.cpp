/*
 * Takes one profile from its guide points to the named points of the analysed set. Points and
 * photo are brought into a right-facing, normalised frame; the profile searches work on the shared
 * vectors xs and ys, and the model fits turn these into the slot arrays slotX and slotY. The
 * corrections then rework the slots in place, so their order matters. The slots finally return to
 * photo pixels and to the photo's own orientation. View kinds 3 and 4 take a short path that ends
 * with the hair sample.
 */
#include "location/side_full_analysis.h"

#include <algorithm>
#include <cmath>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "location/image_analysis_side.h"
#include "location/side_corrections.h"
#include "location/side_cost_selection.h"
#include "location/side_frame.h"
#include "location/side_guide_points.h"
#include "location/side_hair_sample.h"
#include "location/side_model_fits.h"
#include "location/side_point_layout.h"
#include "location/side_point_set.h"
#include "location/side_profile_checks.h"
#include "location/side_profile_searches.h"
#include "location/side_search_cascade.h"
#include "location/side_slots.h"
#include "scenegraph/fp_coords.h"
#include "shapemodel/shape_model_search.h"

namespace {

// A checkpoint between steps: an interrupt or an error set by a callee ends
// the analysis.
void Checkpoint() {
  TickProgress(1);
  if (InternalErrorCode != ZEP_ERR_NONE) RaiseError(InternalErrorCode);
}

// Column x of out takes column width - 1 - x of photo: with a width of 4, column 0 takes column 3.
// The bitmaps must be different objects, because out is resized before photo is read. An empty
// photo gives no memory error.
void MirrorInto(QV_Bitmap& out, const QV_Bitmap& photo) {
  out.Resize(photo.width, photo.height);
  if (photo.width > 0 && out.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  for (int32_t y = 0; y < photo.height; ++y) {
    for (int32_t x = 0; x < photo.width; ++x) {
      const uint8_t* p = photo.PixelAt(photo.width - 1 - x, y);
      out.SetPixel(x, y, QVPixel{p[0], p[1], p[2]});
    }
  }
}

// Reverses the rows in place, at one byte per pixel with no padding between rows; a mask without
// data is left alone.
void MirrorMask(QV_AlphaBitmap& mask) {
  if (mask.data == nullptr) return;
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.data + static_cast<size_t>(y) * static_cast<size_t>(mask.width);
    std::reverse(row, row + mask.width);
  }
}

// The returned reference belongs to holder, which must outlive its use. In the calls below, block
// 2 serves the ear, 3 the side model and 4 the outline.
ZEPShapeModelSearch& LoadedEngine(ShapeSearchHolder& holder, const SideModelSource& model,
                                  int32_t block) {
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  holder.engine->LoadSideModelPart(model.path, block, model.guidePointsGiven != 0);
  return *holder.engine;
}

// The five points the fitter learns colour regions around: eye, "FB  ",
// "S9  ", "S8  ", ear.
struct RegionPoints {
  float v[10];
  explicit RegionPoints(const SideGuidePoints& g)
      : v{g.x[kGuideEye], g.y[kGuideEye], g.x[kGuideFB], g.y[kGuideFB], g.x[kGuideS9],
          g.y[kGuideS9], g.x[kGuideS8], g.y[kGuideS8], g.x[kGuideEar], g.y[kGuideEar]} {}
};

// The attempts of one profile search in the cascade.
class ProfileSearchAttempts : public ProfileAttempts {
 public:
  ProfileSearchAttempts(ZEPColourModelFitter& main, const SideGuidePoints& guide,
                        QVFloatVector& xs, QVFloatVector& ys, const SideModelSource& model,
                        ProfilePart part, ZEPImageAnalysisSide& analyser)
      : main_(main), guide_(guide), xs_(xs), ys_(ys), model_(model), part_(part),
        analyser_(analyser) {}

  bool Select(int32_t k, int32_t types[3]) override {
    return SelectProfileCosts(main_, k, part_, model_.automatic, guide_, types);
  }
  bool Search(int32_t k, int32_t type) override {
    // Cleared for each attempt, so that a marker from an earlier one does not carry over.
    main_.retryMarker = 0;
    if (part_ == ProfilePart::kUpper) {
      bool accepted = SearchUpperProfile(main_, guide_, xs_, ys_, type, k, model_);
      // This test runs even when the search refused the result; its failure overrides an
      // acceptance and is recorded in the marker.
      if (!UpperProfileNearGuides(xs_, guide_, model_.automatic)) {
        main_.retryMarker = 1;
        accepted = false;
      }
      return accepted;
    }
    bool overlap = false;
    // Needs the saved upper point, so the upper cascade must be finished first. The overlap is
    // stored for refused attempts too; FitSideModel later gets the value of the last attempt.
    const bool accepted = SearchLowerProfile(main_, guide_, xs_, ys_, type, k, model_,
                                             analyser_.savedUpperX, analyser_.savedUpperY,
                                             overlap);
    analyser_.lowerPartOverlap = overlap;
    return accepted;
  }
  void LearnRgbClusters() override {
    const RegionPoints p(guide_);
    main_.LearnRgbClusters(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5], p.v[6], p.v[7],
                           p.v[8], p.v[9], 0, 2);
  }

 private:
  ZEPColourModelFitter& main_;
  const SideGuidePoints& guide_;
  QVFloatVector& xs_;
  QVFloatVector& ys_;
  const SideModelSource& model_;
  ProfilePart part_;
  ZEPImageAnalysisSide& analyser_;
};

void SampleHair(ZEPColourModelFitter& main, const SideFrame& frame, const SideGuidePoints& g,
                const QVFloatVector& slotX, const QVFloatVector& slotY,
                const SideAnalysisInputs& in) {
  const float e = g.x[kGuideEar];
  const float y3 = g.y[kGuideEye];
  // The box reaches 75 pixels left of the ear and from 75 to 12.5 pixels above the eye, cut to
  // whole pixels. With the ear at x 400 and the eye at y 250 it runs from (325, 175) to (400,
  // 237).
  const ZEPColourModelFitter::ColourStats stats = main.RegionColourStats(
      static_cast<int32_t>(e - 75.0f), static_cast<int32_t>(y3 - 75.0f), static_cast<int32_t>(e),
      static_cast<int32_t>(y3 - 12.5f), 0);
  const float values[6] = {stats.meanR, stats.meanG, stats.meanB,
                           stats.devR,  stats.devG,  stats.devB};
  // Means fill values 0 to 2 and deviations 3 to 5. The patch medians go to 9 to 11, so the record
  // needs room for 12 floats.
  for (int32_t i = 0; i < 6; ++i) in.colourRecord[i] = values[i];

  HairPatchPoints points;
  points.earX = static_cast<int32_t>(e);
  points.eyeY = static_cast<int32_t>(y3);
  points.s3X = static_cast<int32_t>(g.x[kGuideS3]);
  points.s3Y = static_cast<int32_t>(g.y[kGuideS3]);
  points.ftX = static_cast<int32_t>(g.x[kGuideFT]);
  points.ftY = static_cast<int32_t>(g.y[kGuideFT]);
  points.s9X = static_cast<int32_t>(g.x[kGuideS9]);
  points.s9Y = static_cast<int32_t>(g.y[kGuideS9]);
  points.fbX = static_cast<int32_t>(g.x[kGuideFB]);
  points.fbY = static_cast<int32_t>(g.y[kGuideFB]);
  points.slot13X = slotX.data[13];
  points.slot13Y = slotY.data[13];
  points.slot14X = slotX.data[14];
  points.slot14Y = slotY.data[14];
  points.hairId = in.resources->hairQVID;
  points.automatic = in.automatic;
  if (in.resources->headVariant != 0) BuildHairPatch(*in.hairPatch, frame.image, points);
  else BuildHairPatchRadial(*in.hairPatch, frame.image, points);
  RegionColourHistograms(*in.hairPatch, in.colourRecord);
}

}  // namespace

// The inputs hold borrowed pointers, which must be valid for the steps the view kind runs. A
// further view leaves both masks and the analysed set untouched.
void RunFullSideAnalysis(ZEPImageAnalysisSide& analyser, const SideAnalysisInputs& in) {
  const SideModelSource model{in.resources->secondModelPath, in.resources->guidePointsGiven,
                              in.automatic};
  // Step 1: the guide points, a right-facing photo, the normalised frame.
  const bool mirrored = SideIsMirrored(in.viewKind);
  // For kinds 1 and 4 these x values are already mirrored, so the photo must be mirrored as well
  // for the points to lie on it correctly.
  const SideGuidePoints guidePhoto =
      ReadSideGuidePoints(*in.sideSet, in.viewKind, in.sidePhoto->width);
  QV_Bitmap mirroredPhoto;
  if (mirrored) MirrorInto(mirroredPhoto, *in.sidePhoto);
  const QV_Bitmap& photo = mirrored ? mirroredPhoto : *in.sidePhoto;
  ColourFitterHolder mainHolder;
  if (mainHolder.fitter == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  ZEPColourModelFitter& main = *mainHolder.fitter;
  SideFrame frame;
  // These two points fix the scale: 250 photo pixels between them become 125, so one frame pixel
  // then spans two photo pixels.
  frame.Build(main, photo, guidePhoto.x[kGuideS8], guidePhoto.y[kGuideS8],
              guidePhoto.x[kGuideFB], guidePhoto.y[kGuideFB], kGuidedSideFrame);
  SideGuidePoints guide = guidePhoto;
  GuidePointsToFrame(main, frame.centre, guide);
  if (in.automatic) CheckPointLayout(guide);
  Checkpoint();

  QVFloatVector xs(kProfileVectorCount, true), ys(kProfileVectorCount, true);
  QVFloatVector slotX(kSideSlotCount, true), slotY(kSideSlotCount, true);
  const bool furtherView = in.viewKind == 3 || in.viewKind == 4;
  // A further view samples the hair with this copy. A full run takes it again just before the ear
  // search, so that it does not follow CorrectCrown, which rewrites "FT  " and "S3  " in guide.
  SideGuidePoints hairGuide = guide;
  bool eyeCorrected = false;
  if (!furtherView) {
    // Step 4: colour regions.
    const RegionPoints p(guide);
    QV_AlphaBitmap labelMask(frame.pyramid.GetLevelWidth(0), frame.pyramid.GetLevelHeight(0));
    labelMask.Fill(0);
    main.LearnRegionClusters(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5], p.v[6], p.v[7],
                             p.v[8], p.v[9], 0, 2);
    // Placed between the two learning calls, so the front mask is relabelled before the chroma
    // clusters are learnt.
    main.RelabelMaskByClusters(*in.frontPhoto, *in.frontMask);
    main.LearnChromaClusters(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5], p.v[6], p.v[7],
                             p.v[8], p.v[9], 0, 2);
    main.ClassifyImage(labelMask, 0);
    Checkpoint();

    // Steps 5 to 11: upper and lower profile, prior-map part.
    int32_t priorType = 3;
    // priorType goes through the recording of stages 1, 2 and 3 before SearchPriorMapPart uses it,
    // so these calls must stay ahead of that search.
    ZEPImageAnalysisSide::RecordClusterFlags(main, 1, 0, priorType);
    bool rgbLearnt = false;
    ProfileSearchAttempts upper(main, guide, xs, ys, model, ProfilePart::kUpper, analyser);
    const int32_t upperType = RunProfileAttempts(upper, 0, rgbLearnt);
    Checkpoint();
    // Saved now because the lower cascade works on the same vectors, while its searches still need
    // sample 56 of the upper result.
    analyser.savedUpperX = xs.data[56];
    analyser.savedUpperY = ys.data[56];
    ZEPImageAnalysisSide::RecordClusterFlags(main, 2, upperType, priorType);
    ProfileSearchAttempts lower(main, guide, xs, ys, model, ProfilePart::kLower, analyser);
    const int32_t lowerType = RunProfileAttempts(lower, 1, rgbLearnt);
    Checkpoint();
    ZEPImageAnalysisSide::RecordClusterFlags(main, 3, lowerType, priorType);
    SearchPriorMapPart(main, guide, slotX, slotY, priorType, model);
    Checkpoint();

    // Step 12: the colour mask of the profile.
    QVFloatVector polygonX(64, true), polygonY(64, true);
    // The polygon takes the prior slots first, then the profile samples from 35 on, so sample 56
    // lands 21 places behind sample 35. Both parts together must fit the 64 entries.
    for (int32_t i = 0; i < kSidePriorPointCount; ++i) {
      polygonX.data[i] = slotX.data[kSidePriorFirstSlot + i];
      polygonY.data[i] = slotY.data[kSidePriorFirstSlot + i];
    }
    for (int32_t i = 0; i < kProfileVectorCount - 35; ++i) {
      polygonX.data[kSidePriorPointCount + i] = xs.data[35 + i];
      polygonY.data[kSidePriorPointCount + i] = ys.data[35 + i];
    }
    main.LearnMaskedClusters(labelMask, polygonX, polygonY, 0, p.v[0], p.v[1], p.v[2], p.v[3],
                             p.v[4], p.v[5], p.v[6], p.v[7], p.v[8], p.v[9]);
    // The warp yields a mask for the right-facing photo; a left profile's mask is then turned back
    // to match the caller's photo.
    main.WarpMaskToPhoto(labelMask, *in.sideMask, photo, frame.centre, frame.centre, 0);
    if (mirrored) MirrorMask(*in.sideMask);
    Checkpoint();

    // Steps 13 to 19: ear, model fits, corrections.
    hairGuide = guide;
    {
      // Each step loads an engine of its own, so pins and limits set by one fit do not reach the
      // next.
      ShapeSearchHolder holder;
      ZEPShapeModelSearch& ear = LoadedEngine(holder, model, 2);
      if (in.automatic) SearchEarAuto(ear, frame.pyramid, guide, in.profileSearchScore, xs, ys);
      else SearchEar(ear, frame.pyramid, guide, xs, ys);
    }
    Checkpoint();
    // Filled by the outline fit and read by the side model fit, hence their order.
    QVFloatVector outlineX, outlineY;
    {
      ShapeSearchHolder holder;
      FitOutlineModel(LoadedEngine(holder, model, 4), xs, ys, outlineX, outlineY);
    }
    {
      ShapeSearchHolder holder;
      FitSideModel(LoadedEngine(holder, model, 3), xs, ys, guide, outlineX, outlineY,
                   analyser.lowerPartOverlap, slotX, slotY);
    }
    Checkpoint();
    ExtendHeadTop(slotX, slotY, guide, *in.frontAnalysedSet);
    Checkpoint();
    {
      ShapeSearchHolder holder;
      PredictUpperProfileSlots(LoadedEngine(holder, model, 3), slotX, slotY);
    }
    // Follows ExtendHeadTop because that warp moves slots 14 and 15, the two limited here.
    ClampForeheadSlots(slotX, slotY);
    {
      // Two engines, because the crown refit pins points and changes limits in its own, while the
      // alignments use the model as loaded.
      ShapeSearchHolder fitHolder;
      ShapeSearchHolder alignHolder;
      CorrectCrown(LoadedEngine(fitHolder, model, 3), LoadedEngine(alignHolder, model, 3), slotX,
                   slotY, guide);
    }
    {
      ShapeSearchHolder holder;
      PredictForeheadSlots(LoadedEngine(holder, model, 3), slotX, slotY);
    }
    Checkpoint();
    {
      ShapeSearchHolder holder;
      eyeCorrected = CorrectEyeRegion(LoadedEngine(holder, model, 3), slotX, slotY, guide);
    }
    Checkpoint();
  }

  // Step 20: the hair sample, from the guide points as read.
  SampleHair(main, frame, hairGuide, slotX, slotY, in);
  Checkpoint();
  if (furtherView) return;

  // Steps 22 to 27: photo pixels, named points. The example check and the
  // crown distance compare the shape with right-facing examples, so they
  // run on the analysed (right-facing) photo; a left profile's points are
  // turned into its own orientation only when they are written.
  {
    float xy[2 * kSideSlotCount];
    for (int32_t s = 0; s < kSideSlotCount; ++s) {
      xy[2 * s] = slotX.data[s];
      xy[2 * s + 1] = slotY.data[s];
    }
    // Converts in place: the array holds x and y in turn, slot s at 2s and 2s + 1.
    main.NormalisedToPhoto(xy, xy, kSideSlotCount, frame.centre, frame.centre);
    for (int32_t s = 0; s < kSideSlotCount; ++s) {
      slotX.data[s] = xy[2 * s];
      slotY.data[s] = xy[2 * s + 1];
    }
  }
  // Without an eye correction slot 39 takes the eye as read, from guidePhoto because the slots are
  // in photo pixels by now.
  if (!eyeCorrected) {
    slotX.data[39] = guidePhoto.x[kGuideEye];
    slotY.data[39] = guidePhoto.y[kGuideEye];
  }
  RemapSidePoints(slotX, slotY);
  CheckAgainstExamples(slotX, slotY, in.resources->sideExamplesPath);
  Checkpoint();
  EnforceCrownDistance(slotX, slotY);
  if (mirrored) {
    // The same reflection as at reading, which undoes itself: in a photo 1000 pixels wide, x 749
    // was analysed as 250 and returns to 749.
    const float lastColumn = static_cast<float>(in.sidePhoto->width - 1);
    for (int32_t s = 0; s < kSideSlotCount; ++s) slotX.data[s] = lastColumn - slotX.data[s];
  }
  WriteSidePoints(slotX, slotY, *in.analysedSideSet, in.viewKind);
  Checkpoint();
}
