// The wedges (triangle corners with their attributes) of a triangle mesh, a
// lookup that merges equal corners, and the "WDGA" record.
//
// The owner mesh's flags say which attributes are meaningful: hasNormals,
// uvLayers (0 to 4 layers), hasRefTexCoords. The array reads them when it
// writes, reads or compares.
//
// Record, compact form: "WDGA", "NWDG", n, then packed blocks: "IXSZ" the
// vertex indices (an empty block when the array has no explicit indices and
// wedge i still belongs to vertex i),
// "NMSZ" the 3n normal components (hasNormals), "UVSZ" 2kn texture
// coordinates, layer by layer within each wedge (k = uvLayers > 0), "RFSZ"
// the 2n reference coordinates (hasRefTexCoords).
// Verbose form: "WDGA", "NWDG", n, "INDX" and n vertex indices, "NORM" and
// 3n floats (hasNormals), "UVLR" and the 2kn floats (k > 0), and, when the
// owner's reservedWedgeKind is not 0, an empty reserved block "RSSZ", 0.
// Reference coordinates are not part of the verbose form. The reader also
// takes verbose records without "INDX" (wedge i belongs to vertex i) and
// skips the bytes of a non-empty reserved block.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/sg_list.h"
#include "scenegraph/sg_vector.h"
#include "scenegraph/stream.h"

class QVSG_TRIANGLEMESH;

class QVSG_WEDGE_ARRAY : public PoolObject {
 public:
  // Largest difference of a compared attribute for which findOrAdd treats
  // two wedges of one vertex as equal.
  static constexpr float kMergeTolerance = 1e-5f;

  explicit QVSG_WEDGE_ARRAY(QVSG_TRIANGLEMESH* meshOwner = nullptr);
  virtual ~QVSG_WEDGE_ARRAY();
  QVSG_WEDGE_ARRAY(const QVSG_WEDGE_ARRAY&) = delete;
  QVSG_WEDGE_ARRAY& operator=(const QVSG_WEDGE_ARRAY&) = delete;

  int32_t getNumWedges() const { return count; }
  // count = n; new wedges are in their constructed state (vertex -1, zeros).
  // The lookup buckets are not updated. False (nothing changed) when n is
  // negative or the storage cannot grow.
  bool resize(int32_t n);
  // One record out or in; index below the count, not checked.
  void getWedge(QVSG_WEDGE* out, int32_t index) const { *out = *at(index); }
  void setWedge(int32_t index, const QVSG_WEDGE& wedge) { *at(index) = wedge; }
  QVSG_WEDGE* at(int32_t index) const { return static_cast<QVSG_WEDGE*>(list.get(index)); }

  // Lookup for findOrAdd: n buckets of `size` consecutive vertex indices each
  // (bucket k holds the wedges of vertices k * size .. (k + 1) * size - 1).
  // False when the buckets cannot be made (then there are none).
  bool initBuckets(int32_t n, int32_t size);
  void freeBuckets();
  // The index of a wedge of w's vertex whose compared attributes (normal;
  // layer 0 of the texture coordinates; reference coordinates; each only
  // when the owner has it) differ from w's by at most kMergeTolerance, the
  // first such in the order added; otherwise w is appended and its new index
  // returned. -1 when w's vertex lies outside the buckets or memory is short.
  // Needs initBuckets with n x size above every vertex index used.
  int32_t findOrAdd(const QVSG_WEDGE& w);

  // 1: every wedge carries its own vertex index; 0: wedge i belongs to
  // vertex i (set by a compact record with an empty "IXSZ" block).
  bool getHasVertexIndices() const { return hasVertexIndices != 0; }
  void setHasVertexIndices(bool on) { hasVertexIndices = on ? 1 : 0; }

  void setOwner(QVSG_TRIANGLEMESH* meshOwner) { owner = meshOwner; }
  QVSG_TRIANGLEMESH* getOwner() const { return owner; }

  // 0, or 8 when a packed block cannot be made (stream failed).
  int write(QVSG_STREAM& stream);
  // 0; 3 for an unexpected tag, a count the data cannot hold or a failed
  // stream; 6 when the stream cannot step back over a tag; 8 when memory is
  // short. The buckets are not filled.
  int read(QVSG_STREAM& stream);

 private:
  bool sameAttributes(const QVSG_WEDGE& a, const QVSG_WEDGE& b) const;

  QVSG_VECTOR list;
  int32_t bucketSize = 0;
  int32_t bucketCount = 0;
  QVSG_LIST* buckets = nullptr;  // owned; node value = wedge index
  int32_t count = 0;
  uint8_t hasVertexIndices = 1;
  QVSG_TRIANGLEMESH* owner;
};
