// The job's own analysed points: the stages run as in any job, and the
// front and side analyses' point sets are copied as they leave the
// analysis, in pixels of the photo the evaluation made (the automatic side
// analysis works on a padded copy; its points are moved back). Also the
// front photo's texture lookup as the appearance stage leaves it
// (texture_view.h). Installed for the whole evaluation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "api/pipeline_stages.h"
#include "eval_person.h"
#include "side_photo_frame.h"
#include "texture_view.h"

namespace qvzep_eval {

class AnalysisCapture : public ZEPPipelineStages {
 public:
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser, const ZEPAnalysisArguments& a,
                                     float profileSearchScore) override;

  void RunAppearance(ZEPAppearance& appearance, QVSG_SCENEGRAPH& sceneGraph, QV_Bitmap& skinSource,
                     QV_Bitmap& hairSource, QV_Bitmap& mouthImage, JobResources& resources,
                     ZEPPhotoSet& photoSet, ZEPErrorLog* log) override;

  // Forgets the last job's points and texture lookup.
  void Clear();

  PixelPoints front;
  PixelPoints side;  // in the side photo's pixels as the analysis saw them
  int sideWidth = 0;   // of the bitmap the side analysis worked on
  int sideHeight = 0;
  std::unique_ptr<FrontTextureView> frontTexture;  // null until an appearance stage ran

 private:
  void CopySide(const ZEPAnalysisArguments& a);
};

// The mean distance of the analysed front points of the 190-point shape
// that carry one named point from their true places, in units of the
// outer-eye-corner distance D; negative when nothing was captured.
double FrontPointError(const PixelPoints& analysed, const EvalPerson& person);
// The mean distance of the analysed profile points DN1-DN47 from their true
// places in units of D_s = |"S8" - "FB"|, after moving them from the pixels
// of the analysed side bitmap (seenWidth x seenHeight) into the photo's;
// negative when nothing was captured or the bitmap's size is unknown.
double SideProfileError(const PixelPoints& analysed, int seenWidth, int seenHeight,
                        const EvalPerson& person);

}  // namespace qvzep_eval
