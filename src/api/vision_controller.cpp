/*
 * Takes a photo set to reconstructed head points in three steps: settling the guide points,
 * analysing the views, then reconstructing the head and projecting it back into the photos.
 * guidePointsGiven selects the route: given points only have their profiles' orientation checked
 * at first, whereas an automatic job already analyses the front and right photos in the first
 * step. The steps share the ZEPPhotoSet, whose records collect point sets, curves and projections,
 * so they must run in that order on the same set. Stage work goes through PipelineStages(), and
 * failures are read back from the global InternalErrorCode.
 */
#include "api/vision_controller.h"

#include <initializer_list>

#include "api/late_value_waits.h"
#include "api/pipeline_stages.h"
#include "api/pipeline_timing.h"
#include "api/stage_object.h"
#include "finishing/skin_colour_matcher.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "job/photo_info.h"
#include "job/spline_knowledge.h"
#include "location/image_analysis_front.h"
#include "location/image_analysis_side.h"
#include "location/side_orientation.h"
#include "reconstruction/fp_deriver.h"
#include "reconstruction/head_rec_sos.h"

namespace {

constexpr int kResultFront = 3;
constexpr int kResultSide = 4;
constexpr int kResultFailed = 17;

// Stage calls here report failure through this global, so it has to be tested after a stage before
// its output is used.
bool ErrorSet() { return InternalErrorCode != 0; }

// The front record; every analysis needs it. The photo-set loader refuses a
// job without a front photo, so its absence here is a fault of the caller.
ZEPPhotoInfo& FrontRecord(const ZEPPhotoSet& photoSet) {
  ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront];
  if (front == nullptr) RaiseError(ZEP_ERR_FRONT_PHOTO);
  return *front;
}

// Analysed photo's own sets, the front photo, and the other photo: the
// right profile for the front analyses, the analysed profile itself for the
// profile analyses.
ZEPAnalysisArguments FrontArguments(ZEPPhotoSet& photoSet, JobResources& resources,
                                    ZEPErrorLog* log) {
  ZEPPhotoInfo& front = FrontRecord(photoSet);
  ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
  ZEPAnalysisArguments a;
  a.fundSet = &front.fundPoints;
  a.frontPhoto = &front.photo;
  a.frontMask = &front.mask;
  a.otherPhoto = right != nullptr ? &right->photo : nullptr;
  a.otherMask = right != nullptr ? &right->mask : nullptr;
  a.log = log;
  a.analysisSet = &front.analysisPoints;
  a.viewKind = front.viewKind;
  a.colourValues = front.colourValues;
  a.hairSample = &front.hairSample;
  a.resources = &resources;
  return a;
}

ZEPAnalysisArguments SideArguments(ZEPPhotoSet& photoSet, ZEPPhotoInfo& side,
                                   JobResources& resources, ZEPErrorLog* log) {
  // A profile cannot be analysed alone: its arguments carry the front photo, mask and analysis
  // set, and without a front record this raises ZEP_ERR_FRONT_PHOTO.
  ZEPPhotoInfo& front = FrontRecord(photoSet);
  ZEPAnalysisArguments a;
  a.fundSet = &side.fundPoints;
  a.frontPhoto = &front.photo;
  a.frontMask = &front.mask;
  a.otherPhoto = &side.photo;
  a.otherMask = &side.mask;
  a.log = log;
  a.analysisSet = &side.analysisPoints;
  a.viewKind = side.viewKind;
  a.colourValues = side.colourValues;
  a.hairSample = &side.hairSample;
  a.resources = &resources;
  a.frontAnalysisSet = &front.analysisPoints;
  return a;
}

// The guided profile analysis of one slot, with a fresh analyser.
void AnalyseSide(ZEPPhotoSet& photoSet, ZEPPhotoInfo& side, JobResources& resources,
                 ZEPErrorLog* log) {
  const auto analyser = NewStageObject<ZEPImageAnalysisSide>();
  PipelineStages().DoAnalysisReadAsNeed(*analyser, SideArguments(photoSet, side, resources, log));
}

