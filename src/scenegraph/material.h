// A material (class tag "MATL"): four RGBA colours, a shininess and the
// "DSID" flag (set on the hair material). The finishing stage writes the
// fields directly.
//
// Record (125 bytes): beginBlock, the node header, then newLine and tag
// before each part: "DIFF" diffuse, "EMIS" emissive, "SPEC" specular, "AMBT"
// ambient (4 floats each; note the order), "SHIN" shininess, "DSID" the flag
// (1 byte), endBlock. Records without the flag are read too.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_MATERIAL : public QVSG_NODE {
 public:
  static constexpr uint32_t kTag = MakeTag("MATL");

  QVSG_MATERIAL();
  uint32_t getType() const override { return kTag; }

  int write(QVSG_STREAM& stream) override;
  // 3 on a tag out of order, the node header's code; a tag other than
  // "DSID" after the shininess is stepped back over (6 when that fails) and
  // the flag keeps its value.
  int read(QVSG_STREAM& stream) override;
  // The node part, the colours, shininess and flag.
  void copyForeignNode(const QVSG_NODE* source) override;

  float diffuse[4] = {0, 0, 0, 1};
  float ambient[4] = {0, 0, 0, 1};
  float specular[4] = {0, 0, 0, 1};
  float emissive[4] = {0, 0, 0, 1};
  float shininess = 0;
  uint8_t dsid = 0;
};
