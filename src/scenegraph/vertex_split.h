// One vertex split of a progressive mesh and the deltas it carries.
//
// A split re-creates one vertex N from the vertex K at corner `corner` of
// face `face` and one or two faces: the faces around K that move to N form a
// fan that starts at `face`. `offset` > 0: the fan has that many faces and
// the split makes two faces, F1 = (N, K, L) and F2 = (N, R, K); 0 or -1: a
// boundary split with one face, F1 = (N, K, L) for 0 and (K, N, L) for -1.
// L (the left wing) is the vertex after K in `face` (offset >= 0) or before
// it (-1); R is the vertex at the far end of the fan.
//
// `code` has one bit per pair of corners whose wedges differ right after the
// split (a missing face counts as different):
//   0x001 F1 at L / UL at L    0x020 F2 at R / UR at R
//   0x002 F1 at L / FL at L    0x040 F2 at R / FR at R
//   0x004 F1 at K / UL at K    0x080 F1 at N / FL at N
//   0x008 F1 at K / F2 at K    0x100 F1 at N / F2 at N
//   0x010 F2 at K / UR at K    0x200 F2 at N / FR at N
// with UL the face beyond F1's edge K-L, FL (= face) beyond its edge L-N,
// UR beyond F2's edge K-R and FR (the last fan face) beyond its edge N-R.
//
// Wedge slots, the corners of the new faces that carry a delta: 0 F1 at L
// (bits 0x001 and 0x002), 1 F1 at K (always), 2 F1 at N (always), 3 F2 at R
// (offset > 0, bits 0x020 and 0x040), 4 F2 at K (offset > 0, bit 0x008), 5
// F2 at N (offset > 0, bit 0x100). Every wedge delta is taken against the
// wedge that FL has at K before the split. Vertex delta 0 is K after the
// split minus K before, delta 1 N minus K before.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"
#include "scenegraph/mesh_elements.h"
#include "scenegraph/stream.h"

// The difference of two vertex records.
struct QVSG_SVERTEX_DELTA {
  float dx = 0.0f;
  float dy = 0.0f;
  float dz = 0.0f;
  int8_t bones[4] = {0, 0, 0, 0};  // bone-byte differences, slot 0 first
  float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  // newLine, dx, dy, dz; per bone newLine, the byte (writeChar), the weight.
  void write(QVSG_STREAM& stream) const;
  void read(QVSG_STREAM& stream);
  void copyFrom(const QVSG_SVERTEX_DELTA& delta) { *this = delta; }
  // this = a - b (bone bytes modulo 256).
  void setDifference(const QVSG_VERTEX& a, const QVSG_VERTEX& b);
  // out = base + this (bone bytes modulo 256); returns out.
  QVSG_VERTEX* applyTo(QVSG_VERTEX* out, const QVSG_VERTEX& base) const;
  // out = base - this; returns out.
  QVSG_VERTEX* removeFrom(QVSG_VERTEX* out, const QVSG_VERTEX& base) const;
};

// The difference of two wedges in the attributes a split carries: normal,
// layer-0 texture coordinates, reference coordinates.
struct QVSG_SWEDGE_DELTA {
  float nx = 0.0f;
  float ny = 0.0f;
  float nz = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  float refU = 0.0f;
  float refV = 0.0f;

  void copyFrom(const QVSG_SWEDGE_DELTA& delta) { *this = delta; }
  void setDifference(const QVSG_WEDGE& a, const QVSG_WEDGE& b);
  // out.vertex = -1, layers 1 to 3 zero, the seven attributes base + this.
  QVSG_WEDGE* applyTo(QVSG_WEDGE* out, const QVSG_WEDGE& base) const;
  QVSG_WEDGE* removeFrom(QVSG_WEDGE* out, const QVSG_WEDGE& base) const;
};

// The wedges of the six corners O0..O5 of the new faces (F1 at L, K, N; F2
// at R, K, N) as the seam code gives them: an existing wedge of the
// surrounding faces, a new wedge, or the same wedge as another corner. The
// surrounding wedges W0..W7 are UL's at L and K, UR's at K and R, FL's at L
// and K, FR's at K and R (-1 for a missing face).
struct QVSG_SEAMCORNERS {
  enum Kind : int8_t { kNone, kExisting, kNew, kSameAs };
  Kind kind[6];
  int32_t value[6];  // kExisting: the wedge; kSameAs: the corner it shares
};

class QVSG_VSPLIT : public PoolObject {
 public:
  static constexpr int kNumSlots = 6;

  QVSG_VSPLIT() = default;
  ~QVSG_VSPLIT();
  QVSG_VSPLIT(const QVSG_VSPLIT&) = delete;
  QVSG_VSPLIT& operator=(const QVSG_VSPLIT&) = delete;

  // Whether the split carries a wedge delta for slot 0 to 5.
  bool hasWedgeSlot(int slot) const { return HasWedgeSlot(code, offset, slot); }
  static bool HasWedgeSlot(uint16_t code, int16_t offset, int slot);
  // The number of present slots, 2 to 6.
  int getNumWedgeDeltas() const { return CountWedgeDeltas(code, offset); }
  static int CountWedgeDeltas(uint16_t code, int16_t offset);
  // The number of wedges the split adds to a mesh.
  static int CountNewWedges(uint16_t code, int16_t offset);
  // The corners' wedges for a split with one face (twoFaces false: O3 to O5
  // are kNone) or two.
  static void DecodeSeamCode(uint16_t code, bool twoFaces, const int32_t w[8],
                             QVSG_SEAMCORNERS* out);
  // Replaces the delta array by n zeroed deltas; false when memory is short
  // (no array then).
  bool setNumWedgeDeltas(int n);
  int getNumAllocatedWedgeDeltas() const { return numWedgeDeltas; }
  // Delta k of the present slots (k below getNumAllocatedWedgeDeltas).
  QVSG_SWEDGE_DELTA& getWedgeDelta(int k) { return wedgeDeltas[k]; }
  const QVSG_SWEDGE_DELTA& getWedgeDelta(int k) const { return wedgeDeltas[k]; }
  void setWedgeDelta(int k, const QVSG_SWEDGE_DELTA& delta) { wedgeDeltas[k].copyFrom(delta); }
  QVSG_SVERTEX_DELTA& getVertexDelta(int i) { return vertexDeltas[i]; }
  const QVSG_SVERTEX_DELTA& getVertexDelta(int i) const { return vertexDeltas[i]; }
  void setVertexDelta(int i, const QVSG_SVERTEX_DELTA& delta) { vertexDeltas[i].copyFrom(delta); }
  // Every field, both vertex deltas and a copy of every wedge delta; false
  // when memory is short.
  bool copyFrom(const QVSG_VSPLIT& split);

  uint16_t face = 0xFFFF;  // a face that holds K before the split
  int16_t offset = -2;
  uint16_t code = 0;       // ten bits
  uint8_t corner = 255;    // K's corner in face
  int32_t removedVertex = -1;  // build bookkeeping, not stored
  int32_t wingVertex = -1;     // build bookkeeping, not stored
  QVSG_SVERTEX_DELTA vertexDeltas[2];

 private:
  QVSG_SWEDGE_DELTA* wedgeDeltas = nullptr;  // owned, one per present slot
  int numWedgeDeltas = 0;
};
