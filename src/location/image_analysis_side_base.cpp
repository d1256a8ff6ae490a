/*
 * Gives the two inherited entry points bodies without effect: the passed value is ignored and no
 * argument is read or changed.
 */
#include "location/image_analysis_side.h"

void ZEPImageAnalysisSide::Initialise(int32_t) {}

int ZEPImageAnalysisSide::DoAnalysis(QVSG_FPCOORDS&, QV_Bitmap&, QV_AlphaBitmap&, QV_Bitmap*,
                                     QV_AlphaBitmap*, ZEPErrorLog*, QVSG_FPCOORDS&, uint8_t,
                                     float*, QV_Bitmap&) {
  return 0;
}
