// The profile analyses are not built yet: each ends the job with code 51.
#include "foundation/stage_unavailable.h"
#include "location/image_analysis_side.h"

int ZEPImageAnalysisSide::DoAnalysisReadAsNeed(QVSG_FPCOORDS&, QV_Bitmap&, QV_AlphaBitmap&,
                                               QV_Bitmap&, QV_AlphaBitmap&, ZEPErrorLog*,
                                               QVSG_FPCOORDS&, uint8_t, float*, QV_Bitmap&,
                                               JobResources&, QVSG_FPCOORDS&) {
  RaiseStageUnavailable();
}

int ZEPImageAnalysisSide::AutomaticMarkedPoints_Template(QVSG_FPCOORDS&, QV_Bitmap&,
                                                         QV_AlphaBitmap&, QV_Bitmap&,
                                                         QV_AlphaBitmap&, ZEPErrorLog*,
                                                         QVSG_FPCOORDS&, uint8_t, float*,
                                                         QV_Bitmap&, JobResources&,
                                                         QVSG_FPCOORDS&, float&) {
  RaiseStageUnavailable();
}

int ZEPImageAnalysisSide::DoAnalysisReadAsNeed_PostAuto(QVSG_FPCOORDS&, QV_Bitmap&,
                                                        QV_AlphaBitmap&, QV_Bitmap&,
                                                        QV_AlphaBitmap&, ZEPErrorLog*,
                                                        QVSG_FPCOORDS&, uint8_t, float*,
                                                        QV_Bitmap&, JobResources&,
                                                        QVSG_FPCOORDS&, float) {
  RaiseStageUnavailable();
}
