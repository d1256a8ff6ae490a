// Stand-ins for the location, reconstruction and finishing stages that
// record each call ("DoAnalysisMetaData 0": the operation and the view kind
// of the photo it works on) and otherwise do nothing, or, when asked, pass
// the call on to the stage itself. Installed with SetPipelineStages for the
// life of the object.
#pragma once

#include <string>
#include <vector>

#include "api/pipeline_stages.h"

namespace qvzep_test {

class RecordingStages : public ZEPPipelineStages {
 public:
  explicit RecordingStages(bool passOn = false);
  ~RecordingStages() override;

  std::vector<std::string> calls;
  int templatePointCount = -1;  // set points of the template handed to Reconstruct

  void DoAnalysisAuto(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser,
                          const ZEPAnalysisArguments& a) override;
  void AutomaticMarkedPoints_Template(ZEPImageAnalysisSide& analyser,
                                      const ZEPAnalysisArguments& a, float& score) override;
  void DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser,
                                     const ZEPAnalysisArguments& a, float score) override;
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser,
                            const ZEPAnalysisArguments& a) override;
  void MeasurePhotos(ZEPSkinColourMatcher& matcher, ZEPPhotoSet& photoSet,
                     ZEPErrorLog* log) override;
  void Reconstruct(QV3D_HeadRecSoS& reconstruction, QVSG_FPCOORDS& templatePoints,
                   ZEPPhotoSet& photoSet, ZEPErrorLog* log, QVSG_FPCOORDS& reconstructedPoints,
                   bool headVariant) override;
  void DeriveFront(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) override;
  void DeriveRight(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) override;
  void DeriveLeft(ZEPFPDeriver& deriver, ZEPPhotoInfo& photo) override;
  void RunModeller(ZEPModeller& modeller, QVSG_SCENEGRAPH& sceneGraph,
                   QVSG_FPCOORDS& reconstructedPoints) override;
  void RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph,
                     QV_Bitmap& skinSource, QV_Bitmap& hairSource, QV_Bitmap& mouthImage,
                     JobResources& resources, ZEPPhotoSet& photoSet, ZEPErrorLog* log) override;
  bool RunMisc(ZEPMisc& misc, QVSG_SCENEGRAPH& sceneGraph, KOB& record, JobResources& resources,
               ZEPAppearance& appearance, ZEPPhotoSet& photoSet,
               const JobIdentifier& identifier) override;
  void CreateLandmarks(ZEPLANDMARKS& landmarks, QVSG_SCENEGRAPH& sceneGraph) override;
  void Slice(QVMonoMaskSlicer& slicer, QVSG_SCENEGRAPH& sceneGraph) override;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
  // The call of an analysis, with the view kind it analyses; the front
  // analyses must get the front's own sets, the profile analyses the
  // profile's photo and the front's analysis set.
  void RecordAnalysis(const char* name, const ZEPAnalysisArguments& a, bool profile);
  bool passOn_;
};

}  // namespace qvzep_test
