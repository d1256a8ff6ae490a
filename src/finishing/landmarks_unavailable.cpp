// The landmarks are not built yet: they end the job with code 51.
#include "finishing/landmarks.h"
#include "foundation/stage_unavailable.h"

void ZEPLANDMARKS::CreateLandmarks(QVSG_SCENEGRAPH&) { RaiseStageUnavailable(); }
