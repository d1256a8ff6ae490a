// The "PROG" record of a progressive mesh with its split list, its reader's
// checks, and the copy of a progressive mesh into another scene graph.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scenegraph/compact_array.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "support/pmesh_builders.h"
#include "support/pmesh_records.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::FillBaseMesh;
using qvzep_test::MakeSplit;
using qvzep_test::NewProgressiveMesh;
using qvzep_test::NodeRecord;
using qvzep_test::ReadNode;
using qvzep_test::ReadStream;
using qvzep_test::RecordBytes;
using qvzep_test::SetFullDetailCounts;
using Bytes = std::vector<uint8_t>;

// Vertex 0 inside a hexagon (vertices 1 to 6), faces (0, i, i + 1), one
// wedge per vertex.
void FillHexagon(QVSG_TRIANGLEMESH& base) {
  // The second list pairs wedge i with vertex i. The base therefore has 7 vertices, 7 wedges and 6
  // triangles, and the counts expected by the tests below build on these numbers.
  FillBaseMesh(base,
               {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.9f, 0}, {-0.5f, 0.9f, 0}, {-1, 0, 0},
                {-0.5f, -0.9f, 0}, {0.5f, -0.9f, 0}},
               {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}},
               {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}});
}

// Builds the bytes expected for one packed integer block: tag, block length in bytes as a u32,
// then the block. The tag parameter is a reference to five chars, so it takes a four-letter
// literal with its terminator and nothing shorter or longer.
Bytes PackedInts(const char (&tag)[5], std::vector<int32_t> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  // The first call has no destination and only returns the size, which sizes the buffer. The
  // second call must pass the same arguments, or the block would not fit the buffer.
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

// Float counterpart of PackedInts with the same tag, length and block framing. It packs at 16
// bits, so values inside a block's range can come back slightly changed.
Bytes PackedFloats(const char (&tag)[5], std::vector<float> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

// Compares a one-split record byte for byte with one built by hand, then reads it back into the
// same graph. A change to the order, width or tag of an item shows up here first.
TEST(ProgressiveMeshRecordTest, RecordIsLaidOutItemByItem) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, &base);
  mesh->name = MakeTag("HEAD");
  FillHexagon(*base);
  QVSG_VSPLIT* split = MakeSplit(4, 2, 3, 0x021);  // code 0x021: two deltas
  split->getVertexDelta(0).dx = 1.0f;
  split->getVertexDelta(1).dx = -1.0f;
  split->getVertexDelta(1).dz = 0.5f;
  split->getWedgeDelta(1).ny = 0.25f;
  mesh->getSplits().append(split, 0);
  // The counts depend on the base mesh and the splits, so this follows the append. Here they
  // become 7 + 1 vertices, 7 + 1 wedges and 6 + 2 triangles.
  SetFullDetailCounts(*mesh);
  int code = -1;
  const Bytes record = NodeRecord(*mesh, &code);
  EXPECT_EQ(code, 0);
  // One word per split: the offset in bits 0 to 9, the corner in bits 10 and 11, the code from bit
  // 12 up. Offset 3, corner 2 and code 0x021 give 3 + 0x800 + 0x21000 = 0x21803.
  const uint32_t word = 3u | (2u << 10) | (0x021u << 12);
  // Positions go into one block per axis with two values per split, while normals are interleaved
  // as x, y, z per wedge delta. The ny of delta 1 is thus float 1 * 3 + 1 = 4 of the six. Bone,
  // texture and reference blocks are absent because this base mesh does not have those attributes.
  const Bytes expected =
      RecordBytes()
          .tag("GEOM")
          .nodeHeader(mesh->getId(), "PROG", "HEAD")
          .tag("TRIM").i32(static_cast<int32_t>(base->getId()))
          .tag("NVRT").i32(8)
          .tag("NWDG").i32(8)
          .tag("NTRI").i32(8)
          .tag("RSSP").i32(0)
          .tag("SPLA")
          .tag("NSPT").u32(1)
          .tag("NWDG").u32(2)
          .append(PackedInts("FCSZ", {4}))
          .append(PackedInts("SISZ", {static_cast<int32_t>(word)}))
          .append(PackedFloats("PXSZ", {1.0f, -1.0f}))
          .append(PackedFloats("PYSZ", {0.0f, 0.0f}))
          .append(PackedFloats("PZSZ", {0.0f, 0.5f}))
          .append(PackedFloats("NMSZ", {0, 0, 0, 0, 0.25f, 0}))
          .take();
  EXPECT_EQ(record, expected);

  // Read back into a new node of the same graph.
  ReadStream in(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, MakeTag("PROG"), in, &node), 0);
  QVSG_PROGMESH* back = static_cast<QVSG_PROGMESH*>(node);
  EXPECT_EQ(back->getBaseMesh(), base);
  // One reference comes from the mesh that was written and one from the mesh just read, because
  // the record stores only the base mesh's id and the reader finds the existing node by it.
  EXPECT_EQ(base->getRefCount(), 2);
  EXPECT_EQ(back->numVertices, 8);
  ASSERT_EQ(back->getSplits().getCount(), 1);
  const QVSG_VSPLIT& s = *QVSG_VSPLIT_LIST::splitAt(back->getSplits().begin(0));
  EXPECT_EQ(s.face, 4);
  EXPECT_EQ(s.corner, 2);
  EXPECT_EQ(s.offset, 3);
  EXPECT_EQ(s.code, 0x021);
  // Exact equality works here because 0.5 is the upper end of its block's range, as 0.25 is for
  // the normals below. Values between the ends need a tolerance.
  EXPECT_EQ(s.getVertexDelta(1).dz, 0.5f);
  ASSERT_EQ(s.getNumAllocatedWedgeDeltas(), 2);
  EXPECT_EQ(s.getWedgeDelta(1).ny, 0.25f);
}

