// The mono mask slicer is not built yet: it ends the job with code 51.
#include "finishing/mono_mask_slicer.h"
#include "foundation/stage_unavailable.h"

void QVMonoMaskSlicer::Slice(QVSG_SCENEGRAPH&) { RaiseStageUnavailable(); }
