// A stream that stores nothing and only counts bytes: it measures the length
// of a record (in the verbose form, which it keeps for its whole life) before
// a buffer is allocated for it. Reads store zero. The compression flags are
// ignored.
#pragma once

#include <cstdint>

#include "scenegraph/stream.h"

class QVSG_NULLSTREAM : public QVSG_STREAM {
 public:
  QVSG_NULLSTREAM() = default;

  // Bytes written or read so far.
  int32_t getCount() const { return count; }

  QVSG_STREAM& newLine(int = 0) override { return *this; }
  QVSG_STREAM& endBlock(int = 0) override { return *this; }
  QVSG_STREAM& beginBlock(int = 0) override { return *this; }
  QVSG_STREAM& writeBool(bool) override { return add(1); }
  QVSG_STREAM& writeDouble(double) override { return add(8); }
  QVSG_STREAM& writeFloat(float) override { return add(4); }
  QVSG_STREAM& writeUInt(uint32_t) override { return add(4); }
  QVSG_STREAM& writeInt(int32_t) override { return add(4); }
  QVSG_STREAM& writeShort(int16_t) override { return add(2); }
  QVSG_STREAM& writeUShort(uint16_t) override { return add(2); }
  QVSG_STREAM& writeChar(int8_t) override { return add(1); }
  QVSG_STREAM& writeUChar(uint8_t) override { return add(1); }
  QVSG_STREAM& writeBytes(const void* data, uint32_t n) override {
    return data != nullptr ? add(n) : *this;
  }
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
  QVSG_STREAM& readBytes(void* data, uint32_t n) override;
  // count goes back to its value before the last item; always true.
  bool stepBack() override;
  // Reads never run out.
  uint64_t readBytesLeftBound() const override { return UINT64_MAX; }

 private:
  // Counts n bytes; a count that would pass 2^31 - 1 fails the stream.
  QVSG_STREAM& add(uint32_t n);

  int32_t savedCount = 0;  // count before the last item
  int32_t count = 0;
};
