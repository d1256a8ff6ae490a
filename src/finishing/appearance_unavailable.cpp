// The appearance stage is not built yet: it ends the job with code 51.
#include "api/stage_unavailable.h"
#include "finishing/appearance.h"

void ZEPAppearance::Run(QVSG_SCENEGRAPH&, QV_Bitmap&, QV_Bitmap&, QV_Bitmap&, JobResources&,
                        ZEPPhotoSet&, ZEPErrorLog*) {
  RaiseStageUnavailable();
}
