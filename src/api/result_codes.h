// The map from the job's internal error code to the result a host sees.
#pragma once

#include <cstdint>

// The API result for an internal error code; 21 for any code it does not
// list (negative codes and codes above 50 included).
int ResultForInternalCode(int32_t internalCode);

// The result for the running job's InternalErrorCode.
int MapErrorCode();
