// The skin colour matching is not built yet: it ends the job with code 51.
#include "finishing/skin_colour_matcher.h"
#include "foundation/stage_unavailable.h"

void ZEPSkinColourMatcher::MeasurePhotos(ZEPPhotoSet&, ZEPErrorLog*) { RaiseStageUnavailable(); }
