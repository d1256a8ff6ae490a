/*
 * Owns a byte buffer and moves it to and from a tagged record. setWave frees and allocates the
 * buffer for the destructor, for callers and for read, and leaves size at 0 when it ends without a
 * buffer. read asks it for a buffer with no source bytes, then streams the data straight into it.
 */
#include "scenegraph/sound.h"

#include <cstring>

QVSG_SOUND::QVSG_SOUND() { type = kTag; }

QVSG_SOUND::~QVSG_SOUND() { setWave(nullptr, 0); }

// bytes must not point into the current wave, which is freed before the copy. Null bytes with n
// above 0 give a buffer that the caller has to fill.
void QVSG_SOUND::setWave(const uint8_t* bytes, int32_t n) {
  PoolDeleteArray(wave);
  wave = nullptr;
  size = 0;
  if (n <= 0) return;
  wave = PoolNewArray<uint8_t>(static_cast<size_t>(n));
  if (wave == nullptr) return;
  if (bytes != nullptr) std::memcpy(wave, bytes, static_cast<size_t>(n));
  size = n;
}

int QVSG_SOUND::write(QVSG_STREAM& stream) {
  const int32_t stored = wave != nullptr && size > 0 ? size : 0;
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("SIZE"));
  stream.newLine(0);
  stream.writeInt(stored);
  stream.newLine(0);
  stream.writeUInt(MakeTag("WAVE"));
  stream.newLine(0);
  if (stored > 0) stream.writeBytes(wave, static_cast<uint32_t>(stored));
  stream.newLine(0);
  stream.writeUInt(MakeTag("END "));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_SOUND::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("SIZE")) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  stream.readUInt(&tag);
  if (tag != MakeTag("WAVE")) return kReadUnexpectedTag;
  // Tested before allocating: a damaged size of 1,000,000 with at most 200 bytes left fails here
  // instead of requesting the memory.
  if (!stream.checkCount(n, 1)) return kReadUnexpectedTag;
  setWave(nullptr, n);
  if (n > 0 && wave == nullptr) return kReadNoMemory;
  if (n > 0) stream.readBytes(wave, static_cast<uint32_t>(n));
  // If the wave bytes ran out, the failed stream yields a tag of 0, which the next test rejects.
  stream.readUInt(&tag);
  if (tag != MakeTag("END ")) return kReadUnexpectedTag;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_SOUND::copyForeignNode(const QVSG_NODE*) {}
