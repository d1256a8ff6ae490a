/*
 * Forwards the calls of the job's stages, from photo analysis through reconstruction to the
 * finishing steps, to the objects that do the work. Callers get the forwarding object from
 * PipelineStages(), which hands out the built-in one unless SetPipelineStages has installed
 * another. The methods add no checks and keep no state between calls: working objects, photo set,
 * scene graph and results belong to the caller, who also decides the order of the stages.
 */
#include "api/pipeline_stages.h"

#include "finishing/appearance.h"
#include "finishing/creation_record.h"
#include "finishing/landmarks.h"
#include "finishing/modeller.h"
#include "finishing/mono_mask_slicer.h"
#include "finishing/skin_colour_matcher.h"
#include "location/image_analysis_front.h"
#include "location/image_analysis_side.h"
#include "reconstruction/fp_deriver.h"
#include "reconstruction/head_rec_sos.h"

namespace {

// One shared instance is enough, because the methods below work on their arguments alone.
ZEPPipelineStages TheStages;
// Not owned: the installed object has to outlive its use here. Null selects the built-in object.
ZEPPipelineStages* Installed = nullptr;

}  // namespace

ZEPPipelineStages::~ZEPPipelineStages() = default;

// The arguments come as one record of pointers. Those dereferenced here must not be null, while
// the other photo and its mask go on as pointers, unlike in the side calls, which dereference
// them.
void ZEPPipelineStages::DoAnalysisAuto(ZEPImageAnalysisFront& analyser,
                                       const ZEPAnalysisArguments& a) {
  analyser.DoAnalysisAuto(*a.fundSet, *a.frontPhoto, *a.frontMask, a.otherPhoto, a.otherMask,
                          a.log, *a.analysisSet, a.viewKind, a.colourValues, *a.hairSample,
                          *a.resources);
}

void ZEPPipelineStages::DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                           const ZEPAnalysisArguments& a) {
  analyser.DoAnalysisMetaData(*a.fundSet, *a.frontPhoto, *a.frontMask, a.otherPhoto,
                              a.otherMask, a.log, *a.analysisSet, a.viewKind, a.colourValues,
                              *a.hairSample, *a.resources);
}

// The side analysis needs more of the record than the front analysis: otherPhoto, otherMask and
// frontAnalysisSet are dereferenced too, so all three must be set. The score is passed by
// reference, so the analyser can hand a value back through it.
void ZEPPipelineStages::AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                                       const ZEPAnalysisArguments& a,
                                                       float& profileSearchScore) {
  analyser.AutomaticMarkedPoints_Template(*a.fundSet, *a.frontPhoto, *a.frontMask,
                                          *a.otherPhoto, *a.otherMask, a.log, *a.analysisSet,
                                          a.viewKind, a.colourValues, *a.hairSample,
                                          *a.resources, *a.frontAnalysisSet,
                                          profileSearchScore);
}

// Here the score is passed by value. Nothing in this object remembers it, so the caller has to
// carry it over from AutomaticMarkedPoints_Template.
void ZEPPipelineStages::DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                                      const ZEPAnalysisArguments& a,
                                                      float profileSearchScore) {
  analyser.DoAnalysisReadAsNeed_PostAuto(*a.fundSet, *a.frontPhoto, *a.frontMask,
                                         *a.otherPhoto, *a.otherMask, a.log, *a.analysisSet,
                                         a.viewKind, a.colourValues, *a.hairSample,
                                         *a.resources, *a.frontAnalysisSet, profileSearchScore);
}

// The variant without a search score; it needs the same pointers to be set as the two calls above.
void ZEPPipelineStages::DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                             const ZEPAnalysisArguments& a) {
  analyser.DoAnalysisReadAsNeed(*a.fundSet, *a.frontPhoto, *a.frontMask, *a.otherPhoto,
                                *a.otherMask, a.log, *a.analysisSet, a.viewKind, a.colourValues,
                                *a.hairSample, *a.resources, *a.frontAnalysisSet);
}

void ZEPPipelineStages::MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                                      ZEPErrorLog* log) {
  matcher.MeasurePhotos(photoSet, log);
}

// The caller supplies the set for the reconstructed points and keeps it, since RunModeller takes
// such a set as well.
void ZEPPipelineStages::Reconstruct(QV3D_HeadRecSoS& reconstruction,
                                    QVSG_FPCOORDS& templatePoints, ZEPPhotoSet& photoSet,
                                    ZEPErrorLog* log, QVSG_FPCOORDS& reconstructedPoints,
                                    bool headVariant) {
  reconstruction.Reconstruct(templatePoints, photoSet, log, reconstructedPoints, headVariant);
}

// The view is chosen by the method called, and viewKind is not compared with it here. The photo is
// a reference, so a caller working from a photo set must first rule out an empty slot, such as a
// missing profile.
void ZEPPipelineStages::DeriveFront(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  deriver.DeriveFront(photo);
}

void ZEPPipelineStages::DeriveRight(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  deriver.DeriveRight(photo);
}

void ZEPPipelineStages::DeriveLeft(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  deriver.DeriveLeft(photo);
}

void ZEPPipelineStages::RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                                    QVSG_FPCOORDS& reconstructedPoints) {
  modeller.Run(sceneGraph, reconstructedPoints);
}

void ZEPPipelineStages::RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                                      QV_Bitmap& skinSource, QV_Bitmap& hairSource,
                                      QV_Bitmap& mouthImage, JobResources& resources,
                                      ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  appearance.Run(sceneGraph, skinSource, hairSource, mouthImage, resources, photoSet, log);
}

// The only stage here that reports a result: the bool of misc.Run goes back unchanged, and acting
// on it is left to the caller. The appearance object is passed in by reference, so it has to be
// still alive at this step.
bool ZEPPipelineStages::RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record,
                                JobResources& resources, ZEPAppearance& appearance,
                                ZEPPhotoSet& photoSet, const JobIdentifier& identifier) {
  return misc.Run(sceneGraph, record, resources, appearance, photoSet, identifier);
}

void ZEPPipelineStages::CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) {
  landmarks.CreateLandmarks(sceneGraph);
}

void ZEPPipelineStages::Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) {
  slicer.Slice(sceneGraph);
}

// The choice is made anew at each call, so a reference fetched earlier still names the former
// object after a switch.
ZEPPipelineStages& PipelineStages() { return Installed != nullptr ? *Installed : TheStages; }

// Passing null brings the built-in object back. The pointer is stored without a lock, so the
// switch must not overlap with calls to PipelineStages() on other threads.
void SetPipelineStages(ZEPPipelineStages* stages) { Installed = stages; }
