#include "stage_timing.h"

#include "cpu_clock.h"

namespace qvzep_eval {
namespace {

// Adds the processor time of its scope to a stage's sum, also when the stage
// throws.
class StageClock {
 public:
  StageClock(std::map<std::string, double>& seconds, const char* stage)
      : seconds_(seconds), stage_(stage), start_(ProcessSeconds()) {}
  ~StageClock() { seconds_[stage_] += ProcessSeconds() - start_; }
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

 private:
  std::map<std::string, double>& seconds_;
  const char* stage_;
  double start_;
};

}  // namespace

void TimedStages::DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) {
  StageClock clock(seconds, "front analysis (automatic)");
  AnalysisCapture::DoAnalysisAuto(analyser, a);
}

void TimedStages::DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                     const ZEPAnalysisArguments& a) {
  StageClock clock(seconds, "front analysis");
  AnalysisCapture::DoAnalysisMetaData(analyser, a);
}

void TimedStages::DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                       const ZEPAnalysisArguments& a) {
  StageClock clock(seconds, "side analysis");
  AnalysisCapture::DoAnalysisReadAsNeed(analyser, a);
}

void TimedStages::MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                                ZEPErrorLog* log) {
  StageClock clock(seconds, "skin colour");
  AnalysisCapture::MeasurePhotos(matcher, photoSet, log);
}

void TimedStages::Reconstruct(QV3D_HeadRecSoS& reconstruction, QVSG_FPCOORDS& templatePoints,
                              ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                              QVSG_FPCOORDS& reconstructedPoints, bool headVariant) {
  StageClock clock(seconds, "reconstruction");
  AnalysisCapture::Reconstruct(reconstruction, templatePoints, photoSet, log, reconstructedPoints,
                               headVariant);
}

void TimedStages::RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                              QVSG_FPCOORDS& reconstructedPoints) {
  StageClock clock(seconds, "modeller");
  AnalysisCapture::RunModeller(modeller, sceneGraph, reconstructedPoints);
}

void TimedStages::RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                                QV_Bitmap& skinSource, QV_Bitmap& hairSource,
                                QV_Bitmap& mouthImage, JobResources& resources,
                                ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  StageClock clock(seconds, "appearance");
  AnalysisCapture::RunAppearance(appearance, sceneGraph, skinSource, hairSource, mouthImage,
                                 resources, photoSet, log);
}

bool TimedStages::RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record,
                          JobResources& resources, ZEPAppearance& appearance,
                          ZEPPhotoSet& photoSet, const JobIdentifier& identifier) {
  StageClock clock(seconds, "creation record");
  return AnalysisCapture::RunMisc(misc, sceneGraph, record, resources, appearance, photoSet,
                                  identifier);
}

void TimedStages::CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) {
  StageClock clock(seconds, "landmarks");
  AnalysisCapture::CreateLandmarks(landmarks, sceneGraph);
}

void TimedStages::Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) {
  StageClock clock(seconds, "mask slicer");
  AnalysisCapture::Slice(slicer, sceneGraph);
}

void TimedStages::Clear() {
  AnalysisCapture::Clear();
  seconds.clear();
}

}  // namespace qvzep_eval