// The analysis set in unit coordinates, and the curves of both sets.
void FinishAnalysedPoints(ZEPPhotoInfo& photo, void (ZEPSplineKnowledge::*build)(QVSG_FPCOORDS&)) {
  // The conversion comes first because the second build below works on the unit set that this line
  // fills.
  photo.PixelFPsToUnit(photo.analysisPointsUnit, photo.analysisPoints);
  ZEPSplineKnowledge splines;
  (splines.*build)(photo.analysisPoints);
  (splines.*build)(photo.analysisPointsUnit);
}

void ProjectHeadPoints(ZEPPhotoInfo& photo, const QVSG_FPCOORDS& templatePoints,
                       const QVSG_FPCOORDS& reconstructedPoints) {
  // The unit sets are derived from the pixel sets, so each projection must precede its own
  // conversion.
  photo.ProjectFPs(photo.templateProjectionPixels, templatePoints);
  photo.PixelFPsToUnit(photo.templateProjection, photo.templateProjectionPixels);
  photo.ProjectFPs(photo.reconProjectionPixels, reconstructedPoints);
  photo.PixelFPsToUnit(photo.reconProjection, photo.reconProjectionPixels);
}

}  // namespace

int ZEPVisionController::LocateGuidePoints(JobResources& resources, ZEPPhotoSet& photoSet,
                                           ZEPErrorLog* log) {
  if (resources.guidePointsGiven != 0) {
    // A missing profile counts as facing the right way.
    const ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
    const ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile];
    // Both profiles go through the same test, and a false result for either one raises
    // ZEP_ERR_SIDE_LAYOUT instead of returning a result code.
    const bool rightFacesRight = right == nullptr || CheckSideOrientation(*right);
    const bool leftFacesRight = left == nullptr || CheckSideOrientation(*left);
    if (!rightFacesRight || !leftFacesRight) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  } else {
    const auto front = NewStageObject<ZEPImageAnalysisFront>();
    const auto side = NewStageObject<ZEPImageAnalysisSide>();
    // The context holds plain pointers only; the two analysers stay owned by the local smart
    // pointers, which outlive both runs.
    AnalysisContext context;
    context.photoSet = &photoSet;
    context.resources = &resources;
    context.frontAnalyser = front.get();
    context.sideAnalyser = side.get();
    context.log = log;
    RunFrontAuto(context);
    // Both tests are needed: when DoAnalysisAuto itself sets the error, RunFrontAuto leaves failed
    // at 0 and only ErrorSet shows it.
    if (context.failed != 0 || ErrorSet()) return kResultFront;
    RunSideAuto(context);
    if (context.failed != 0 || ErrorSet()) return kResultSide;
  }
  TickProgress(1);
  return ErrorSet() ? kResultFailed : 0;
}

void ZEPVisionController::RunFrontAuto(AnalysisContext& context) {
  context.failed = 0;
  TickProgress(1);
  // One argument list serves both calls, and the same analyser object carries on from the first to
  // the second.
  const ZEPAnalysisArguments arguments =
      FrontArguments(*context.photoSet, *context.resources, context.log);
  PipelineStages().DoAnalysisAuto(*context.frontAnalyser, arguments);
  LogStageTime(context.log, "M: Front.DoAnalysisAuto (A): ");
  if (!ErrorSet()) {
    PipelineStages().DoAnalysisMetaData(*context.frontAnalyser, arguments);
    LogStageTime(context.log, "M: Front.DoAnalysisMetaData (C): ");
    if (ErrorSet()) context.failed = 1;
  }
}

