// The ordered vertex splits of a progressive mesh: a list in arrival order
// that owns its splits; the first split is applied first.
//
// Record (always packed, whatever the stream's record form), with n splits,
// W wedge deltas and the owner's base-mesh flags:
//   "SPLA", "NSPT" n, and for n > 0: "NWDG" W, then packed blocks
//   "FCSZ" the n faces and "SISZ" the n split words (packed ints), "PXSZ",
//   "PYSZ", "PZSZ" 2n floats (per split the coordinate of vertex delta 0,
//   then of delta 1), with hasBones "BISZ" 8n raw bone-byte differences and
//   "BWSZ" 8n weight differences, with hasNormals "NMSZ" 3W normal
//   differences, with uvLayers k > 0 "UVSZ" 2kW values (per wedge delta its
//   (u, v) difference and (0, 0) for each further layer), with
//   hasRefTexCoords "RMSZ" 2W reference differences.
// Split word: bits 0-8 |offset|, bit 9 offset negative, bits 10-11 corner,
// bits 12-21 code.
//
// A reader accepts only a list that the owner's base mesh can carry: a
// base mesh when there are splits, a vertex count of the base's plus one
// per split, a triangle count of the base's plus one or two per split,
// enough wedges for what the splits add, W equal to the deltas the splits'
// codes call for, corners 0 to 2 and every face below the triangle count
// at the level where its split applies.
//
// During a build the list also holds the working mesh and, per working
// triangle, the list nodes of the splits whose face it is.
#pragma once

#include <cstdint>

#include "scenegraph/sg_list.h"
#include "scenegraph/sg_vector.h"
#include "scenegraph/stream.h"
#include "scenegraph/vertex_split.h"

class QVSG_PROGMESH;
class QVSG_TRIANGLEMESH;

class QVSG_VSPLIT_LIST : public QVSG_LIST {
 public:
  QVSG_VSPLIT_LIST();
  ~QVSG_VSPLIT_LIST() override;

  // Deletes every split.
  void removeAll();
  // 0, or 8 when a block cannot be packed (the stream is then failed).
  int write(QVSG_STREAM& stream);
  // 0; 3 for an unexpected tag, a malformed block or a list the base mesh
  // cannot carry; 4 for splits without a base mesh; 8 when memory is short.
  // The splits read so far stay in the list only on success.
  int read(QVSG_STREAM& stream);
  // Replaces the splits by copies of other's; false when memory is short.
  bool copy(const QVSG_VSPLIT_LIST& other);

  // begin(0): the first node; begin(1): the end sentinel.
  QVSG_LISTNODE* begin(int end) const { return end != 0 ? getTail() : first(); }
  QVSG_LISTNODE* next(QVSG_LISTNODE* node) const { return node->next; }
  static QVSG_VSPLIT* splitAt(QVSG_LISTNODE* node) { return static_cast<QVSG_VSPLIT*>(node->element); }

  void setOwner(QVSG_PROGMESH* progressiveMesh) { owner = progressiveMesh; }
  QVSG_PROGMESH* getOwner() const { return owner; }

  // Build only: the working mesh and the face registers (one vector of list
  // node pointers per working triangle).
  QVSG_TRIANGLEMESH* mesh = nullptr;
  QVSG_VECTOR* faceRegisters = nullptr;  // owned by the build
  int32_t numFaceRegisters = 0;

 private:
  static void DestroySplit(void* split);

  QVSG_PROGMESH* owner = nullptr;
};