// Without splits the list is cut short after its zero count, with no packed blocks at all. Base
// mesh id 0 stands for no base mesh and is accepted here, because there are no splits that would
// need one.
TEST(ProgressiveMeshRecordTest, EmptySplitListIsItsTagsOnly) {
  QVSG_SCENEGRAPH graph;
  QVSG_PROGMESH* mesh = qvzep_test::AddNode<QVSG_PROGMESH>(graph);
  const Bytes record = NodeRecord(*mesh);
  const Bytes expected = RecordBytes()
                             .tag("GEOM")
                             .nodeHeader(mesh->getId(), "PROG")
                             .tag("TRIM").i32(0)
                             .tag("NVRT").i32(0)
                             .tag("NWDG").i32(0)
                             .tag("NTRI").i32(0)
                             .tag("RSSP").i32(0)
                             .tag("SPLA").tag("NSPT").u32(0)
                             .take();
  EXPECT_EQ(record, expected);
  ReadStream in(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, MakeTag("PROG"), in, &node), 0);
  EXPECT_EQ(static_cast<QVSG_PROGMESH*>(node)->getBaseMesh(), nullptr);
  EXPECT_EQ(static_cast<QVSG_PROGMESH*>(node)->getSplits().getCount(), 0);
}

// A progressive mesh over the hexagon with every attribute the split list
// can carry and three splits of offsets -1, -2 and 5.
QVSG_PROGMESH* RichMesh(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH** baseOut) {
  QVSG_PROGMESH* mesh = NewProgressiveMesh(graph, baseOut);
  QVSG_TRIANGLEMESH* base = *baseOut;
  FillHexagon(*base);
  base->hasBones = 1;
  base->uvLayers = 2;
  base->hasRefTexCoords = 1;
  // Both signs are present because the record keeps an offset as sign and magnitude, not in two's
  // complement.
  const int offsets[3] = {-1, -2, 5};
  const uint16_t codes[3] = {0x003, 0x000, 0x3FF};
  for (int i = 0; i < 3; ++i) {
    QVSG_VSPLIT* split = MakeSplit(i, i % 3, offsets[i], codes[i]);
    split->getVertexDelta(0).dy = i == 1 ? 1.0f : 0.0f;
    // Gives 0, -3 and -6 for the three splits, so negative bone deltas have to survive the round
    // trip too.
    split->getVertexDelta(1).bones[2] = static_cast<int8_t>(-3 * i);
    split->getVertexDelta(1).weights[3] = i == 2 ? 0.5f : -0.5f;
    for (int k = 0; k < split->getNumAllocatedWedgeDeltas(); ++k) {
      QVSG_SWEDGE_DELTA& d = split->getWedgeDelta(k);
      // Alternating signs make the normal block span -1 to 1. That range of 2 is the widest in the
      // mesh and sets the tolerance used when the values are compared after reading.
      d.nx = (k % 2 == 0) ? 1.0f : -1.0f;
      d.u = (k % 3 == 0) ? 0.5f : 0.0f;
      d.v = 0.25f;
      d.refU = (k == 1) ? -0.75f : 0.0f;
      d.refV = 1.0f;
    }
    mesh->getSplits().append(split, 0);
  }
  // Has to come after the last append, since the reader refuses a record whose counts do not match
  // the base mesh plus its splits.
  SetFullDetailCounts(*mesh);
  return mesh;
}

