/*
 * Supplies the stream's cleanup, the plausibility test for counts, and a default medium that
 * accepts and delivers no bytes unless a derived stream overrides it.
 */
#include "scenegraph/stream.h"

QVSG_STREAM::QVSG_STREAM() = default;

QVSG_STREAM::~QVSG_STREAM() {
  PoolDeleteArray(blockBuffer);
  PoolDeleteArray(carry);
}

bool QVSG_STREAM::checkCount(int64_t count, uint32_t bytesEach) {
  if (failed) return false;
  if (count < 0) {
    failed = true;
    return false;
  }
  const uint64_t each = bytesEach == 0 ? 1 : bytesEach;
  // Dividing avoids an overflowing product: with 100 bytes left and 12 each, 100 / 12 = 8, so a
  // count of 9 fails.
  if (static_cast<uint64_t>(count) > readBytesLeftBound() / each) {
    failed = true;
    return false;
  }
  return true;
}

bool QVSG_STREAM::putRaw(const void*, uint32_t) { return false; }

const uint8_t* QVSG_STREAM::takeRaw(uint32_t) { return nullptr; }

uint64_t QVSG_STREAM::rawBytesLeft() const { return 0; }
