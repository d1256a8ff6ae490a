// The output step: the finished scene graph as a QVH head file in one
// buffer from the host's allocation hook.
#pragma once

#include <cstdint>

class QVSG_SCENEGRAPH;

// The size of the output buffer, also the smallest one ever handed out.
constexpr uint32_t kHeadBufferSize = 614400;
// The largest buffer the output step asks for.
constexpr uint32_t kMaxHeadBufferSize = uint32_t{1} << 30;

// *outBuf := null and *outLen := 614,400; then the head file is written
// (compressed; nodes no longer referenced are deleted first) into a buffer
// of 614,400 bytes from the malloc hook, *outBuf := the buffer and *outLen
// := the bytes written. A head file that does not fit is never cut short:
// the buffer goes back to the free hook and the file is written whole into
// a buffer large enough for it. A buffer the hook cannot give raises
// ZEP_ERR_NO_MEMORY, a head file that cannot be written whole
// ZEP_ERR_HEAD_WRITE; *outBuf then stays null.
void WriteHeadToHostBuffer(QVSG_SCENEGRAPH& sceneGraph, void** outBuf, int* outLen);
