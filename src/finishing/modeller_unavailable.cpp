// The modeller is not built yet: it ends the job with code 51.
#include "finishing/modeller.h"
#include "foundation/stage_unavailable.h"

void ZEPModeller::Run(QVSG_SCENEGRAPH&, QVSG_FPCOORDS&) { RaiseStageUnavailable(); }
