// The mono mask slicer is not built yet: it ends the job with code 51.
#include "api/stage_unavailable.h"
#include "finishing/mono_mask_slicer.h"

void QVMonoMaskSlicer::Slice(QVSG_SCENEGRAPH&) { RaiseStageUnavailable(); }
