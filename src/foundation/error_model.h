// The job's error protocol.
//
// A step that fails records a small positive internal error code in
// InternalErrorCode, writes its text into ErrorMessageBuffer and throws the
// CoreException value equal to the code. The exception unwinds to the job
// routine, which is the only place that catches it and which reads the code
// from InternalErrorCode, not from the exception.
#pragma once

#include <cstdint>

// The thrown value: the internal error code itself, nothing else.
enum CoreException : int32_t {
  ZEP_ERR_NONE = 0,
  ZEP_ERR_INVALID_STATE = 2,
  ZEP_ERR_POINT_CODE = 3,
  ZEP_ERR_HEAD_WRITE = 4,    // the output head file cannot be written whole
  ZEP_ERR_NO_MEMORY = 5,     // an object or buffer of the job cannot be allocated
  ZEP_ERR_FRONT_JPEG = 7,    // a JPEG front photo that does not decode
  ZEP_ERR_SIDE_PHOTO = 8,    // a side photo that does not decode
  ZEP_ERR_FRONT_PHOTO = 10,  // a front photo that is missing or does not decode
  ZEP_ERR_KOB_ATTACHMENT = 11,
  ZEP_ERR_TEMPLATE_FILE = 12,
  ZEP_ERR_GRAFT_GROUP = 13,
  ZEP_ERR_FILE_CACHE = 16,
  ZEP_ERR_PACKAGE_OPEN = 17,
  ZEP_ERR_PACKAGE_CLOSED = 19,
  ZEP_ERR_BITMAP_ROW = 20,
  ZEP_ERR_BMP_WRITE = 21,
  ZEP_ERR_BMP_READ = 22,
  ZEP_ERR_BMP_MAGIC = 23,
  ZEP_ERR_BMP_DEPTH = 24,
  ZEP_ERR_TGA_FORMAT = 26,
  ZEP_ERR_TGA_OPEN = 27,
  ZEP_ERR_ARRAY_DIMENSION = 29,
  ZEP_ERR_DEGENERATE = 30,
  ZEP_ERR_FRONT_LAYOUT = 34,
  ZEP_ERR_SIDE_LAYOUT = 35,
  ZEP_ERR_LANDMARKS = 36,
  ZEP_ERR_FRONT_ANALYSIS = 37,
  ZEP_ERR_SIDE_PART = 38,
  ZEP_ERR_SEARCH_LEVEL = 39,
  ZEP_ERR_NO_MODEL_PART = 39,  // older name of the same condition
  ZEP_ERR_FACE_NOT_FOUND = 40,
  ZEP_ERR_PROFILE_NOT_FOUND = 41,
  ZEP_ERR_MODEL_VERSION = 42,
  ZEP_ERR_MODEL_HEADER = 43,
  ZEP_ERR_FP_MISMATCH = 44,
  ZEP_ERR_SIZE_MISMATCH = 46,
  ZEP_ERR_BLEND_INPUT = 48,
  ZEP_ERR_INTERRUPTED = 49,
  ZEP_ERR_PACKAGE_SEEK = 50,
  // A pipeline stage whose implementation has not landed yet.
  ZEP_ERR_STAGE_UNAVAILABLE = 51,
};

constexpr int kErrorMessageBufferSize = 4096;

// Job-wide state. Written only on the job's thread; cleared at job start.
extern int32_t InternalErrorCode;
extern char ErrorMessageBuffer[kErrorMessageBufferSize];

// Which text a raise writes into ErrorMessageBuffer.
enum class ErrorText {
  Exception,  // the 10 bytes "EXCEPTION\0"
  Empty,      // a single zero byte
};

// Raise with an explicit text: store the text, store the code, throw.
[[noreturn]] void ThrowCoreException(int32_t code, ErrorText text);

// Raise with the text that belongs to the code: empty for 2, 17, 19, 20, 21,
// 26, 27 and 49, "EXCEPTION" for every other code.
[[noreturn]] void RaiseError(int32_t code);

// The text a plain RaiseError(code) writes.
ErrorText DefaultErrorText(int32_t code);

// Clears both job-wide variables, as the job routine does when a job starts.
void ClearErrorState();
