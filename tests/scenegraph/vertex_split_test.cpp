// Vertex splits: their deltas, wedge slots and the decoding of the seam code.
#include <gtest/gtest.h>

#include "scenegraph/memory_stream.h"
#include "scenegraph/null_stream.h"
#include "scenegraph/vertex_split.h"

namespace {

// A delta is the first vertex minus the second, so applyTo on b must give a and removeFrom on a
// must give b. The positions and weights are exact binary fractions, so subtracting and adding
// back loses nothing and the floats can be compared for equality.
TEST(VertexSplitTest, VertexDeltaAddsBoneBytesModulo256) {
  QVSG_VERTEX a;
  a.x = 1.0f;
  a.y = -2.0f;
  a.z = 0.5f;
  a.setBone(0, 2);
  a.setBone(3, 200);
  a.weights[0] = 0.75f;
  a.weights[3] = 0.25f;
  QVSG_VERTEX b;
  b.x = 0.5f;
  b.setBone(0, 250);
  b.setBone(3, 100);
  b.weights[0] = 1.0f;
  QVSG_SVERTEX_DELTA d;
  d.setDifference(a, b);
  EXPECT_EQ(d.dx, 0.5f);
  EXPECT_EQ(d.bones[0], 8);     // 2 - 250 modulo 256
  EXPECT_EQ(d.bones[3], 100);
  EXPECT_EQ(d.weights[0], -0.25f);
  QVSG_VERTEX back;
  // All bits are set beforehand so that an applyTo which merged its bone bytes into the old word
  // would fail the comparison below.
  back.bones = 0xFFFFFFFFu;  // cleared by applyTo
  d.applyTo(&back, b);
  EXPECT_EQ(back.x, a.x);
  EXPECT_EQ(back.y, a.y);
  // Bone 0 wraps on the way back: 250 + 8 = 258, which is 2 modulo 256. Bone 3 gives 100 + 100 =
  // 200 without wrapping.
  EXPECT_EQ(back.bones, a.bones);
  EXPECT_EQ(back.weights[0], a.weights[0]);
  EXPECT_EQ(back.weights[3], a.weights[3]);
  QVSG_VERTEX again;
  // The wrap also works in the other direction: 2 - 8 = -6, which is 250 as a byte.
  d.removeFrom(&again, a);
  EXPECT_EQ(again.bones, b.bones);
  EXPECT_EQ(again.x, b.x);
  // In place.
  d.applyTo(&b, b);
  // Source and destination are the same vertex here, so applyTo has to read the old bones before
  // it clears them.
  EXPECT_EQ(b.bones, a.bones);
}

TEST(VertexSplitTest, VertexDeltaRecordReadsBack) {
  QVSG_SVERTEX_DELTA d;
  d.dx = 1.5f;
  d.dy = -0.25f;
  d.dz = 3.0f;
  d.bones[1] = -7;
  d.weights[2] = 0.125f;
  QVSG_NULLSTREAM counter;
  d.write(counter);
  // Three floats take 12 bytes, and each of the four bone slots takes one byte for the bone and
  // four for the weight, 32 bytes in total. The buffer below is exactly that long.
  EXPECT_EQ(counter.getCount(), 12 + 4 * 5);
  uint8_t bytes[32] = {};
  QVSG_MEMORYSTREAM out;
  out.setWriteBuffer(bytes, sizeof bytes);
  out.setCompression(false);
  d.write(out);
  QVSG_MEMORYSTREAM in;
  in.setReadBuffer(bytes, sizeof bytes);
  QVSG_SVERTEX_DELTA back;
  back.read(in);
  EXPECT_EQ(back.dx, d.dx);
  EXPECT_EQ(back.dz, d.dz);
  // The bone difference must come back signed from its single byte, as -7 and not as 249.
  EXPECT_EQ(back.bones[1], -7);
  EXPECT_EQ(back.weights[2], 0.125f);
}

// The delta covers the normal, the first uv layer and refU/refV. The vertex index is not part of
// it, so both directions leave it at -1 and the caller has to set it.
TEST(VertexSplitTest, WedgeDeltaCarriesSevenAttributes) {
  QVSG_WEDGE a;
  a.vertex = 4;
  a.nx = 1.0f;
  a.nz = -1.0f;
  a.uv[0].u = 0.75f;
  a.uv[0].v = 0.25f;
  a.uv[1].u = 0.5f;
  a.refU = 0.5f;
  a.refV = 0.125f;
  QVSG_WEDGE b;
  b.vertex = 9;
  b.nx = 0.5f;
  b.uv[0].u = 0.25f;
  QVSG_SWEDGE_DELTA d;
  d.setDifference(a, b);
  EXPECT_EQ(d.nx, 0.5f);
  EXPECT_EQ(d.u, 0.5f);
  QVSG_WEDGE out;
  // A stale value in a layer the delta does not carry shows that applyTo resets the whole wedge,
  // not just the attributes it computes.
  out.uv[3].v = 9.0f;
  d.applyTo(&out, b);
  EXPECT_EQ(out.vertex, -1);
  EXPECT_EQ(out.nx, a.nx);
  EXPECT_EQ(out.nz, a.nz);
  EXPECT_EQ(out.uv[0].u, a.uv[0].u);
  EXPECT_EQ(out.uv[0].v, a.uv[0].v);
  EXPECT_EQ(out.refU, a.refU);
  EXPECT_EQ(out.refV, a.refV);
  EXPECT_EQ(out.uv[1].u, 0.0f);  // further layers are not carried
  EXPECT_EQ(out.uv[3].v, 0.0f);
  d.removeFrom(&out, a);
  EXPECT_EQ(out.nx, b.nx);
  EXPECT_EQ(out.vertex, -1);
}

// A delta is counted for each slot that stores one, a new wedge only for a slot that adds a wedge
// instead of rewriting one. With code 0 and offset 3, slot 1 rewrites the wedge at K and slot 2
// adds one at N, which gives 2 deltas and 1 new wedge.
TEST(VertexSplitTest, WedgeSlotsFollowCodeAndOffset) {
  struct Case {
    uint16_t code;
    int16_t offset;
    int deltas;
    int newWedges;
  };
  const Case cases[] = {
      {0x000, 0, 2, 1},   // slots 1 and 2
      {0x000, -1, 2, 1},
      {0x003, 0, 3, 2},   // slot 0 too
      {0x3FF, 0, 3, 2},   // slots 3 to 5 need a positive offset
      {0x3FF, 3, 6, 6},
      {0x000, 3, 2, 1},   // one wedge for F1 and F2 at N
      {0x100, 3, 3, 2},   // F2 at N differs: slot 5
      {0x008, 3, 3, 1},   // slot 4 rewrites an existing wedge
      {0x060, 3, 3, 2},   // slot 3
      {0x01C, 2, 3, 2},   // 1 1 1 at K, N all equal: O1 = W5, O4 new
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVSG_VSPLIT::CountWedgeDeltas(c.code, c.offset), c.deltas) << std::hex << c.code << " " << std::dec << c.offset;
    EXPECT_EQ(QVSG_VSPLIT::CountNewWedges(c.code, c.offset), c.newWedges) << std::hex << c.code << " " << std::dec << c.offset;
  }
}

