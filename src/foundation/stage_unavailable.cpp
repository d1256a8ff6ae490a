/*
 * Ends an unbuilt stage's operation by throwing a core exception.
 */
#include "foundation/stage_unavailable.h"

#include "foundation/error_model.h"

void RaiseStageUnavailable() {
  ThrowCoreException(ZEP_ERR_STAGE_UNAVAILABLE, ErrorText::Exception);
}
