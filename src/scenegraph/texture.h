// Abstract base of the texture nodes (the pixel texture is the only one).
// Its record is the node header in a block, as a leaf's.
#pragma once

#include "scenegraph/node.h"

class QVSG_TEXTURE : public QVSG_NODE {
 public:
  int write(QVSG_STREAM& stream) override;
  // "NODE" (else 3) and the node record (its code).
  int read(QVSG_STREAM& stream) override;
};
