/*
 * Puts a failure on record before it leaves the function: text first, then code, then the throw,
 * so a catcher finds both globals already set.
 */
#include "foundation/error_model.h"

#include <cstring>

int32_t InternalErrorCode = 0;
char ErrorMessageBuffer[kErrorMessageBufferSize] = {};

namespace {
constexpr char kExceptionText[] = "EXCEPTION";  // 9 characters and the zero
}  // namespace

ErrorText DefaultErrorText(int32_t code) {
  switch (code) {
    case ZEP_ERR_INVALID_STATE:
    case ZEP_ERR_PACKAGE_OPEN:
    case ZEP_ERR_PACKAGE_CLOSED:
    case ZEP_ERR_BITMAP_ROW:
    case ZEP_ERR_BMP_WRITE:
    case ZEP_ERR_TGA_FORMAT:
    case ZEP_ERR_TGA_OPEN:
    case ZEP_ERR_INTERRUPTED:
      return ErrorText::Empty;
    // A code not listed above, including one outside the enum, gets the "EXCEPTION" text.
    default:
      return ErrorText::Exception;
  }
}

void ThrowCoreException(int32_t code, ErrorText text) {
  if (text == ErrorText::Exception) {
    std::memcpy(ErrorMessageBuffer, kExceptionText, sizeof kExceptionText);
  } else {
    // One zero byte is enough to end the text; older characters may remain behind it until
    // ClearErrorState wipes the whole buffer.
    ErrorMessageBuffer[0] = '\0';
  }
  InternalErrorCode = code;
  throw static_cast<CoreException>(code);
}

void RaiseError(int32_t code) { ThrowCoreException(code, DefaultErrorText(code)); }

void ClearErrorState() {
  std::memset(ErrorMessageBuffer, 0, sizeof ErrorMessageBuffer);
  InternalErrorCode = 0;
}
