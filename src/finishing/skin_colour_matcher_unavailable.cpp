// The skin colour matching is not built yet: it ends the job with code 51.
#include "api/stage_unavailable.h"
#include "finishing/skin_colour_matcher.h"

void ZEPSkinColourMatcher::MeasurePhotos(ZEPPhotoSet&, ZEPErrorLog*) { RaiseStageUnavailable(); }
