// The header record of a QVH head file ("afx1"): the creation time and six
// words that the finishing stage fills (16, 64, 0, 0, 0, 0).
//
// Record (37 bytes): the time record (13 bytes), word0 to word5 (u32 each).
// It has no "UNIQ" part. The file states its length as 25 (getSize); readers
// read it by its own layout and never skip it by the stated length.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"
#include "scenegraph/time_record.h"

class QVSG_QVHHEADER_v1 : public QVSG_CORE {
 public:
  static constexpr uint32_t kTag = MakeTag("afx1");

  QVSG_QVHHEADER_v1() = default;
  QVSG_QVHHEADER_v1(const QVSG_QVHHEADER_v1&) = default;
  QVSG_QVHHEADER_v1& operator=(const QVSG_QVHHEADER_v1&) = default;

  int write(QVSG_STREAM& stream) override;
  // The time record and the six words; a wrong tag inside the time record
  // is not reported (the words are read from where the time reader
  // stopped). 3 only when the stream has failed.
  int read(QVSG_STREAM& stream) override;
  // The length that a file states for this record.
  static constexpr int32_t getSize() { return 25; }

  QVSG_TIME created;  // UTC
  uint32_t word0 = 0;
  uint32_t word1 = 64;
  uint32_t word2 = 0;
  uint32_t word3 = 0;
  uint32_t word4 = 0;
  uint32_t word5 = 0;
};
