/*
 * Puts a clock around each pipeline stage and leaves the work to AnalysisCapture. Every override
 * opens a StageClock and forwards its arguments; the clock's destructor then books the time and,
 * where an error code appeared, the stage's name. Results add up across calls, so Clear has to run
 * between jobs.
 */
#include "stage_timing.h"

#include "cpu_clock.h"
#include "foundation/error_model.h"

namespace qvzep_eval {
namespace {

// Adds the processor time of its scope to a stage's sum, also when the stage
// throws, and names the stage as the job's end when the internal error code
// was set inside it.
class StageClock {
 public:
  // Only the pointer to the name is kept, which suits the string literals passed below. The time
  // and the error code are sampled here, before the stage does anything.
  StageClock(TimedStages& stages, const char* stage)
      : stages_(stages), stage_(stage), start_(ProcessSeconds()), codeBefore_(InternalErrorCode) {}
  // Runs during stack unwinding as well, which is how a stage that throws still gets its time and
  // its error booked.
  ~StageClock() {
    // Adds rather than assigns, so a stage called twice in a job shows the sum; a new name starts
    // at 0.
    stages_.seconds[stage_] += ProcessSeconds() - start_;
    // Names a stage only if the code was 0 on entry and none is named yet. If the code goes from 0
    // to 7 in the front analysis, a later stage starts with 7 and is not blamed. Were stages to
    // nest, the inner clock would close first and be the one named.
    if (codeBefore_ == 0 && InternalErrorCode != 0 && stages_.endedBy.empty()) {
      stages_.endedBy = stage_;
      stages_.endCode = InternalErrorCode;
    }
  }
  // A copy would book the same scope a second time.
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

 private:
  TimedStages& stages_;
  const char* stage_;
  double start_;
  int32_t codeBefore_;
};

}  // namespace

void TimedStages::DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) {
  // The clock needs a name: an unnamed temporary would be destroyed before the next line and time
  // nothing. The text is the key in seconds, and RunPerson passes it on to the run's stage times,
  // so each stage needs its own.
  StageClock clock(*this, "front location (automatic)");
  AnalysisCapture::DoAnalysisAuto(analyser, a);
}

void TimedStages::DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                                     const ZEPAnalysisArguments& a) {
  StageClock clock(*this, "front analysis");
  AnalysisCapture::DoAnalysisMetaData(analyser, a);
}

// The score goes through by reference, so what the base writes reaches the caller; the step after
// location takes it by value.
void TimedStages::AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                                 const ZEPAnalysisArguments& a,
                                                 float& profileSearchScore) {
  StageClock clock(*this, "side location (step B)");
  AnalysisCapture::AutomaticMarkedPoints_Template(analyser, a, profileSearchScore);
}

void TimedStages::DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                                const ZEPAnalysisArguments& a,
                                                float profileSearchScore) {
  StageClock clock(*this, "side analysis after location (step D)");
  AnalysisCapture::DoAnalysisReadAsNeed_PostAuto(analyser, a, profileSearchScore);
}

void TimedStages::DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                                       const ZEPAnalysisArguments& a) {
  StageClock clock(*this, "side analysis");
  AnalysisCapture::DoAnalysisReadAsNeed(analyser, a);
}

void TimedStages::MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                                ZEPErrorLog* log) {
  StageClock clock(*this, "skin colour");
  AnalysisCapture::MeasurePhotos(matcher, photoSet, log);
}

void TimedStages::Reconstruct(QV3D_HeadRecSoS& reconstruction, QVSG_FPCOORDS& templatePoints,
                              ZEPPhotoSet& photoSet, ZEPErrorLog* log,
                              QVSG_FPCOORDS& reconstructedPoints, bool headVariant) {
  StageClock clock(*this, "reconstruction");
  AnalysisCapture::Reconstruct(reconstruction, templatePoints, photoSet, log, reconstructedPoints,
                               headVariant);
}

void TimedStages::RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                              QVSG_FPCOORDS& reconstructedPoints) {
  StageClock clock(*this, "modeller");
  AnalysisCapture::RunModeller(modeller, sceneGraph, reconstructedPoints);
}

void TimedStages::RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                                QV_Bitmap& skinSource, QV_Bitmap& hairSource,
                                QV_Bitmap& mouthImage, JobResources& resources,
                                ZEPPhotoSet& photoSet, ZEPErrorLog* log) {
  StageClock clock(*this, "appearance");
  AnalysisCapture::RunAppearance(appearance, sceneGraph, skinSource, hairSource, mouthImage,
                                 resources, photoSet, log);
}

bool TimedStages::RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record,
                          JobResources& resources, ZEPAppearance& appearance,
                          ZEPPhotoSet& photoSet, const JobIdentifier& identifier) {
  StageClock clock(*this, "creation record");
  // The base's answer is returned unchanged, and the clock closes only after the call has
  // finished.
  return AnalysisCapture::RunMisc(misc, sceneGraph, record, resources, appearance, photoSet,
                                  identifier);
}

void TimedStages::CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) {
  StageClock clock(*this, "landmarks");
  AnalysisCapture::CreateLandmarks(landmarks, sceneGraph);
}

void TimedStages::Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) {
  StageClock clock(*this, "mask slicer");
  AnalysisCapture::Slice(slicer, sceneGraph);
}

void TimedStages::Clear() {
  // The qualified name reaches the base's version; a plain Clear() would call itself forever.
  AnalysisCapture::Clear();
  seconds.clear();
  // StageClock records an ending only while this is empty, so a name left over would hide the next
  // job's failure.
  endedBy.clear();
  endCode = 0;
}

}  // namespace qvzep_eval
