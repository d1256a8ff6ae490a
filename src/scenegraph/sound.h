// A leaf holding a block of wave bytes (class tag "SOND").
//
// Record: beginBlock, the leaf header, newLine, "SIZE", newLine, size,
// newLine, "WAVE", newLine, the size bytes, newLine, "END ", endBlock.
#pragma once

#include <cstdint>

#include "scenegraph/leaf.h"

class QVSG_SOUND : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("SOND");

  QVSG_SOUND();
  // Frees the wave bytes.
  ~QVSG_SOUND() override;
  uint32_t getType() const override { return kTag; }

  // Replaces the wave by a copy of n bytes (none for n <= 0 or when the
  // copy cannot be allocated: size 0).
  void setWave(const uint8_t* bytes, int32_t n);

  // The size written is the size of the buffer held: 0 without one.
  int write(QVSG_STREAM& stream) override;
  // 3 on a wrong tag or a size that is negative or beyond the data, 8 when
  // the buffer cannot be allocated.
  int read(QVSG_STREAM& stream) override;
  // Copies nothing at all, not even type and name.
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t size = 0;
  uint8_t* wave = nullptr;  // owned, size bytes
};