TEST(ProgressiveMeshRecordTest, EveryFieldAndOffsetReadsBack) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = RichMesh(graph, &base);
  const Bytes record = NodeRecord(*mesh);
  // FindTag wants a reference to a five-char array, but the loop variable has decayed to a
  // pointer. The cast restores the array type and is valid only while each string here has exactly
  // four letters.
  for (const char* tag : {"BISZ", "BWSZ", "NMSZ", "UVSZ", "RMSZ"}) {
    EXPECT_GE(qvzep_test::FindTag(record, *reinterpret_cast<const char(*)[5]>(tag)), 0) << tag;
  }
  // Offsets -1 and -2: bit 9 and magnitudes 1 and 2; offset 5: magnitude 5.
  const int64_t words = qvzep_test::FindTag(record, "SISZ");
  ASSERT_GE(words, 0);
  std::vector<int32_t> unpacked(3);
  uint32_t length = 0;
  // The tag takes 4 bytes, then the u32 block length follows, so the packed data starts 8 bytes
  // after the tag's position.
  std::memcpy(&length, &record[static_cast<size_t>(words) + 4], 4);
  QVSG_COMPACT_ARRAY::unpackInts(&record[static_cast<size_t>(words) + 8], length, 32, 3, 4,
                                 unpacked.data());
  // The mask drops the corner and code bits and keeps the ten offset bits. For offset -1 these are
  // 0x200 | 1 = 0x201.
  EXPECT_EQ(unpacked[0] & 0x3FF, 0x201);
  EXPECT_EQ(unpacked[1] & 0x3FF, 0x202);
  EXPECT_EQ(unpacked[2] & 0x3FF, 5);
  // Two layers: per delta its (u, v) and then (0, 0).
  const int w = 3 + 2 + 6;
  // The three splits carry 3 + 2 + 6 = 11 wedge deltas, and two layers of (u, v) make 4 floats
  // each, so the block holds 44 floats.
  const std::vector<float> uv = qvzep_test::FloatBlock(record, "UVSZ", 4 * w);
  ASSERT_EQ(uv.size(), 4u * w);
  // (Packed floats come back within a 16-bit step of their block's range.)
  const float step = 0.5f / 65535.0f;
  // Delta 0 gives (0.5, 0.25) and then the zero pair of layer 1. Delta 1 starts with u = 0,
  // because only every third delta has a u of 0.5.
  const float expectedUv[6] = {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.25f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(uv[i], expectedUv[i], step) << i;

  ReadStream in(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, MakeTag("PROG"), in, &node), 0);
  const QVSG_VSPLIT_LIST& expected = mesh->getSplits();
  const QVSG_VSPLIT_LIST& got = static_cast<QVSG_PROGMESH*>(node)->getSplits();
  // The loop below ends on the expected list alone and advances g without a check, so equal
  // lengths have to be established first.
  ASSERT_EQ(got.getCount(), 3);
  for (QVSG_LISTNODE *e = expected.begin(0), *g = got.begin(0); e != expected.begin(1);
       e = e->next, g = g->next) {
    const QVSG_VSPLIT& a = *QVSG_VSPLIT_LIST::splitAt(e);
    const QVSG_VSPLIT& b = *QVSG_VSPLIT_LIST::splitAt(g);
    EXPECT_EQ(b.face, a.face);
    EXPECT_EQ(b.corner, a.corner);
    EXPECT_EQ(b.offset, a.offset);
    EXPECT_EQ(b.code, a.code);
    // Within a 16-bit step of each block's range (at most 2 here).
    const float step = 2.0f / 65535.0f;
    for (int d = 0; d < 2; ++d) {
      EXPECT_NEAR(b.getVertexDelta(d).dy, a.getVertexDelta(d).dy, step);
      for (int j = 0; j < 4; ++j) {
        // Bone deltas are integers and must match exactly, whereas the weights pass through 16-bit
        // packing and are compared with a tolerance.
        EXPECT_EQ(b.getVertexDelta(d).bones[j], a.getVertexDelta(d).bones[j]);
        EXPECT_NEAR(b.getVertexDelta(d).weights[j], a.getVertexDelta(d).weights[j], step);
      }
    }
    // Guards the loop below, which indexes the deltas of b by the count of a.
    ASSERT_EQ(b.getNumAllocatedWedgeDeltas(), a.getNumAllocatedWedgeDeltas());
    for (int k = 0; k < a.getNumAllocatedWedgeDeltas(); ++k) {
      const QVSG_SWEDGE_DELTA& x = a.getWedgeDelta(k);
      const QVSG_SWEDGE_DELTA& y = b.getWedgeDelta(k);
      EXPECT_NEAR(y.nx, x.nx, step);
      EXPECT_NEAR(y.u, x.u, step);
      EXPECT_NEAR(y.v, x.v, step);
      EXPECT_NEAR(y.refU, x.refU, step);
      EXPECT_NEAR(y.refV, x.refV, step);
    }
  }
}

