/*
 * Moves typed values between variables and one buffer. The typed methods hand their bytes, in the
 * machine's own order, to writeItem or readItem, which copy through putRaw and takeRaw or, with
 * compression on, go through the block functions of the base class. A failure makes both refuse
 * further items until a buffer is set again. The cursor of the unused direction is null, which the
 * raw functions test along with the mode.
 */
#include "scenegraph/memory_stream.h"

#include <cstring>

QVSG_MEMORYSTREAM::~QVSG_MEMORYSTREAM() {
  // Only the pointers are dropped; the buffer is the caller's and is not freed here.
  writeStart = nullptr;
  writeCursor = nullptr;
  readStart = nullptr;
  readCursor = nullptr;
}

int QVSG_MEMORYSTREAM::setWriteBuffer(void* buffer, uint32_t length) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  writeStart = savedWrite = writeCursor = bytes;
  readStart = bytes;
  // A null buffer counts as length 0 whatever length says.
  end = bytes + (bytes != nullptr ? length : 0);
  savedRead = readCursor = nullptr;
  verbose = 0;
  failed = false;
  // Nothing of an earlier pass reaches the new buffer.
  compressionOn = 0;
  compressionSuspended = 0;
  discardBlock();
  mode = kWriting;
  setCompression(true);
  return 0;
}

int QVSG_MEMORYSTREAM::setReadBuffer(const void* buffer, uint32_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  readStart = savedRead = readCursor = bytes;
  end = bytes + (bytes != nullptr ? length : 0);
  writeStart = savedWrite = writeCursor = nullptr;
  verbose = 0;
  failed = false;
  // The layer's state is remembered because it is switched off while the old block is discarded;
  // it comes back on only if it was on before.
  const bool layerOn = compressionOn != 0;
  // Staged bytes or a block of an earlier pass are no block of this buffer.
  compressionOn = 0;
  discardBlock();
  mode = kReading;
  if (layerOn) setCompression(true);
  return 0;
}

int QVSG_MEMORYSTREAM::getSize() const {
  if (mode != kWriting || writeCursor == nullptr) return 0;
  return static_cast<int>(writeCursor - writeStart);
}

bool QVSG_MEMORYSTREAM::putRaw(const void* data, uint32_t count) {
  // The count is compared with the room left, so no pointer past the buffer is ever formed. With 2
  // bytes left, a 4-byte item is refused whole and the cursor stays.
  if (mode != kWriting || writeCursor == nullptr ||
      count > static_cast<uint64_t>(end - writeCursor)) {
    return false;
  }
  std::memcpy(writeCursor, data, count);
  writeCursor += count;
  return true;
}

const uint8_t* QVSG_MEMORYSTREAM::takeRaw(uint32_t count) {
  if (mode != kReading || readCursor == nullptr ||
      count > static_cast<uint64_t>(end - readCursor)) {
    return nullptr;
  }
  // The result points into the caller's buffer, not to a copy, so it is good only as long as that
  // buffer is.
  const uint8_t* at = readCursor;
  readCursor += count;
  return at;
}

uint64_t QVSG_MEMORYSTREAM::rawBytesLeft() const {
  if (mode != kReading || readCursor == nullptr) return 0;
  return static_cast<uint64_t>(end - readCursor);
}

uint64_t QVSG_MEMORYSTREAM::readBytesLeftBound() const {
  if (mode != kReading || readCursor == nullptr) return 0;
  if (!compressionOn) return rawBytesLeft();
  // With compression on, the packed bytes left would not bound what can still be read, so the rest
  // of the current block and the raw lengths of the blocks ahead are added up.
  return blockBytesLeft() + SumBlockRawLengths(readCursor, rawBytesLeft());
}

bool QVSG_MEMORYSTREAM::writeItem(const void* source, uint32_t count) {
  if (failed) return false;
  if (compressionOn) {
    if (stageInBlock(source, count)) return true;
    // The mark is set before writeCompressed runs, as the cursors below are saved before putRaw
    // moves them.
    markPosition();
    return writeCompressed(source, count);
  }
  // Both cursors are saved, though one is null, because stepBack restores both without asking for
  // the mode.
  savedWrite = writeCursor;
  savedRead = readCursor;
  if (!putRaw(source, count)) {
    failed = true;
    return false;
  }
  return true;
}

bool QVSG_MEMORYSTREAM::readItem(void* destination, uint32_t count) {
  bool ok = false;
  if (!failed) {
    if (compressionOn) {
      if (readFromBlock(destination, count)) return true;
      markPosition();
      ok = readCompressed(destination, count);
    } else {
      savedWrite = writeCursor;
      savedRead = readCursor;
      const uint8_t* at = takeRaw(count);
      if (at != nullptr) {
        std::memcpy(destination, at, count);
        ok = true;
      } else {
        failed = true;
      }
    }
  }
  // A failed read leaves zeros, not old bytes, so a reader that compares a tag or uses a count
  // before testing for failure still sees a defined value.
  if (!ok) std::memset(destination, 0, count);
  return ok;
}

QVSG_STREAM& QVSG_MEMORYSTREAM::writeBool(bool value) {
  // Stored as one byte of 0 or 1, because the language does not fix the size of bool.
  const uint8_t byte = value ? 1 : 0;
  writeItem(&byte, 1);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeDouble(double value) {
  writeItem(&value, 8);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeFloat(float value) {
  writeItem(&value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeUInt(uint32_t value) {
  writeItem(&value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeInt(int32_t value) {
  writeItem(&value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeShort(int16_t value) {
  writeItem(&value, 2);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeUShort(uint16_t value) {
  writeItem(&value, 2);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeChar(int8_t value) {
  writeItem(&value, 1);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeUChar(uint8_t value) {
  writeItem(&value, 1);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::writeBytes(const void* data, uint32_t count) {
  // Null data writes nothing and does not fail the stream, so the record is then count bytes
  // shorter.
  if (data != nullptr) writeItem(data, count);
  return *this;
}

QVSG_STREAM& QVSG_MEMORYSTREAM::readBool(bool* value) {
  uint8_t byte = 0;
  // Any byte other than 0 reads as true, and a failed read gives false.
  readItem(&byte, 1);
  *value = byte != 0;
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readDouble(double* value) {
  readItem(value, 8);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readFloat(float* value) {
  readItem(value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readUInt(uint32_t* value) {
  readItem(value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readInt(int32_t* value) {
  readItem(value, 4);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readShort(int16_t* value) {
  readItem(value, 2);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readUShort(uint16_t* value) {
  readItem(value, 2);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readChar(int8_t* value) {
  readItem(value, 1);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readUChar(uint8_t* value) {
  readItem(value, 1);
  return *this;
}
QVSG_STREAM& QVSG_MEMORYSTREAM::readBytes(void* data, uint32_t count) {
  // A null destination leaves the cursor where it is, so this cannot be used to skip bytes.
  if (data != nullptr) readItem(data, count);
  return *this;
}

bool QVSG_MEMORYSTREAM::stepBack() {
  if (failed) return false;
  if (compressionOn) return restoreMark();
  // Goes back one item only: after a 4-byte read at offset 8 the cursor returns from 12 to 8, and
  // a second call leaves it at 8 yet still returns true. Bytes already written stay in the buffer
  // until the next write covers them.
  writeCursor = savedWrite;
  readCursor = savedRead;
  return true;
}
