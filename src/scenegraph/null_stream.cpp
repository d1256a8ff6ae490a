/*
 * Stands in for a stream without data: reads give zero values and merely advance the byte count
 * through add, and stepBack undoes the latest one.
 */
#include "scenegraph/null_stream.h"

#include <cstring>

QVSG_STREAM& QVSG_NULLSTREAM::add(uint32_t n) {
  savedCount = count;
  // Compared by subtraction so that the test itself cannot overflow. With 3 bytes left below
  // INT32_MAX, a read of 4 fails and the count stays.
  if (n > static_cast<uint32_t>(INT32_MAX - count)) {
    failed = true;
    return *this;
  }
  count += static_cast<int32_t>(n);
  return *this;
}

QVSG_STREAM& QVSG_NULLSTREAM::readBool(bool* value) {
  *value = false;
  return add(1);
}
QVSG_STREAM& QVSG_NULLSTREAM::readDouble(double* value) {
  *value = 0.0;
  return add(8);
}
QVSG_STREAM& QVSG_NULLSTREAM::readFloat(float* value) {
  *value = 0.0f;
  return add(4);
}
QVSG_STREAM& QVSG_NULLSTREAM::readUInt(uint32_t* value) {
  *value = 0;
  return add(4);
}
QVSG_STREAM& QVSG_NULLSTREAM::readInt(int32_t* value) {
  *value = 0;
  return add(4);
}
QVSG_STREAM& QVSG_NULLSTREAM::readShort(int16_t* value) {
  *value = 0;
  return add(2);
}
QVSG_STREAM& QVSG_NULLSTREAM::readUShort(uint16_t* value) {
  *value = 0;
  return add(2);
}
QVSG_STREAM& QVSG_NULLSTREAM::readChar(int8_t* value) {
  *value = 0;
  return add(1);
}
QVSG_STREAM& QVSG_NULLSTREAM::readUChar(uint8_t* value) {
  *value = 0;
  return add(1);
}
QVSG_STREAM& QVSG_NULLSTREAM::readBytes(void* data, uint32_t n) {
  // Returns before add, so neither the count nor the position saved for stepBack changes.
  if (data == nullptr) return *this;
  std::memset(data, 0, n);
  return add(n);
}

bool QVSG_NULLSTREAM::stepBack() {
  // One position is kept, so a second call with no read between changes nothing; a failure stays
  // set.
  count = savedCount;
  return true;
}
