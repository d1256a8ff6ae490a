// The job's own analysed points: the stages run as in any job, and the
// front and side analyses' point sets (photo pixels) are copied as they
// leave the analysis. Installed for the whole evaluation.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "api/pipeline_stages.h"
#include "eval_person.h"

namespace qvzep_eval {

using PixelPoints = std::map<std::string, std::pair<double, double>>;  // by name, no blanks

class AnalysisCapture : public ZEPPipelineStages {
 public:
  void DoAnalysisMetaData(ZEPImageAnalysisFront& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide& analyser, const ZEPAnalysisArguments& a) override;
  void DoAnalysisReadAsNeed_PostAuto(ZEPImageAnalysisSide& analyser, const ZEPAnalysisArguments& a,
                                     float profileSearchScore) override;

  // Forgets the last job's points.
  void Clear();

  PixelPoints front;
  PixelPoints side;
};

// The mean distance of the analysed front points of the 190-point shape
// that carry one named point from their true places, in units of the
// outer-eye-corner distance D; negative when nothing was captured.
double FrontPointError(const PixelPoints& analysed, const EvalPerson& person);
// The mean distance of the analysed profile points DN1-DN47 from their true
// places in units of D_s = |"S8" - "FB"|; negative when nothing was captured.
double SideProfileError(const PixelPoints& analysed, const EvalPerson& person);

}  // namespace qvzep_eval
