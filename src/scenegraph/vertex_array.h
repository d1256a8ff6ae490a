// The vertices of a triangle mesh and their "VTXA" record.
//
// Record, compact form: "VTXA", "NVRT", n, then the x, y and z coordinates as
// packed float blocks "PXSZ", "PYSZ", "PZSZ" (16 bits over each coordinate's
// range), then, when the owner's reservedVertexKind is not 0, "RSSZ", the
// byte length L and the owner's reserved-data payload (L = 0 without data).
// Verbose form: "VTXA", "NVRT", n, n x (x, y, z) as floats, no reserved block.
// Bone bytes and weights are not part of the record (the mesh stores them as
// a bone-weight record).
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/stream.h"

class QVSG_TRIANGLEMESH;

class QVSG_VERTEX_ARRAY : public PoolObject {
 public:
  explicit QVSG_VERTEX_ARRAY(QVSG_TRIANGLEMESH* meshOwner = nullptr) : owner(meshOwner) {}
  virtual ~QVSG_VERTEX_ARRAY();
  QVSG_VERTEX_ARRAY(const QVSG_VERTEX_ARRAY&) = delete;
  QVSG_VERTEX_ARRAY& operator=(const QVSG_VERTEX_ARRAY&) = delete;

  int32_t getNumVertices() const { return count; }
  // count = n. Beyond the capacity the storage becomes exactly n vertices
  // (new ones zeroed); it never shrinks, so vertices between a smaller count
  // and n come back as they were. False (nothing changed) when n is negative
  // or the storage cannot grow.
  bool resize(int32_t n);
  // One record out or in; index below the count, not checked.
  void getVertex(QVSG_VERTEX* out, int32_t index) const { *out = data[index]; }
  void setVertex(int32_t index, const QVSG_VERTEX& vertex) { data[index] = vertex; }
  QVSG_VERTEX* getData() { return data; }
  const QVSG_VERTEX* getData() const { return data; }

  void setOwner(QVSG_TRIANGLEMESH* meshOwner) { owner = meshOwner; }
  QVSG_TRIANGLEMESH* getOwner() const { return owner; }

  // 0, or 8 when a packed block cannot be made (the stream is then failed).
  int write(QVSG_STREAM& stream);
  // 0; 3 for an unexpected tag, a count the data cannot hold or a failed
  // stream; 8 when the vertices cannot be allocated.
  int read(QVSG_STREAM& stream);

 private:
  QVSG_VERTEX* data = nullptr;  // owned
  int32_t capacity = 0;
  int32_t count = 0;
  QVSG_TRIANGLEMESH* owner;
};
