/*
 * Holds the engine handling common to the front searches, with TickOrStop as the point where a
 * pending error code becomes an exception.
 */
#include "location/front_engine_settings.h"

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "shapemodel/shape_model_search.h"

void TickOrStop() {
  TickProgress(1);
  if (InternalErrorCode != 0) throw static_cast<CoreException>(InternalErrorCode);
}

void LoadFrontModelPart(ZEPShapeModelSearch& e, const char* path, int32_t part, int32_t points,
                        bool guided) {
  TickOrStop();
  e.LoadModelPart(path, part, guided);
  // Callers index these vectors with fixed numbers, so a wrong count must stop here.
  if (e.meanX.count != points || e.meanY.count != points) RaiseError(ZEP_ERR_MODEL_HEADER);
  TickOrStop();
}

void ApplySettings(ZEPShapeModelSearch& e, const FrontSearchSettings& s) {
  e.mahalanobisLimit = s.mahalanobisLimit;
  e.convergenceFraction = s.convergenceFraction;
  e.iterationsPerLevel = s.iterationsPerLevel;
  e.startLevel = s.startLevel;
  // A caller that wants another mode sets it after this call, as SearchGuidePoints does with 5.
  e.profileMode = 2;
  e.bandHalfWidth = s.bandHalfWidth;
  e.tangentialRange = s.tangentialRange;
  e.searchHalfWidth = s.searchHalfWidth;
  e.varianceFraction = s.varianceFraction;
}
