// The derivations are not built yet: each ends the job with code 51.
#include "foundation/stage_unavailable.h"
#include "reconstruction/fp_deriver.h"

void ZEPFPDeriver::DeriveFront(ZEPPhotoInfo&) { RaiseStageUnavailable(); }

void ZEPFPDeriver::DeriveRight(ZEPPhotoInfo&) { RaiseStageUnavailable(); }

void ZEPFPDeriver::DeriveLeft(ZEPPhotoInfo&) { RaiseStageUnavailable(); }
