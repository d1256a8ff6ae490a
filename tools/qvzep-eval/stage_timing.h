// Processor time of each stage a job calls through the stages' registry, summed
// per stage name over the job: where a job's time goes. Also the stage in
// which a failing job set its internal error code: what ended it.
#pragma once

#include <map>
#include <string>

#include "analysis_capture.h"

namespace qvzep_eval {

class TimedStages : public AnalysisCapture {
 public:
  void DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override;
  void AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                      const ZEPAnalysisArguments& a,
                                      float& profileSearchScore) override;
  void DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                     const ZEPAnalysisArguments& a,
                                     float profileSearchScore) override;
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser, const ZEPAnalysisArguments& a) override;
  void MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet, ZEPErrorLog* log) override;
  void Reconstruct(QV3D_HeadRecSoS& reconstruction, QVSG_FPCOORDS& templatePoints,
                   ZEPPhotoSet& photoSet, ZEPErrorLog* log, QVSG_FPCOORDS& reconstructedPoints,
                   bool headVariant) override;
  void RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                   QVSG_FPCOORDS& reconstructedPoints) override;
  void RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph, QV_Bitmap& skinSource,
                     QV_Bitmap& hairSource, QV_Bitmap& mouthImage, JobResources& resources,
                     ZEPPhotoSet& photoSet, ZEPErrorLog* log) override;
  bool RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record, JobResources& resources,
               ZEPAppearance& appearance, ZEPPhotoSet& photoSet,
               const JobIdentifier& identifier) override;
  void CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) override;
  void Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) override;

  // Forgets the last job's points and times.
  void Clear();

  std::map<std::string, double> seconds;  // by stage
  // The stage during which the job's internal error code went from 0 to
  // endCode; empty when no stage set one (the job ended outside the
  // stages, or well).
  std::string endedBy;
  int endCode = 0;
};

}  // namespace qvzep_eval
