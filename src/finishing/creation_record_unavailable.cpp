// The creation record is not built yet: it ends the job with code 51.
#include "finishing/creation_record.h"
#include "foundation/stage_unavailable.h"

bool ZEPMisc::Run(QVSG_SCENEGRAPH&, KOB&, JobResources&, ZEPAppearance&, ZEPPhotoSet&,
                  const JobIdentifier&) {
  RaiseStageUnavailable();
}
