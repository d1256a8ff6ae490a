// Access to the bytes of a file as stored (a scrambled file's header and
// XORed window included), for whichever source the handle reads: its disk
// stream, or its package entry, never past the entry's end. Used by the
// scrambled-file reader underneath the content view of file_access.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/file_access.h"

// Bytes delivered from the current stored position.
size_t StoredRead(QVFile& file, void* buffer, size_t bytes);
// Moves to a stored offset counted from the first stored byte; 0 on success.
int StoredSeek(QVFile& file, long offset);
long StoredTell(const QVFile& file);
uint32_t StoredSize(const QVFile& file);
