// The modeller is not built yet: it ends the job with code 51.
#include "api/stage_unavailable.h"
#include "finishing/modeller.h"

void ZEPModeller::Run(QVSG_SCENEGRAPH&, QVSG_FPCOORDS&) { RaiseStageUnavailable(); }
