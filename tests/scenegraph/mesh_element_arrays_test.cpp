/*
 * Tests the vertex, wedge and triangle arrays of a mesh, first in memory and then as stream
 * records. The record tests either send a filled mesh through RoundTrip or build a record byte by
 * byte to reach forms and counts the writers do not produce. Flags on the owning mesh decide which
 * attributes a record carries, so a target mesh needs the same flags before it reads. Writer and
 * reader must also agree on the verbose or the compact form, since the stream holds that choice
 * and the tests set it on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scenegraph/core.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::Append;
using qvzep_test::AppendU32;
using qvzep_test::StreamBuffer;

// Copying with memcpy allows any alignment of the offset. The caller must make sure that four
// bytes exist there; the value is taken in the byte order of the host.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

TEST(MeshElementsTest, NormalizeWeights) {
  QVSG_VERTEX zero;
  // The weights sum to zero here, so dividing by the sum would give NaN; they must stay zero
  // instead.
  zero.normalizeWeights();
  for (float w : zero.weights) EXPECT_EQ(w, 0.0f);
  QVSG_VERTEX two;
  two.weights[0] = two.weights[1] = 1.0f;
  two.normalizeWeights();
  EXPECT_EQ(two.weights[0], 0.5f);
  EXPECT_EQ(two.weights[1], 0.5f);
  EXPECT_EQ(two.weights[2], 0.0f);
}

// An index of -1 means that nothing is assigned yet, which keeps a new record from pointing at
// element 0 by accident.
TEST(MeshElementsTest, ConstructedRecords) {
  const QVSG_WEDGE w;
  EXPECT_EQ(w.vertex, -1);
  EXPECT_EQ(w.uv[3].v, 0.0f);
  const QVSG_TRIANGLE t;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(t.vertices[c], -1);
    EXPECT_EQ(t.wedges[c], -1);
    EXPECT_EQ(t.neighbours[c], -1);
    EXPECT_EQ(t.edges[c], -1);
  }
  QVSG_VERTEX v;
  // Each bone takes one byte of the packed word. Of 0x1AB only the low byte 0xAB is kept, in bits
  // 16 to 23, and 7 goes to bits 0 to 7, giving 0x00AB0007 with no spill into the byte of bone 3.
  v.setBone(2, 0x1AB);
  v.setBone(0, 7);
  EXPECT_EQ(v.bones, 0x00AB0007u);
  EXPECT_EQ(v.getBone(2), 0xAB);
}

// Neighbour c and edge c lie opposite vertex c, not next to it. The values differ by array and
// corner, so an answer from the wrong array or corner cannot match. The -1 at corner 1 is a border
// side, and it can be searched for like any other neighbour.
TEST(MeshElementsTest, TriangleCornerQueries) {
  QVSG_TRIANGLE t;
  const int32_t vertices[3] = {10, 11, 12};
  const int32_t wedges[3] = {20, 21, 22};
  const int32_t neighbours[3] = {30, -1, 32};
  const int32_t edges[3] = {40, 41, 42};
  for (int c = 0; c < 3; ++c) {
    t.setVertex(c, vertices[c]);
    t.wedges[c] = wedges[c];
    t.setNeighbour(c, neighbours[c]);
    t.setEdge(c, edges[c]);
  }
  EXPECT_EQ(t.findVertexCorner(12), 2);
  EXPECT_EQ(t.findVertexCorner(13), -1);
  EXPECT_EQ(t.findNeighbourCorner(-1), 1);
  EXPECT_EQ(t.findEdgeCorner(41), 1);
  EXPECT_EQ(t.findThirdCorner(10, 12), 1);
  EXPECT_EQ(t.getThirdVertex(12, 11), 10);
  EXPECT_EQ(t.getWedgeAtVertex(11), 21);
  EXPECT_EQ(t.getWedgeAtVertex(99), -1);
  EXPECT_EQ(t.getNeighbourOppositeVertex(12), 32);
  EXPECT_EQ(t.getEdgeOppositeVertex(10), 40);
  // Vertices 10 and 11 are corners 0 and 1, so the side between them belongs to corner 2, whose
  // neighbour is 32.
  EXPECT_EQ(t.getNeighbourAcross(10, 11), 32);
  EXPECT_EQ(t.getVertexOppositeEdge(42), 12);
  EXPECT_EQ(t.getVertexOppositeNeighbour(30), 10);
  EXPECT_EQ(t.getEdgeToNeighbour(32), 42);
}

TEST(VertexArrayTest, ShrinkingAndGrowingWithinTheCapacityKeepsTheVertices) {
  QVSG_VERTEX_ARRAY array;
  ASSERT_TRUE(array.resize(4));
  for (int32_t i = 0; i < 4; ++i) {
    QVSG_VERTEX v;
    v.x = static_cast<float>(i + 1);
    v.bones = 0x01020304u * static_cast<uint32_t>(i);
    array.setVertex(i, v);
  }
  // Shrinking changes only the count: growing back to 4 must bring vertices 1 to 3 back with their
  // old contents.
  ASSERT_TRUE(array.resize(1));
  ASSERT_TRUE(array.resize(4));
  QVSG_VERTEX v;
  array.getVertex(&v, 3);
  EXPECT_EQ(v.x, 4.0f);
  EXPECT_EQ(v.bones, 0x01020304u * 3u);
  // Growing past the four vertices held so far must carry the old ones over and start the new ones
  // at zero.
  ASSERT_TRUE(array.resize(6));
  array.getVertex(&v, 5);
  EXPECT_EQ(v.x, 0.0f);
  array.getVertex(&v, 2);
  EXPECT_EQ(v.x, 3.0f);
  // A negative size is refused and the array keeps its six vertices.
  EXPECT_FALSE(array.resize(-1));
  EXPECT_EQ(array.getNumVertices(), 6);
}

class WedgeLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh.hasNormals = 1;
    mesh.uvLayers = 2;
    // The two arguments together cover 3 x 10 = 30 vertices, numbers 0 to 29. This has to come
    // before findOrAdd, which refuses every wedge while there are no buckets.
    ASSERT_TRUE(mesh.wedges.initBuckets(3, 10));
    stored.vertex = 4;
    stored.nx = 0.25f;
    stored.uv[0] = {0.5f, 0.5f};
    stored.uv[1] = {0.1f, 0.2f};
    ASSERT_EQ(mesh.wedges.findOrAdd(stored), 0);
  }
  QVSG_TRIANGLEMESH mesh;
  QVSG_WEDGE stored;
};

// The lookup compares with a tolerance: a normal that is off by 0.000005 still finds wedge 0,
// while the next test shows that 0.00002 is too much.
TEST_F(WedgeLookupTest, NearlyEqualCornersOfOneVertexMerge) {
  QVSG_WEDGE w = stored;
  w.nx += 0.000005f;
  EXPECT_EQ(mesh.wedges.findOrAdd(w), 0);
  w.uv[1] = {0.9f, 0.9f};  // layers above 0 are not compared
  EXPECT_EQ(mesh.wedges.findOrAdd(w), 0);
  w.refU = 3.0f;           // no reference coordinates in this mesh
  EXPECT_EQ(mesh.wedges.findOrAdd(w), 0);
  EXPECT_EQ(mesh.wedges.getNumWedges(), 1);
}

// Each candidate differs from the stored wedge in one property only, so each new index proves that
// this property alone separates wedges. The last lookup shows that the first wedge is still found
// after the additions.
TEST_F(WedgeLookupTest, DifferentCornersAreAdded) {
  QVSG_WEDGE w = stored;
  w.nx += 0.00002f;
  EXPECT_EQ(mesh.wedges.findOrAdd(w), 1);
  QVSG_WEDGE other = stored;
  other.vertex = 5;  // same bucket, another vertex
  EXPECT_EQ(mesh.wedges.findOrAdd(other), 2);
  QVSG_WEDGE uv = stored;
  uv.uv[0].v = 0.501f;
  EXPECT_EQ(mesh.wedges.findOrAdd(uv), 3);
  EXPECT_EQ(mesh.wedges.findOrAdd(stored), 0);
  EXPECT_EQ(mesh.wedges.getNumWedges(), 4);
  QVSG_WEDGE out;
  mesh.wedges.getWedge(&out, 2);
  EXPECT_EQ(out.vertex, 5);
}

TEST_F(WedgeLookupTest, VerticesOutsideTheBucketsAreRefused) {
  QVSG_WEDGE w = stored;
  w.vertex = 30;
  EXPECT_EQ(mesh.wedges.findOrAdd(w), -1);
  w.vertex = -1;
  EXPECT_EQ(mesh.wedges.findOrAdd(w), -1);
  // Freeing the buckets ends lookups but keeps the wedges, so even the stored wedge is refused
  // while the count stays 1.
  mesh.wedges.freeBuckets();
  EXPECT_EQ(mesh.wedges.findOrAdd(stored), -1);
  EXPECT_EQ(mesh.wedges.getNumWedges(), 1);
}

// A mesh of n vertices, n wedges and n - 2 fan triangles with every
// attribute set to distinct values.
void FillAttributes(QVSG_TRIANGLEMESH& mesh, int32_t n) {
  // The arrays are sized first because the setters below fill existing elements. A fan over n
  // wedges has n - 2 triangles, so n must be at least 3 to get one.
  mesh.vertices.resize(n);
  mesh.wedges.resize(n);
  mesh.triangles.resize(n - 2);
  for (int32_t i = 0; i < n; ++i) {
    QVSG_VERTEX v;
    v.x = 0.5f * static_cast<float>(i);
    v.y = 7.0f;  // the same for all
    v.z = static_cast<float>(std::sin(i));
    mesh.vertices.setVertex(i, v);
    QVSG_WEDGE w;
    // The vertex order is reversed, for n = 5 as 4, 3, 2, 1, 0. With wedge i at vertex i, a reader
    // that lost the indices and fell back to the identity would go unnoticed.
    w.vertex = n - 1 - i;
    w.nx = static_cast<float>(std::cos(i));
    w.ny = -0.25f;
    w.nz = 0.01f * static_cast<float>(i);
    for (int layer = 0; layer < 4; ++layer) {
      w.uv[layer] = {0.1f * static_cast<float>(layer) + 0.01f * static_cast<float>(i), 0.3f};
    }
    w.refU = 0.02f * static_cast<float>(i);
    w.refV = 1.0f - w.refU;
    mesh.wedges.setWedge(i, w);
  }
  // Triangle t joins wedges 0, t + 1 and t + 2, so the last one, t = n - 3, ends at wedge n - 1.
  // Only wedges are set; the vertex, neighbour and edge indices stay -1.
  for (int32_t t = 0; t + 2 < n; ++t) {
    QVSG_TRIANGLE triangle;
    triangle.wedges[0] = 0;
    triangle.wedges[1] = t + 1;
    triangle.wedges[2] = t + 2;
    mesh.triangles.setTriangle(t, triangle);
  }
}

// Writes the three element records and reads them into another mesh with
// the same flags.
int RoundTrip(QVSG_TRIANGLEMESH& source, QVSG_TRIANGLEMESH& target, bool verbose) {
  StreamBuffer buffer;
  // The form has to be chosen before the first record is written, and the reader gets the same
  // choice below.
  buffer.writer().setVerbose(verbose);
  EXPECT_EQ(source.vertices.write(buffer.writer()), kReadOk);
  EXPECT_EQ(source.wedges.write(buffer.writer()), kReadOk);
  EXPECT_EQ(source.triangles.write(buffer.writer()), kReadOk);
  EXPECT_FALSE(buffer.writer().hasFailed());
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  reader.setVerbose(verbose);
  // The records follow each other without gaps, so after a failed read the next one would start at
  // an unknown position. The first code that is not kReadOk is returned.
  int code = target.vertices.read(reader);
  if (code == kReadOk) code = target.wedges.read(reader);
  if (code == kReadOk) code = target.triangles.read(reader);
  return code;
}

// Call this before reading into the target: its flags tell the reader which blocks to expect, so a
// difference would make it misread a valid record.
void CopyFlags(const QVSG_TRIANGLEMESH& from, QVSG_TRIANGLEMESH& to) {
  to.hasNormals = from.hasNormals;
  to.uvLayers = from.uvLayers;
  to.hasRefTexCoords = from.hasRefTexCoords;
  to.reservedVertexKind = from.reservedVertexKind;
  to.reservedWedgeKind = from.reservedWedgeKind;
  to.reservedTriangleKind = from.reservedTriangleKind;
}

// The verbose form keeps floats unchanged, hence the exact comparisons where the compact test
// below allows an error.
TEST(ElementRecordTest, VerboseRecordsRoundTripExactly) {
  QVSG_TRIANGLEMESH source;
  source.hasNormals = 1;
  source.uvLayers = 3;
  FillAttributes(source, 9);
  QVSG_TRIANGLEMESH target;
  CopyFlags(source, target);
  ASSERT_EQ(RoundTrip(source, target, true), kReadOk);
  ASSERT_EQ(target.vertices.getNumVertices(), 9);
  ASSERT_EQ(target.wedges.getNumWedges(), 9);
  ASSERT_EQ(target.triangles.getNumTriangles(), 7);
  for (int32_t i = 0; i < 9; ++i) {
    const QVSG_VERTEX& a = source.vertices.getData()[i];
    const QVSG_VERTEX& b = target.vertices.getData()[i];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.z, b.z);
    const QVSG_WEDGE& wa = *source.wedges.at(i);
    const QVSG_WEDGE& wb = *target.wedges.at(i);
    EXPECT_EQ(wa.vertex, wb.vertex);
    EXPECT_EQ(wa.nx, wb.nx);
    EXPECT_EQ(wa.uv[2].u, wb.uv[2].u);
    EXPECT_EQ(wb.uv[3].u, 0.0f);  // layer beyond uvLayers
  }
  // Triangle 6 of the nine-wedge fan is (0, 7, 8).
  EXPECT_EQ(target.triangles.getData()[6].wedges[2], 8);
}

TEST(ElementRecordTest, CompactRecordsComeBackWithinTheQuantisationStep) {
  QVSG_TRIANGLEMESH source;
  source.hasNormals = 1;
  source.uvLayers = 4;
  source.hasRefTexCoords = 1;
  FillAttributes(source, 40);
  QVSG_TRIANGLEMESH target;
  CopyFlags(source, target);
  ASSERT_EQ(RoundTrip(source, target, false), kReadOk);
  // The compact form spreads the range of a coordinate over 65535 steps. Here x runs from 0 to 0.5
  // * 39 = 19.5, so one step is about 0.0003; the factor 1.0001 below leaves room for float
  // rounding.
  const double xStep = 0.5 * 39 / 65535.0;
  for (int32_t i = 0; i < 40; ++i) {
    const QVSG_VERTEX& a = source.vertices.getData()[i];
    const QVSG_VERTEX& b = target.vertices.getData()[i];
    EXPECT_LE(std::fabs(a.x - b.x), xStep * 1.0001);
    // A range of zero has no step to divide by, so the constant must come back exactly.
    EXPECT_EQ(b.y, 7.0f);  // a coordinate that is the same everywhere
    // A sine spans at most 2, which bounds the step without computing the real range. The same
    // holds for the cosine in nx, and 1 bounds the texture coordinates.
    EXPECT_LE(std::fabs(a.z - b.z), 2.0 / 65535.0);
    const QVSG_WEDGE& wa = *source.wedges.at(i);
    const QVSG_WEDGE& wb = *target.wedges.at(i);
    EXPECT_EQ(wa.vertex, wb.vertex);
    EXPECT_LE(std::fabs(wa.nx - wb.nx), 2.0 / 65535.0);
    EXPECT_LE(std::fabs(wa.uv[3].u - wb.uv[3].u), 1.0 / 65535.0);
    EXPECT_LE(std::fabs(wa.refV - wb.refV), 1.0 / 65535.0);
  }
  for (int32_t t = 0; t < 38; ++t) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(target.triangles.getData()[t].wedges[c], source.triangles.getData()[t].wedges[c]);
    }
  }
}

TEST(ElementRecordTest, AWedgeRecordWithoutAttributesHoldsTheIndexBlockOnly) {
  QVSG_TRIANGLEMESH mesh;
  FillAttributes(mesh, 5);
  StreamBuffer buffer;
  ASSERT_EQ(mesh.wedges.write(buffer.writer()), kReadOk);
  const std::vector<uint8_t>& bytes = buffer.bytes();
  std::vector<uint8_t> head;
  Append(head, "WDGA");
  Append(head, "NWDG");
  AppendU32(head, 5);
  Append(head, "IXSZ");
  ASSERT_GE(bytes.size(), head.size() + 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), head);
  // Four items of four bytes make the 16-byte head, and the block size follows at offset 16. The
  // record must end 20 bytes plus that size in, so no attribute block can follow.
  EXPECT_EQ(bytes.size(), 20u + U32At(bytes, 16));
}

TEST(ElementRecordTest, AnEmptyIndexBlockMeansWedgeIBelongsToVertexI) {
  std::vector<uint8_t> record;
  Append(record, "WDGA");
  Append(record, "NWDG");
  AppendU32(record, 3);
  Append(record, "IXSZ");
  AppendU32(record, 0);
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(record.data(), static_cast<uint32_t>(record.size()));
  QVSG_WEDGE_ARRAY wedges;
  ASSERT_EQ(wedges.read(stream), kReadOk);
  EXPECT_FALSE(wedges.getHasVertexIndices());
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(wedges.at(i)->vertex, i);
  // Writing what was read must give the same bytes: the array remembers that its indices were
  // implicit and does not expand them.
  StreamBuffer again;
  ASSERT_EQ(wedges.write(again.writer()), kReadOk);
  EXPECT_EQ(again.bytes(), record);
  // Once a wedge has another vertex, the indices are written.
  wedges.at(2)->vertex = 0;
  StreamBuffer edited;
  ASSERT_EQ(wedges.write(edited.writer()), kReadOk);
  QVSG_WEDGE_ARRAY back;
  ASSERT_EQ(back.read(edited.reader()), kReadOk);
  // Changing one wedge makes the whole index block explicit, so wedge 1 must also come back with
  // the vertex it had by default.
  EXPECT_TRUE(back.getHasVertexIndices());
  EXPECT_EQ(back.at(2)->vertex, 0);
  EXPECT_EQ(back.at(1)->vertex, 1);
}

TEST(ElementRecordTest, VerboseWedgesAlwaysCarryTheirIndices) {
  // An array without explicit indices writes them in the verbose form, so
  // that a fresh array reads the record back.
  QVSG_WEDGE_ARRAY wedges;
  wedges.resize(3);
  for (int32_t i = 0; i < 3; ++i) wedges.at(i)->vertex = i;
  // Clearing the flag fits the data, since each wedge already has the vertex of its own number.
  // The verbose writer must put the indices down in spite of it.
  wedges.setHasVertexIndices(false);
  StreamBuffer buffer;
  buffer.writer().setVerbose(true);
  ASSERT_EQ(wedges.write(buffer.writer()), kReadOk);
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  reader.setVerbose(true);
  QVSG_WEDGE_ARRAY back;
  ASSERT_EQ(back.read(reader), kReadOk);
  EXPECT_TRUE(back.getHasVertexIndices());
  EXPECT_EQ(back.at(2)->vertex, 2);
}

TEST(ElementRecordTest, AVerboseRecordWithoutIndicesStillReads) {
  std::vector<uint8_t> record;
  Append(record, "WDGA");
  Append(record, "NWDG");
  AppendU32(record, 2);
  Append(record, "NORM");
  // Two wedges with three normal components each need six floats, and the block follows the count
  // directly where the indices could have stood.
  for (int i = 0; i < 6; ++i) AppendU32(record, 0x3F800000u);  // 1.0f
  QVSG_TRIANGLEMESH mesh;
  mesh.hasNormals = 1;
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(record.data(), static_cast<uint32_t>(record.size()));
  // The form is set after the buffer because setReadBuffer switches the verbose form off.
  stream.setVerbose(true);
  ASSERT_EQ(mesh.wedges.read(stream), kReadOk);
  EXPECT_FALSE(mesh.wedges.getHasVertexIndices());
  EXPECT_EQ(mesh.wedges.at(1)->vertex, 1);
  EXPECT_EQ(mesh.wedges.at(1)->nz, 1.0f);
}

// The reserved kinds add blocks inside the wedge and triangle records. If writer and reader
// disagreed about the wedge block, the triangle record behind it would start at the wrong byte, so
// a complete round trip in both forms checks that they match.
TEST(ElementRecordTest, ReservedWedgeAndTriangleKindsWriteTheBlocksTheirReadersExpect) {
  for (bool verbose : {false, true}) {
    QVSG_TRIANGLEMESH source;
    source.reservedWedgeKind = 3;
    source.reservedTriangleKind = 5;
    FillAttributes(source, 4);
    QVSG_TRIANGLEMESH target;
    CopyFlags(source, target);
    EXPECT_EQ(RoundTrip(source, target, verbose), kReadOk) << verbose;
    EXPECT_EQ(target.triangles.getNumTriangles(), 2);
  }
}

// The mesh names a reserved kind but never gets data for it. The writer must still put down a
// block that the reader can pass over to reach the wedge record.
TEST(ElementRecordTest, AReservedVertexKindWithoutDataWritesAnEmptyPayload) {
  QVSG_TRIANGLEMESH source;
  source.reservedVertexKind = 2;
  FillAttributes(source, 4);
  QVSG_TRIANGLEMESH target;
  CopyFlags(source, target);
  ASSERT_EQ(RoundTrip(source, target, false), kReadOk);
}

TEST(ElementRecordTest, TooManyTextureLayersAreNeitherWrittenNorRead) {
  QVSG_TRIANGLEMESH mesh;
  FillAttributes(mesh, 4);
  // Set after the mesh is filled, as a wedge is filled with four layers only. The check has to
  // come before any output, so that a refusal leaves no half-written record behind.
  mesh.uvLayers = 5;
  StreamBuffer buffer;
  EXPECT_EQ(mesh.wedges.write(buffer.writer()), kReadUnexpectedTag);
  EXPECT_TRUE(buffer.bytes().empty());
}

// Element counts that the data cannot hold.
struct HostileCount {
  // This becomes the name of the test case, so it must be unique and made of letters and digits.
  const char* name;
  // Both tags must be exactly four characters long: the test reads them as arrays of five,
  // counting the closing zero.
  const char* recordTag;
  const char* countTag;
  int32_t count;
  bool verbose;
};

class HostileCountTest : public ::testing::TestWithParam<HostileCount> {};

TEST_P(HostileCountTest, FailsWithoutAllocatingForIt) {
  const HostileCount& c = GetParam();
  std::vector<uint8_t> record;
  // Append takes a character array of known size, and a pointer in the table has lost that size,
  // so it is cast back to the array it points to.
  Append(record, *reinterpret_cast<const char(*)[5]>(c.recordTag));
  Append(record, *reinterpret_cast<const char(*)[5]>(c.countTag));
  AppendU32(record, static_cast<uint32_t>(c.count));
  // Sixteen bytes of data follow the count, so the verbose cases fail for their size and not for
  // an empty stream. Two vertices of three floats, for example, would need 24 bytes.
  for (int i = 0; i < 16; ++i) record.push_back(0);
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH mesh;
  mesh.setSceneGraph(&graph);
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(record.data(), static_cast<uint32_t>(record.size()));
  stream.setVerbose(c.verbose);
  int code = kReadOk;
  // Exactly one array reads the record. The code starts as kReadOk, so a tag that matches none of
  // the three would fail the check below.
  if (std::strcmp(c.recordTag, "VTXA") == 0) code = mesh.vertices.read(stream);
  if (std::strcmp(c.recordTag, "WDGA") == 0) code = mesh.wedges.read(stream);
  if (std::strcmp(c.recordTag, "TRIA") == 0) code = mesh.triangles.read(stream);
  EXPECT_EQ(code, kReadUnexpectedTag);
  EXPECT_TRUE(stream.hasFailed());
}

// Verbose counts can be checked against the bytes left. Compact ones cannot, because an empty
// index block is valid for several wedges, so those cases rely on a fixed limit: 1 << 23 vertices
// is already too many.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileCountTest,
    ::testing::Values(HostileCount{"NegativeVertices", "VTXA", "NVRT", -1, false},
                      HostileCount{"VerboseVerticesBeyondTheData", "VTXA", "NVRT", 2, true},
                      HostileCount{"VerticesBeyondTheLimit", "VTXA", "NVRT", 1 << 23, false},
                      HostileCount{"NegativeWedges", "WDGA", "NWDG", INT32_MIN, false},
                      HostileCount{"VerboseWedgesBeyondTheData", "WDGA", "NWDG", 5, true},
                      HostileCount{"TrianglesBeyondTheLimit", "TRIA", "NTRI", INT32_MAX, false},
                      HostileCount{"VerboseTrianglesBeyondTheData", "TRIA", "NTRI", 2, true}),
    [](const ::testing::TestParamInfo<HostileCount>& info) { return info.param.name; });

TEST(ElementRecordTest, TheGraphsAllowanceBoundsAllMeshesTogether) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH mesh;
  mesh.setSceneGraph(&graph);
  // This uses up all but 10 of the elements that the graph allows for reading, so a record of 11
  // triangles must be refused although the number is small in itself.
  ASSERT_TRUE(graph.takeReadAllowance(QVSG_SCENEGRAPH::kReadElementAllowance - 10));
  std::vector<uint8_t> record;
  Append(record, "TRIA");
  Append(record, "NTRI");
  AppendU32(record, 11);
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_EQ(mesh.triangles.read(stream), kReadUnexpectedTag);
  // A reset gives back the full allowance, so the same 11 elements can be taken now.
  graph.resetReadAllowance();
  EXPECT_TRUE(graph.takeReadAllowance(11));
}

}  // namespace
