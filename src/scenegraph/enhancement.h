// A leaf of two numbers (class tag "ENHA", name "ENHA") that the system
// stores and copies without giving them a meaning.
//
// Record (48 bytes): beginBlock, the leaf header, "ENHA", newLine, intValue,
// uintValue, newLine, endBlock.
#pragma once

#include <cstdint>

#include "scenegraph/leaf.h"

class QVSG_ENHANCEMENT : public QVSG_LEAF {
 public:
  static constexpr uint32_t kTag = MakeTag("ENHA");

  QVSG_ENHANCEMENT();
  uint32_t getType() const override { return kTag; }

  int write(QVSG_STREAM& stream) override;
  int read(QVSG_STREAM& stream) override;
  void copyForeignNode(const QVSG_NODE* source) override;

  int32_t intValue = 0;
  uint32_t uintValue = 0;
};