TEST(ProgressiveMeshRecordTest, BaseWithoutBonesWritesNoBoneBlocks) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = RichMesh(graph, &base);
  // Only the flags of the base mesh are cleared; the splits still hold their bone, normal and
  // texture deltas. The missing blocks therefore show that the writer goes by the flags and not by
  // the data in the splits.
  base->hasBones = 0;
  base->uvLayers = 0;
  base->hasNormals = 0;
  base->hasRefTexCoords = 0;
  const Bytes record = NodeRecord(*mesh);
  for (const char* tag : {"BISZ", "BWSZ", "NMSZ", "UVSZ", "RMSZ"}) {
    EXPECT_LT(qvzep_test::FindTag(record, *reinterpret_cast<const char(*)[5]>(tag)), 0) << tag;
  }
  // The reader takes the flags from the base mesh and looks for none.
  ReadStream in(record);
  EXPECT_EQ(ReadNode(graph, MakeTag("PROG"), in), 0);
}

// --- A reader checks every count and index against the base mesh. ---

struct HostileCase {
  const char* what;
  std::function<void(QVSG_PROGMESH&, QVSG_TRIANGLEMESH&)> damage;  // before writing
  std::function<void(Bytes&, const QVSG_TRIANGLEMESH&)> patch;     // after writing
  // The code ReadNode should return: 3 where a count, index or block does not fit, 4 where the id
  // does not lead to a usable base mesh.
  int expected;
};

// Overwrites the four bytes behind a tag. The search position starts at -1, so the first search
// begins at byte 0 and each further one a byte past the last hit. The function returns void
// because ASSERT_GE needs that, and a failed assertion leaves only this helper, not the calling
// test.
void PatchU32After(Bytes& bytes, const char (&tag)[5], uint32_t value, int occurrence = 0) {
  int64_t at = -1;
  for (int i = 0; i <= occurrence; ++i) at = qvzep_test::FindTag(bytes, tag, static_cast<size_t>(at + 1));
  ASSERT_GE(at, 0);
  std::memcpy(&bytes[static_cast<size_t>(at) + 4], &value, 4);
}

// Walks i links from the first node without a bounds check, so i must be below the split count.
// RichMesh has three splits, which allows 0 to 2.
QVSG_VSPLIT& SplitAt(QVSG_PROGMESH& mesh, int i) {
  QVSG_LISTNODE* node = mesh.getSplits().begin(0);
  for (int k = 0; k < i; ++k) node = node->next;
  return *QVSG_VSPLIT_LIST::splitAt(node);
}