// Bits 0x004, 0x008 and 0x010 choose the row for K, and in some rows 0x080, 0x100 and 0x200 refine
// it. Slot 1 is F1's corner at K and slot 4 is F2's. For example, 0x014 gives slot 1 FL's wedge
// 15, and adding 0x080 switches it to FR's wedge 16, while slot 4 follows slot 1 both times.
TEST(VertexSplitTest, SeamCodeDecodesTheTableAtK) {
  // W0..W7 = 10..17: UL at L, UL at K, UR at K, UR at R, FL at L, FL at K,
  // FR at K, FR at R.
  const int32_t w[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  using K = QVSG_SEAMCORNERS;
  // The meaning of a value depends on its kind: a wedge index from w for kExisting, but a slot
  // number for kSameAs. The -1 beside kNew is a filler that is never compared.
  struct Case {
    uint16_t code;
    K::Kind kind1;
    int32_t value1;
    K::Kind kind4;
    int32_t value4;
  };
  const Case cases[] = {
      {0x000, K::kExisting, 11, K::kExisting, 11},
      {0x010, K::kExisting, 11, K::kExisting, 11},
      {0x004, K::kExisting, 12, K::kExisting, 12},
      {0x008, K::kExisting, 11, K::kExisting, 12},
      {0x00C | 0x100, K::kExisting, 15, K::kExisting, 12},
      {0x00C, K::kNew, -1, K::kExisting, 12},
      {0x00C | 0x080 | 0x100, K::kNew, -1, K::kExisting, 12},
      {0x014, K::kExisting, 15, K::kSameAs, 1},
      {0x014 | 0x080, K::kExisting, 16, K::kSameAs, 1},
      {0x014 | 0x080 | 0x200, K::kNew, -1, K::kSameAs, 1},
      {0x018, K::kExisting, 15, K::kNew, -1},
      {0x018 | 0x100, K::kExisting, 11, K::kExisting, 16},
      {0x018 | 0x200, K::kExisting, 11, K::kNew, -1},
      {0x01C, K::kExisting, 15, K::kNew, -1},
      {0x01C | 0x100, K::kExisting, 15, K::kExisting, 16},
      {0x01C | 0x080, K::kNew, -1, K::kExisting, 16},
      {0x01C | 0x080 | 0x200, K::kNew, -1, K::kNew, -1},
  };
  for (const Case& c : cases) {
    QVSG_SEAMCORNERS corners;
    QVSG_VSPLIT::DecodeSeamCode(c.code, true, w, &corners);
    EXPECT_EQ(corners.kind[1], c.kind1) << std::hex << c.code;
    if (c.kind1 != K::kNew) {
      EXPECT_EQ(corners.value[1], c.value1) << std::hex << c.code;
    }
    EXPECT_EQ(corners.kind[4], c.kind4) << std::hex << c.code;
    if (c.kind4 != K::kNew) {
      EXPECT_EQ(corners.value[4], c.value4) << std::hex << c.code;
    }
  }
}

TEST(VertexSplitTest, SeamCodeDecodesWingsAndN) {
  const int32_t w[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  using K = QVSG_SEAMCORNERS;
  QVSG_SEAMCORNERS c;
  QVSG_VSPLIT::DecodeSeamCode(0x000, true, w, &c);
  EXPECT_EQ(c.kind[0], K::kExisting);
  EXPECT_EQ(c.value[0], 10);  // UL's wedge at L
  EXPECT_EQ(c.value[3], 13);  // UR's wedge at R
  EXPECT_EQ(c.kind[2], K::kNew);
  // With code 0 both faces share one wedge at N, so slot 5 refers to slot 2 and does not add a
  // second.
  EXPECT_EQ(c.kind[5], K::kSameAs);
  EXPECT_EQ(c.value[5], 2);
  // Bit 0x001 moves slot 0 from UL's wedge to FL's and 0x020 moves slot 3 from UR's to FR's. Bit
  // 0x100 gives F2 its own wedge at N.
  QVSG_VSPLIT::DecodeSeamCode(0x001 | 0x020 | 0x100, true, w, &c);
  EXPECT_EQ(c.value[0], 14);  // FL's wedge at L
  EXPECT_EQ(c.value[3], 17);  // FR's wedge at R
  EXPECT_EQ(c.kind[5], K::kNew);
  // One face: F1 at K is FL's wedge when bit 0x004 is set or UL is missing.
  QVSG_VSPLIT::DecodeSeamCode(0x000, false, w, &c);
  EXPECT_EQ(c.value[1], 11);
  // The same corners object was filled by a two-face decode just before, so slots 3 to 5 must be
  // actively reset to kNone.
  EXPECT_EQ(c.kind[3], K::kNone);
  EXPECT_EQ(c.kind[4], K::kNone);
  EXPECT_EQ(c.kind[5], K::kNone);
  QVSG_VSPLIT::DecodeSeamCode(0x004, false, w, &c);
  EXPECT_EQ(c.value[1], 15);
  // Only FL exists. The next code leaves 0x004 clear, so wedge 15 at K can only come from the
  // fallback for a missing UL.
  const int32_t noUpperLeft[8] = {-1, -1, -1, -1, 14, 15, -1, -1};
  QVSG_VSPLIT::DecodeSeamCode(0x001, false, noUpperLeft, &c);
  EXPECT_EQ(c.value[1], 15);
  EXPECT_EQ(c.value[0], 14);
}

TEST(VertexSplitTest, CopyIsDeep) {
  QVSG_VSPLIT split;
  split.face = 7;
  split.offset = 3;
  split.code = 0x3FF;
  split.corner = 2;
  split.getVertexDelta(1).dz = 2.5f;
  // The number of deltas is worked out from code and offset, so both must be set before this call.
  // Code 0x3FF with offset 3 uses all six slots.
  ASSERT_TRUE(split.setNumWedgeDeltas(split.getNumWedgeDeltas()));
  ASSERT_EQ(split.getNumAllocatedWedgeDeltas(), 6);
  split.getWedgeDelta(5).refV = 0.5f;
  QVSG_VSPLIT copy;
  ASSERT_TRUE(copy.copyFrom(split));
  EXPECT_EQ(copy.face, 7);
  EXPECT_EQ(copy.offset, 3);
  EXPECT_EQ(copy.code, 0x3FF);
  EXPECT_EQ(copy.corner, 2);
  EXPECT_EQ(copy.getVertexDelta(1).dz, 2.5f);
  ASSERT_EQ(copy.getNumAllocatedWedgeDeltas(), 6);
  EXPECT_EQ(copy.getWedgeDelta(5).refV, 0.5f);
  // Changing the source after the copy would show through if the two shared their delta array.
  split.getWedgeDelta(5).refV = 1.0f;
  EXPECT_EQ(copy.getWedgeDelta(5).refV, 0.5f);
  // A new split starts with marker values, not zeros, since 0 is a usable face, offset and corner.
  QVSG_VSPLIT fresh;
  EXPECT_EQ(fresh.face, 0xFFFF);
  EXPECT_EQ(fresh.offset, -2);
  EXPECT_EQ(fresh.corner, 255);
  EXPECT_EQ(fresh.removedVertex, -1);
}

}  // namespace
