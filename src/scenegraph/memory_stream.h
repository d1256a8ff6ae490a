// A stream over one buffer that the caller owns.
//
// Writing: construct, setWriteBuffer (which switches compression on; call
// setCompression(false) for plain output), the record writes, flush,
// getSize. Reading: construct, setReadBuffer (compression stays off until the
// reader meets a compressed head-file magic), the record reads.
//
// A write that does not fit between the cursor and the end of the buffer, or
// a read past the end, fails the stream (see stream.h); nothing after it is
// transferred. Writes in read mode and reads in write mode fail too.
#pragma once

#include <cstdint>

#include "scenegraph/stream.h"

class QVSG_MEMORYSTREAM : public QVSG_STREAM {
 public:
  QVSG_MEMORYSTREAM() = default;
  ~QVSG_MEMORYSTREAM() override;

  // Write mode over buffer[0, length), compact form, compression on; the
  // failure state is cleared. Returns 0.
  int setWriteBuffer(void* buffer, uint32_t length);
  // Read mode over buffer[0, length), compact form; the compression flags are
  // left as they are; the failure state is cleared. Returns 0.
  int setReadBuffer(const void* buffer, uint32_t length);
  // Write mode: bytes that have reached the buffer (packed bytes with
  // compression on: flush first). Read mode: 0.
  int getSize() const;

  QVSG_STREAM& newLine(int = 0) override { return *this; }
  QVSG_STREAM& endBlock(int = 0) override { return *this; }
  QVSG_STREAM& beginBlock(int = 0) override { return *this; }
  QVSG_STREAM& writeBool(bool value) override;
  QVSG_STREAM& writeDouble(double value) override;
  QVSG_STREAM& writeFloat(float value) override;
  QVSG_STREAM& writeUInt(uint32_t value) override;
  QVSG_STREAM& writeInt(int32_t value) override;
  QVSG_STREAM& writeShort(int16_t value) override;
  QVSG_STREAM& writeUShort(uint16_t value) override;
  QVSG_STREAM& writeChar(int8_t value) override;
  QVSG_STREAM& writeUChar(uint8_t value) override;
  QVSG_STREAM& writeBytes(const void* data, uint32_t count) override;
  QVSG_STREAM& endReadBlock(int = 0) override { return *this; }
  QVSG_STREAM& beginReadBlock(int = 0) override { return *this; }
  QVSG_STREAM& readBool(bool* value) override;
  QVSG_STREAM& readDouble(double* value) override;
  QVSG_STREAM& readFloat(float* value) override;
  QVSG_STREAM& readUInt(uint32_t* value) override;
  QVSG_STREAM& readInt(int32_t* value) override;
  QVSG_STREAM& readShort(int16_t* value) override;
  QVSG_STREAM& readUShort(uint16_t* value) override;
  QVSG_STREAM& readChar(int8_t* value) override;
  QVSG_STREAM& readUChar(uint8_t* value) override;
  QVSG_STREAM& readBytes(void* data, uint32_t count) override;
  bool stepBack() override;
  uint64_t readBytesLeftBound() const override;

 protected:
  bool putRaw(const void* data, uint32_t count) override;
  const uint8_t* takeRaw(uint32_t count) override;
  uint64_t rawBytesLeft() const override;

 private:
  bool writeItem(const void* source, uint32_t count);
  bool readItem(void* destination, uint32_t count);

  uint8_t* writeStart = nullptr;      // null when reading
  const uint8_t* readStart = nullptr;
  uint8_t* savedWrite = nullptr;      // writeCursor before the last item
  uint8_t* writeCursor = nullptr;     // null when reading
  const uint8_t* savedRead = nullptr;  // readCursor before the last item
  const uint8_t* readCursor = nullptr;  // null when writing
  const uint8_t* end = nullptr;       // one past the last byte of the buffer
};
