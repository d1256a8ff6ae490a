/*
 * Reduces the job's internal error codes to the smaller set of results a host sees, single codes
 * through a switch and runs of codes through range tests. MapErrorCode reads the global
 * InternalErrorCode at the moment of the call.
 */
#include "api/result_codes.h"

#include "foundation/error_model.h"
#include "qvzep.h"

int ResultForInternalCode(int32_t code) {
  switch (code) {
    case 0:
      return ZEP_RESULT_OK;
    case 3:
    case 34:
      return ZEP_RESULT_FRONT_POINTS;
    case 35:
      return ZEP_RESULT_SIDE_POINTS;
    case 10:
    case 37:
    case 40:
      return ZEP_RESULT_FRONT_PHOTO;
    case 8:
    case 9:
    case 38:
    case 41:
      return ZEP_RESULT_SIDE_PHOTO;
    case 7:
    case 11:
      return ZEP_RESULT_JPEG;
    case 47:
      return ZEP_RESULT_RESERVED_18;
    case 49:
      return ZEP_RESULT_INTERRUPTED;
    case 48:
      return ZEP_RESULT_BLEND;
    case 4:
    case 5:
    case 12:
    case 13:
    case 14:
    case 36:
    case 39:
    case 44:
    case 45:
    case 46:
    case 50:
      return ZEP_RESULT_FAILED;
    default:
      break;
  }
  // Only codes the switch does not list get here: 20 gives ZEP_RESULT_DATA_FILES, 30 gives
  // ZEP_RESULT_FAILED, and 6 or 51 ends in ZEP_RESULT_UNEXPECTED.
  if (code >= 15 && code <= 28) return ZEP_RESULT_DATA_FILES;
  if (code == 42 || code == 43) return ZEP_RESULT_DATA_FILES;
  if (code >= 29 && code <= 33) return ZEP_RESULT_FAILED;
  return ZEP_RESULT_UNEXPECTED;
}

int MapErrorCode() { return ResultForInternalCode(InternalErrorCode); }
