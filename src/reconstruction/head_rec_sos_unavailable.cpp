// The reconstruction is not built yet: it ends the job with code 51.
#include "foundation/stage_unavailable.h"
#include "reconstruction/head_rec_sos.h"

void QV3D_HeadRecSoS::Reconstruct(QVSG_FPCOORDS&, ZEPPhotoSet&, ZEPErrorLog*, QVSG_FPCOORDS&,
                                  bool) {
  RaiseStageUnavailable();
}