void ZEPVisionController::RunSideAuto(AnalysisContext& context) {
  if (ErrorSet()) return;
  context.failed = 0;
  ZEPPhotoInfo* right = (*context.photoSet)[ZEPPhotoSet::kRightProfile];
  // No right profile is not a failure: failed stays 0 and location goes on. A left profile is not
  // located here; AnalysePhotos handles it.
  if (right == nullptr) return;
  // The photo is waited for before the analysis receives it, and an error set by then ends the
  // step as failed.
  WaitForLiveSidePhoto(right->photo);
  if (ErrorSet()) {
    context.failed = 1;
    return;
  }
  // The search score is written into the record's sideStepValue, where AnalysePhotos picks it up
  // for DoAnalysisReadAsNeed_PostAuto. This links the two steps: an automatic job must pass the
  // same photo set to both.
  PipelineStages().AutomaticMarkedPoints_Template(
      *context.sideAnalyser,
      SideArguments(*context.photoSet, *right, *context.resources, context.log),
      right->sideStepValue);
  LogStageTime(context.log, "M: Right.AutomaticMarkedPoints_Template (B): ");
  if (ErrorSet()) context.failed = 1;
}

// Finishes the analysis of each view in turn and stops at the first error, with kResultFront or
// kResultSide naming the view at fault. In an automatic job the front photo and the right profile
// were already searched by LocateGuidePoints, so only the right one gets a further analysis here;
// guided jobs run both in full.
int ZEPVisionController::AnalysePhotos(JobResources& resources, ZEPPhotoSet& photoSet,
                                       ZEPErrorLog* log) {
  const bool automatic = resources.guidePointsGiven == 0;
  ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile];
  if (automatic && right != nullptr) {
    const auto analyser = NewStageObject<ZEPImageAnalysisSide>();
    PipelineStages().DoAnalysisReadAsNeed_PostAuto(
        *analyser, SideArguments(photoSet, *right, resources, log), right->sideStepValue);
    LogStageTime(log, "M: Right.DoAnalysisReadAsNeed_PostAuto (D): ");
    if (ErrorSet()) return kResultSide;
  }
  // Catches an error that was set before this call when the block above was skipped.
  if (ErrorSet()) return kResultFailed;

  if (ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront]) {
    // The front comes before the guided profiles because their arguments include its analysis set.
    if (!automatic) {
      const auto analyser = NewStageObject<ZEPImageAnalysisFront>();
      PipelineStages().DoAnalysisMetaData(*analyser, FrontArguments(photoSet, resources, log));
      if (ErrorSet()) return kResultFront;
    }
    FinishAnalysedPoints(*front, &ZEPSplineKnowledge::BuildFrontSplines);
    if (ErrorSet()) return kResultFront;
  }
  LogStageTime(log, "M: front search time ");

  if (right != nullptr) {
    if (!automatic) {
      AnalyseSide(photoSet, *right, resources, log);
      if (ErrorSet()) return kResultSide;
    }
    FinishAnalysedPoints(*right, &ZEPSplineKnowledge::BuildRightSplines);
    if (ErrorSet()) return kResultSide;
  }
  // The two further side slots are analysed but get neither unit coordinates nor curves.
  if (ZEPPhotoInfo* further = photoSet[ZEPPhotoSet::kFurtherSideA]) {
    AnalyseSide(photoSet, *further, resources, log);
    if (ErrorSet()) return kResultSide;
  }
  // The left profile takes the guided analysis in automatic jobs too.
  if (ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile]) {
    AnalyseSide(photoSet, *left, resources, log);
    if (ErrorSet()) return kResultSide;
    FinishAnalysedPoints(*left, &ZEPSplineKnowledge::BuildLeftSplines);
    if (ErrorSet()) return kResultSide;
  }
  if (ZEPPhotoInfo* further = photoSet[ZEPPhotoSet::kFurtherSideB]) {
    AnalyseSide(photoSet, *further, resources, log);
    if (ErrorSet()) return kResultSide;
  }
  LogStageTime(log, "M: side search time ");

  // Mirroring waits until the real profiles are finished, so the copy is made from analysed points
  // and is not analysed itself.
  AddMirroredSide(photoSet, log);
  TickProgress(1);
  TickProgress(1);
  return ErrorSet() ? kResultFailed : 0;
}

