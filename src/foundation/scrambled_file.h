// Scrambled data files (the header and window are described in
// scramble_settings.h). The file layer recognises them when it opens a file
// for reading and from then on shows only the plain content: reads, seeks,
// positions and sizes never reveal the header. Obfuscation, not protection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/file_access.h"

// Settles an open handle's kind: kFileKindScrambled (the cache then holds the
// decoded leading content bytes) or kFileKindPlain; kFileKindUnknown when a
// scrambled file cannot be read (its seed is above kMaxScrambledFileSeed, or
// there is no memory for the cache): the open then fails. Afterwards the read position is the start of the
// content.
int32_t CheckScrambledFile(QVFile& file);

// FileRead of a scrambled handle: leading bytes from the cache, the rest from
// the stored file, never past the end of the content.
size_t ReadScrambledFile(void* buffer, size_t size, size_t count, QVFile& file);

// XORs the window of a file's content (the first min(length, 4096) bytes,
// whole 4-byte words only) with the keystream of the file seed. The same call
// scrambles and unscrambles. A seed above kMaxScrambledFileSeed does nothing.
void XorScrambledWindow(uint8_t* content, size_t length, int32_t fileSeed);

// True when the 20 bytes carry the magic, the tag and both check words.
bool IsScrambledHeader(const uint8_t* header);
