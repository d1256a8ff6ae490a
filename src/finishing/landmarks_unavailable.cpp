// The landmarks are not built yet: they end the job with code 51.
#include "api/stage_unavailable.h"
#include "finishing/landmarks.h"

void ZEPLANDMARKS::CreateLandmarks(QVSG_SCENEGRAPH&) { RaiseStageUnavailable(); }
