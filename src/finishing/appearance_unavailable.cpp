// The appearance stage is not built yet: it ends the job with code 51.
#include "finishing/appearance.h"
#include "foundation/stage_unavailable.h"

void ZEPAppearance::Run(QVSG_SCENEGRAPH&, QV_Bitmap&, QV_Bitmap&, QV_Bitmap&, JobResources&,
                        ZEPPhotoSet&, ZEPErrorLog*) {
  RaiseStageUnavailable();
}
