// Abstract base of the nodes that hang under groups as leaves: shapes,
// feature-point sets, animation curves, the creation record, enhancement,
// thumbnail and sound.
//
// Leaf record (32 bytes): beginBlock, "NODE", the node record, endBlock. The
// record of every leaf class opens with the 36-byte leaf header: "LEAF" and
// the leaf record ("LEAF", "NODE", "CORE", "UNIQ", id, "TYPE", type, "NAME",
// name).
#pragma once

#include "scenegraph/node.h"

class QVSG_LEAF : public QVSG_NODE {
 public:
  QVSG_LEAF() = default;

  int write(QVSG_STREAM& stream) override;
  // "NODE" (else 3) and the node record (its code).
  int read(QVSG_STREAM& stream) override;

 protected:
  // "LEAF" and the leaf record.
  void writeLeafHeader(QVSG_STREAM& stream);
  // "LEAF" (else 3) and the leaf record (its code).
  int readLeafHeader(QVSG_STREAM& stream);
};
