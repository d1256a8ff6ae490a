// The one exception with a text: thrown by value when a 6-D float table
// cannot get its storage. It does not follow the raise protocol of
// error_model.h: InternalErrorCode and ErrorMessageBuffer stay as they are.
#pragma once

#include <cstdint>

class ZEPException {
 public:
  // Formats like printf into a buffer of 512 bytes (at most 511 characters
  // are kept). Code 10 keeps no text at all; any other code keeps a copy of
  // the formatted text, or none when it is empty.
  ZEPException(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  ZEPException(const ZEPException& other);
  ZEPException& operator=(const ZEPException& other);
  virtual ~ZEPException();

  // Replaces the kept text with a copy of text; null or empty keeps none.
  // The copy comes from the small-block pool; when it cannot be had the
  // exception keeps no text.
  void SetMessage(const char* text);

  const char* Message() const { return message_; }
  int32_t Code() const { return code_; }

 private:
  char* message_ = nullptr;
  int32_t code_ = 0;
};

// The code thrown when a float table cannot be allocated.
constexpr int32_t kZepExceptionNoMemory = 10;