TEST(ProgressiveMeshRecordTest, ReaderRefusesWhatTheBaseMeshCannotCarry) {
  // Each entry breaks one thing in an otherwise valid RichMesh. One vertex too many, for example,
  // makes 11 where 7 + 3 = 10 is right. The patched vertex count 0xFFFFFFFF is read as a signed
  // value and becomes -1. Id 0, fine for an empty mesh, is refused here because the record has
  // splits.
  const HostileCase cases[] = {
      {"one vertex too many", [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { ++m.numVertices; }, nullptr, 3},
      {"one triangle too few", [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { --m.numTriangles; }, nullptr, 3},
      {"fewer wedges than the splits add",
       [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { m.numWedges -= 1; }, nullptr, 3},
      {"corner 3", [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { SplitAt(m, 1).corner = 3; }, nullptr, 3},
      {"face of a later level",
       [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { SplitAt(m, 1).face = 7; }, nullptr, 3},
      {"face 0xFFFF", [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { SplitAt(m, 2).face = 0xFFFF; }, nullptr, 3},
      {"wedge deltas short of the code",
       [](QVSG_PROGMESH& m, QVSG_TRIANGLEMESH&) { SplitAt(m, 2).setNumWedgeDeltas(2); }, nullptr, 3},
      {"bone block of the wrong length", nullptr,
       [](Bytes& b, const QVSG_TRIANGLEMESH&) { PatchU32After(b, "BISZ", 23); }, 3},
      {"split count far beyond the data", nullptr,
       [](Bytes& b, const QVSG_TRIANGLEMESH&) { PatchU32After(b, "NSPT", 0x7FFFFFFF); }, 3},
      {"negative vertex count", nullptr,
       [](Bytes& b, const QVSG_TRIANGLEMESH&) { PatchU32After(b, "NVRT", 0xFFFFFFFF); }, 3},
      {"base mesh id of no node", nullptr,
       [](Bytes& b, const QVSG_TRIANGLEMESH&) { PatchU32After(b, "TRIM", 77); }, 4},
      {"splits without a base mesh", nullptr,
       [](Bytes& b, const QVSG_TRIANGLEMESH&) { PatchU32After(b, "TRIM", 0); }, 4},
  };
  for (const HostileCase& c : cases) {
    // A new graph and mesh per case keep the damage of one case out of the next.
    QVSG_SCENEGRAPH graph;
    QVSG_TRIANGLEMESH* base = nullptr;
    QVSG_PROGMESH* mesh = RichMesh(graph, &base);
    // Damage goes in before the record is written so that the writer itself stores the bad value.
    // Patches change the finished bytes, for values the writer would not produce from this mesh.
    if (c.damage) c.damage(*mesh, *base);
    Bytes record = NodeRecord(*mesh);
    if (c.patch) c.patch(record, *base);
    ReadStream in(record);
    QVSG_NODE* node = nullptr;
    EXPECT_EQ(ReadNode(graph, MakeTag("PROG"), in, &node), c.expected) << c.what;
    // The node is used even though the read failed, so the test relies on ReadNode setting it in
    // that case as well. A refused record must leave no splits behind, not even those that came
    // before the bad one.
    EXPECT_EQ(static_cast<QVSG_PROGMESH*>(node)->getSplits().getCount(), 0) << c.what;
  }
}

TEST(ProgressiveMeshRecordTest, BaseMeshIdMustNameATriangleMesh) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = RichMesh(graph, &base);
  auto* group = qvzep_test::AddNode<QVSG_GROUPINGTRANSFORM>(graph);
  Bytes record = NodeRecord(*mesh);
  // This id does exist in the graph, so finding a node is not enough: its type has to be checked
  // before it is used as a base mesh. The code is the same 4 as for an id of no node.
  PatchU32After(record, "TRIM", group->getId());
  ReadStream in(record);
  EXPECT_EQ(ReadNode(graph, MakeTag("PROG"), in), 4);
  // Another progressive mesh is no base mesh either.
  Bytes again = NodeRecord(*mesh);
  PatchU32After(again, "TRIM", mesh->getId());
  ReadStream in2(again);
  EXPECT_EQ(ReadNode(graph, MakeTag("PROG"), in2), 4);
}

TEST(ProgressiveMeshRecordTest, TruncatedRecordsFailCleanly) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = RichMesh(graph, &base);
  const Bytes record = NodeRecord(*mesh);
  // Tries each proper prefix, from no bytes at all to one byte short of the whole. The full length
  // is left out because that record reads successfully.
  for (size_t n = 0; n < record.size(); ++n) {
    const Bytes cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
    ReadStream in(cut);
    QVSG_NODE* node = nullptr;
    const int code = ReadNode(graph, MakeTag("PROG"), in, &node);
    // Any non-zero code will do, since the item at which the data runs out differs with the
    // length.
    EXPECT_NE(code, 0) << n;
  }
}

TEST(ProgressiveMeshRecordTest, CopyGivesANewBaseMeshInTheReceivingGraph) {
  QVSG_SCENEGRAPH source;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = RichMesh(source, &base);
  mesh->name = MakeTag("HEAD");
  // The base mesh carries a held mesh and a curve.
  mesh->createReservedData();
  QVSG_PMESH_RESERVED* reserved = mesh->getReservedData();
  ASSERT_NE(reserved, nullptr);
  QVSG_TRIANGLEMESH* heldBase = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(source);
  FillHexagon(*heldBase);
  QVSG_PROGMESH* held = new QVSG_PROGMESH;  // held meshes are not in the pool
  // AddNode is not used for this mesh, so its scene graph has to be set by hand. Its base mesh, in
  // contrast, is an ordinary pool node of the source graph.
  held->setSceneGraph(&source);
  held->setBaseMesh(heldBase);
  reserved->setNumMeshes(1);
  reserved->setMesh(0, held);
  // Storing the held mesh marks its base mesh as belonging to reserved data. The copy is checked
  // for the same mark further down.
  EXPECT_EQ(heldBase->heldByReservedData, 1);
  reserved->setNumCurves(1);
  reserved->getCurve(0)->setFirstParam(0.25f);

  QVSG_SCENEGRAPH target;
  QVSG_PROGMESH* copy = qvzep_test::AddNode<QVSG_PROGMESH>(target);
  // Taken after the receiving node was added, so the node itself is already counted and the
  // difference later shows only what the copy brings in.
  const int32_t before = target.getNodePool().getCount();
  copy->copyForeignNode(mesh);
  EXPECT_EQ(copy->name, MakeTag("HEAD"));
  EXPECT_EQ(copy->numVertices, mesh->numVertices);
  EXPECT_EQ(copy->numWedges, mesh->numWedges);
  EXPECT_EQ(copy->numTriangles, mesh->numTriangles);
  EXPECT_EQ(copy->getSplits().getCount(), 3);
  // The copied list has to point at its new mesh; an owner carried over from the source would tie
  // it to the other graph's node.
  EXPECT_EQ(copy->getSplits().getOwner(), copy);
  ASSERT_NE(copy->getBaseMesh(), nullptr);
  EXPECT_NE(copy->getBaseMesh(), base);
  EXPECT_EQ(copy->getBaseMesh()->getSceneGraph(), &target);
  // Only the copy refers to the new base mesh, so no extra reference may remain from building it.
  EXPECT_EQ(copy->getBaseMesh()->getRefCount(), 1);
  // Six is the triangle count of the bare hexagon: the base mesh is copied at its coarsest level,
  // without the splits applied.
  EXPECT_EQ(copy->getBaseMesh()->triangles.getNumTriangles(), 6);
  // The base mesh and the held mesh's base mesh: two new pool entries.
  EXPECT_EQ(target.getNodePool().getCount(), before + 2);
  QVSG_PMESH_RESERVED* copied = copy->getReservedData();
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->getMesh(0), nullptr);
  // The held mesh's base must also be a node of the target graph and not a pointer back into the
  // source.
  EXPECT_EQ(copied->getMesh(0)->getBaseMesh()->getSceneGraph(), &target);
  EXPECT_EQ(copied->getMesh(0)->getBaseMesh()->heldByReservedData, 1);
  EXPECT_EQ(copied->getCurve(0)->getFirstParam(), 0.25f);
  // Both iterate to the same mesh.
  QVSG_PMESHITER a(mesh);
  QVSG_PMESHITER b(copy);
  // Compares level and triangle count only, as a check that base mesh, splits and counts of the
  // copy work together in an iterator.
  EXPECT_EQ(a.getLevel(), b.getLevel());
  EXPECT_EQ(a.getTriangleCount(), b.getTriangleCount());
}

}  // namespace
