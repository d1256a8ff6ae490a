// Step B of automatic location (finding the seven guide points of a
// profile) is not built yet: it ends the job with code 51.
#include "foundation/stage_unavailable.h"
#include "location/image_analysis_side.h"

int ZEPImageAnalysisSide::AutomaticMarkedPoints_Template(QVSG_FPCOORDS&, QV_Bitmap&,
                                                         QV_AlphaBitmap&, QV_Bitmap&,
                                                         QV_AlphaBitmap&, ZEPErrorLog*,
                                                         QVSG_FPCOORDS&, uint8_t, float*,
                                                         QV_Bitmap&, JobResources&,
                                                         QVSG_FPCOORDS&, float&) {
  RaiseStageUnavailable();
}
