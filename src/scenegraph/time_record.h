// A UTC date and time as the head-file header and the creation record store
// it. Record (13 bytes): "T?  ", second, minute, hour, day of the month minus
// 1, month 0 to 11 (u8 each), year (int32, the full year number).
#pragma once

#include <cstdint>

#include "scenegraph/core.h"

class QVSG_TIME : public QVSG_CORE {
 public:
  QVSG_TIME() = default;
  QVSG_TIME(const QVSG_TIME&) = default;
  QVSG_TIME& operator=(const QVSG_TIME&) = default;

  void copy(const QVSG_TIME& other);
  int write(QVSG_STREAM& stream) override;
  // 3 when the record does not start with "T?  ".
  int read(QVSG_STREAM& stream) override;

  uint8_t second = 0;
  uint8_t minute = 0;
  uint8_t hour = 0;
  uint8_t day = 0;    // day of the month minus 1
  uint8_t month = 0;  // 0 to 11
  int32_t year = 0;
};
