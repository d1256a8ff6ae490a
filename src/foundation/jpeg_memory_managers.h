// The libjpeg managers behind the in-memory JPEG functions: a source over a
// byte block, a destination into a caller's buffer, and the error manager
// that jumps back to the calling function.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

// libjpeg's standard error manager followed by the jump target of the call.
// The library object's client data points at the call's message buffer.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jumpTarget;
};

constexpr int kJpegMessageBufferSize = 200;

// Installs libjpeg's standard error manager with our error exit and message
// output on the library object, and returns its public part.
jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager* manager);
// Formats the current message into the object's message buffer.
void JpegOutputMessage(j_common_ptr cinfo);
// Formats the message, then jumps back to the call's jump target.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);

// Source: the whole block is there from the start. Asking for more data, or
// skipping past the end, is libjpeg's "Empty input file" error, so a cut-off
// stream fails instead of being padded.
struct JpegMemorySourceManager {
  jpeg_source_mgr pub;
};
void SetJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size);

// Destination: the library writes into a 4,096-byte staging buffer that is
// copied into the caller's buffer whenever it fills and at the end. When the
// stream outgrows the caller's buffer the library's "Buffer passed to JPEG
// library is too small" error ends the call.
constexpr int kJpegStagingSize = 4096;
struct JpegMemoryDestManager {
  jpeg_destination_mgr pub;
  uint8_t* next;      // next free byte of the caller's buffer
  uint8_t* staging;
  int size;           // of the caller's buffer
  int copied;         // bytes already copied into it
};
void SetJpegMemoryDestination(j_compress_ptr cinfo, uint8_t* buffer, int size);
