/*
 * Appends one text entry to calls for each stage invocation, then, if passOn_ is set, hands the
 * same arguments to the base class's version of that stage. The entry is written first, so calls
 * keeps the order in which stages began, and a stage that throws has still been recorded. With
 * passOn_ unset, output arguments stay as the caller left them, so later stages get no results
 * from earlier ones.
 */
#include "recording_stages.h"

#include "job/photo_info.h"
#include "reconstruction/fp_deriver.h"
#include "scenegraph/fp_coords.h"

namespace qvzep_test {

// Registers the address of this object, so it has to outlive each job that is meant to be
// recorded.
RecordingStages::RecordingStages(bool passOn) : passOn_(passOn) { SetPipelineStages(this); }

// Passes null rather than whatever was installed before the constructor ran, so nested recorders
// do not restore the outer one.
RecordingStages::~RecordingStages() { SetPipelineStages(nullptr); }

// Builds the entry from the name and the view kind, for example "DoAnalysisAuto 0", or
// "DoAnalysisAuto 0 (arguments missing)" when a needed pointer is null. The suffix makes the gap
// show up when calls is compared; it stops nothing, and with passOn_ set the stage still receives
// the incomplete arguments.
void RecordingStages::RecordAnalysis(const char* name, const ZEPAnalysisArguments& a,
                                     bool profile) {
  std::string call = std::string(name) + " " + std::to_string(a.viewKind);
  // For a front analysis profile is false, which makes the last group true at once, so a null
  // otherPhoto, otherMask or frontAnalysisSet goes unmarked there.
  const bool complete = a.fundSet != nullptr && a.frontPhoto != nullptr &&
                        a.frontMask != nullptr && a.analysisSet != nullptr &&
                        a.colourValues != nullptr && a.hairSample != nullptr &&
                        a.resources != nullptr &&
                        (!profile || (a.otherPhoto != nullptr && a.otherMask != nullptr &&
                                      a.frontAnalysisSet != nullptr));
  if (!complete) call += " (arguments missing)";
  Record(call);
}

void RecordingStages::DoAnalysisAuto(ZEPImageAnalysisFront& analyser,
                                     const ZEPAnalysisArguments& a) {
  RecordAnalysis("DoAnalysisAuto", a, false);
  if (passOn_) ZEPPipelineStages::DoAnalysisAuto(analyser, a);
}

void RecordingStages::DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                         const ZEPAnalysisArguments& a) {
  RecordAnalysis("DoAnalysisMetaData", a, false);
  if (passOn_) ZEPPipelineStages::DoAnalysisMetaData(analyser, a);
}

void RecordingStages::AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                                     const ZEPAnalysisArguments& a,
                                                     float& score) {
  // The score is not part of the entry, and unless the call is passed on it keeps the caller's
  // value.
  RecordAnalysis("AutomaticMarkedPoints_Template", a, true);
  if (passOn_) ZEPPipelineStages::AutomaticMarkedPoints_Template(analyser, a, score);
}

void RecordingStages::DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                                    const ZEPAnalysisArguments& a, float score) {
  RecordAnalysis("DoAnalysisReadAsNeed_PostAuto", a, true);
  if (passOn_) ZEPPipelineStages::DoAnalysisReadAsNeed_PostAuto(analyser, a, score);
}

void RecordingStages::DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                           const ZEPAnalysisArguments& a) {
  RecordAnalysis("DoAnalysisReadAsNeed", a, true);
  if (passOn_) ZEPPipelineStages::DoAnalysisReadAsNeed(analyser, a);
}

void RecordingStages::MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                                    ZEPErrorLog* log) {
  Record("MeasurePhotos");
  if (passOn_) ZEPPipelineStages::MeasurePhotos(matcher, photoSet, log);
}

void RecordingStages::Reconstruct(QV3D_HeadRecSoS& reconstruction,
                                  QVSG_FPCOORDS& templatePoints, ZEPPhotoSet& photoSet,
                                  ZEPErrorLog* log, QVSG_FPCOORDS& reconstructedPoints,
                                  bool headVariant) {
  Record("Reconstruct");
  // Counted before the call is passed on, because the stage takes the template by non-const
  // reference and may change it. A second call overwrites the number.
  templatePointCount = templatePoints.countSetPoints();
  if (passOn_) {
    ZEPPipelineStages::Reconstruct(reconstruction, templatePoints, photoSet, log,
                                   reconstructedPoints, headVariant);
  }
}

void RecordingStages::DeriveFront(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  // The deriver's axis choice becomes part of the entry: view kind 0 gives "DeriveFront 0 photo
  // axis" when UsesPhotoAxis() is true and "DeriveFront 0" otherwise.
  Record(std::string("DeriveFront ") + std::to_string(photo.viewKind) +
         (deriver.UsesPhotoAxis() ? " photo axis" : ""));
  if (passOn_) ZEPPipelineStages::DeriveFront(deriver, photo);
}

void RecordingStages::DeriveRight(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  Record("DeriveRight " + std::to_string(photo.viewKind));
  if (passOn_) ZEPPipelineStages::DeriveRight(deriver, photo);
}

void RecordingStages::DeriveLeft(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) {
  Record("DeriveLeft " + std::to_string(photo.viewKind));
  if (passOn_) ZEPPipelineStages::DeriveLeft(deriver, photo);
}

void RecordingStages::RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                                  QVSG_FPCOORDS& reconstructedPoints) {
  Record("RunModeller");
  if (passOn_) ZEPPipelineStages::RunModeller(modeller, sceneGraph, reconstructedPoints);
}

void RecordingStages::RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                                    QV_Bitmap& skinSource, QV_Bitmap& hairSource,
                                    QV_Bitmap& mouthImage, JobResources& resources,
                                    ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  Record("RunAppearance");
  if (passOn_) {
    ZEPPipelineStages::RunAppearance(appearance, sceneGraph, skinSource, hairSource, mouthImage,
                                     resources, photoSet, log);
  }
}

bool RecordingStages::RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record,
                              JobResources& resources, ZEPAppearance& appearance,
                              ZEPPhotoSet& photoSet, const JobIdentifier& identifier) {
  Record("RunMisc");
  if (passOn_) {
    return ZEPPipelineStages::RunMisc(misc, sceneGraph, record, resources, appearance, photoSet,
                                      identifier);
  }
  // A call that is only recorded returns true, although record and the scene graph have not been
  // touched.
  return true;
}

void RecordingStages::CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) {
  Record("CreateLandmarks");
  if (passOn_) ZEPPipelineStages::CreateLandmarks(landmarks, sceneGraph);
}

void RecordingStages::Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) {
  Record("Slice");
  if (passOn_) ZEPPipelineStages::Slice(slicer, sceneGraph);
}

}  // namespace qvzep_test
