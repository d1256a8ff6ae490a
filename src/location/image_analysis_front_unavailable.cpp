// The automatic front analysis is not built yet: it ends the job with code 51.
#include "foundation/stage_unavailable.h"
#include "location/image_analysis_front.h"

void ZEPImageAnalysisFront::DoAnalysisAuto(QVSG_FPCOORDS&, QV_Bitmap&, QV_AlphaBitmap&,
                                           QV_Bitmap*, QV_AlphaBitmap*, ZEPErrorLog*,
                                           QVSG_FPCOORDS&, uint8_t, float*, QV_Bitmap&,
                                           JobResources&) {
  RaiseStageUnavailable();
}
