#include "foundation/zep_exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/small_block_pool.h"

namespace {
constexpr size_t kFormatBufferSize = 512;
}  // namespace

ZEPException::ZEPException(int32_t code, const char* format, ...) {
  char text[kFormatBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (code != kZepExceptionNoMemory) SetMessage(text);
  code_ = code;
}

ZEPException::ZEPException(const ZEPException& other) : code_(other.code_) {
  SetMessage(other.message_);
}

ZEPException& ZEPException::operator=(const ZEPException& other) {
  if (this != &other) {
    SetMessage(other.message_);
    code_ = other.code_;
  }
  return *this;
}

ZEPException::~ZEPException() { PoolDeleteArray(message_); }

void ZEPException::SetMessage(const char* text) {
  // The new copy is made before the old one goes, so that a text pointing
  // into the current message is still readable while it is copied.
  char* copy = nullptr;
  if (text != nullptr && text[0] != '\0') {
    const size_t length = std::strlen(text);
    copy = PoolNewArray<char>(length + 1);
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
  }
  PoolDeleteArray(message_);
  message_ = copy;
}
