// Extra data that a triangle mesh owns and stores as an opaque byte block
// inside its vertex record ("RSSZ"). The mesh's "RSVT" kind says which class
// it is; kind 1 is progressive-mesh data ("PMRD"). The data is a node bound
// to the mesh's scene graph but not held by the pool.
//
// The mesh asks it for its payload's size, writes the payload after the
// "RSSZ" tag and the size, hands the bytes back on reading and copies it with
// the mesh.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_RESERVED_DATA : public QVSG_NODE {
 public:
  // Bytes of the serialised payload: exactly what writeData writes.
  virtual int getDataSize() = 0;
  // Rebuilds the payload from bytes[0, length). The mesh does not look at
  // the result.
  virtual int readData(const uint8_t* bytes, int32_t length) = 0;
  // Writes the getDataSize() payload bytes to the stream.
  virtual void writeData(QVSG_STREAM& stream) = 0;
  // Copies other's payload (an object of the same kind), cloning what it holds.
  virtual void copyData(const QVSG_RESERVED_DATA& other) = 0;
};

// A new, empty reserved-data object of the given kind, or null for a kind
// that carries no object (every kind but 1) and when memory is short.
QVSG_RESERVED_DATA* CreateReservedData(int32_t kind);