void ZEPVisionController::AddMirroredSide(ZEPPhotoSet& photoSet, ZEPErrorLog*) {
  const int pairs[2][2] = {{ZEPPhotoSet::kRightProfile, ZEPPhotoSet::kLeftProfile},
                           {ZEPPhotoSet::kLeftProfile, ZEPPhotoSet::kRightProfile}};
  // At most one mirror is made. With only a right profile, the first pass fills the left slot and
  // the second finds both taken; with only a left profile, the first pass has no source and the
  // second fills the right slot. With neither, nothing happens.
  for (const auto& pair : pairs) {
    const ZEPPhotoInfo* source = photoSet[pair[0]];
    if (source == nullptr || photoSet[pair[1]] != nullptr) continue;
    auto mirror = NewStageObject<ZEPPhotoInfo>();
    mirror->MirrorFrom(*source);
    // release() stops the smart pointer from deleting the record that the slot now holds.
    photoSet.Replace(pair[1], mirror.release());
  }
}

int ZEPVisionController::Reconstruct(QVSG_FPCOORDS& templatePoints,
                                     QVSG_FPCOORDS& reconstructedPoints, JobResources& resources,
                                     ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  enum ViewLayout { kNoFront = 0, kFrontOnly = 1, kFrontAndLeft = 3 };
  // The right profile is not tested. After AnalysePhotos a lone right profile has a mirrored left
  // one, so that job counts as kFrontAndLeft, and kFrontOnly means that neither profile exists.
  const ViewLayout layout = photoSet[ZEPPhotoSet::kFront] == nullptr  ? kNoFront
                            : photoSet[ZEPPhotoSet::kLeftProfile] == nullptr ? kFrontOnly
                                                             : kFrontAndLeft;
  const bool automatic = resources.guidePointsGiven == 0;
  const bool headVariant = resources.headVariant != 0;

  TickProgress(1);
  {
    // The inner block deletes the matcher before the reconstruction object is made; the next block
    // does the same for that object before the deriver.
    const auto matcher = NewStageObject<ZEPSkinColourMatcher>();
    PipelineStages().MeasurePhotos(*matcher, photoSet, log);
  }
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  {
    const auto reconstruction = NewStageObject<QV3D_HeadRecSoS>();
    PipelineStages().Reconstruct(*reconstruction, templatePoints, photoSet, log,
                                 reconstructedPoints, headVariant);
  }
  LogStageTime(log, "M: Recon time ");
  TickProgress(1);
  if (ErrorSet()) return kResultFailed;

  // One deriver serves all three views, so its settings must be complete before the first Derive
  // call.
  const auto deriver = NewStageObject<ZEPFPDeriver>();
  deriver->SetAutomatic(automatic);
  deriver->SetHeadVariant(headVariant);
  // Otherwise the setter is not called and the deriver keeps its default.
  if (layout == kFrontOnly || automatic) deriver->SetUsePhotoAxis(true);
  if (ZEPPhotoInfo* front = photoSet[ZEPPhotoSet::kFront]) {
    // One tick is given for each view present, so a run that reaches the end gives 8 ticks with
    // three views and 6 with the front alone.
    TickProgress(1);
    PipelineStages().DeriveFront(*deriver, *front);
  }
  if (ZEPPhotoInfo* right = photoSet[ZEPPhotoSet::kRightProfile]) {
    TickProgress(1);
    PipelineStages().DeriveRight(*deriver, *right);
  }
  if (ZEPPhotoInfo* left = photoSet[ZEPPhotoSet::kLeftProfile]) {
    TickProgress(1);
    PipelineStages().DeriveLeft(*deriver, *left);
  }

  TickProgress(1);
  // Projection starts after all views are derived and covers mirrored profiles as well, but not
  // the further side slots.
  for (const int slot :
       {ZEPPhotoSet::kFront, ZEPPhotoSet::kRightProfile, ZEPPhotoSet::kLeftProfile}) {
    if (ZEPPhotoInfo* photo = photoSet[slot]) {
      ProjectHeadPoints(*photo, templatePoints, reconstructedPoints);
    }
  }
  TickProgress(1);
  return 0;
}
