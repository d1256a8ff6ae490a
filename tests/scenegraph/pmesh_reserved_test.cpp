// The progressive-mesh data a base mesh carries: held progressive meshes and
// mesh curves, their payload, its reader's checks and its copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/pmesh_builders.h"
#include "support/pmesh_records.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::RecordBytes;
using Bytes = std::vector<uint8_t>;

// Returns the bytes the data really writes, not the number it announces. The buffer has 16 spare
// bytes beyond getDataSize, so a small excess shows up as a longer result instead of a failed
// write. Compression is off so that the result can be compared with records built by hand.
Bytes Payload(QVSG_PMESH_RESERVED& data) {
  Bytes bytes(static_cast<size_t>(data.getDataSize()) + 16, 0xEE);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.setCompression(false);
  data.writeData(stream);
  EXPECT_FALSE(stream.hasFailed());
  bytes.resize(static_cast<size_t>(stream.getSize()));
  return bytes;
}

// A triangle mesh of the graph with one triangle, as a held mesh's base.
QVSG_TRIANGLEMESH* SmallMesh(QVSG_SCENEGRAPH& graph) {
  QVSG_TRIANGLEMESH* mesh = AddNode<QVSG_TRIANGLEMESH>(graph);
  qvzep_test::FillBaseMesh(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {2, 0}},
                           {{0, 1, 2}});
  return mesh;
}

// A held mesh (not in the pool) over a new small base mesh.
QVSG_PROGMESH* HeldMesh(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH** baseOut = nullptr) {
  QVSG_TRIANGLEMESH* base = SmallMesh(graph);
  // The caller owns this mesh until it passes it to setMesh, which takes it over. The counts are
  // filled in by hand to match the base mesh, because no build or read has set them.
  QVSG_PROGMESH* mesh = new QVSG_PROGMESH;
  mesh->setSceneGraph(&graph);
  mesh->setBaseMesh(base);
  mesh->numVertices = 3;
  mesh->numWedges = 3;
  mesh->numTriangles = 1;
  if (baseOut != nullptr) *baseOut = base;
  return mesh;
}

// The reserved data of a new mesh of the graph.
QVSG_PMESH_RESERVED* NewData(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH** ownerOut = nullptr) {
  QVSG_TRIANGLEMESH* owner = SmallMesh(graph);
  // Setting kind 1 makes the owner mesh create the data object, so callers get a pointer into the
  // owner and must not delete it.
  owner->setReservedDataType(1);
  if (ownerOut != nullptr) *ownerOut = owner;
  return QVSG_PMESH_RESERVED::of(*owner);
}

TEST(PmeshReservedTest, EmptyDataIsTwentyFourBytes) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getType(), MakeTag("PMRD"));
  // Three pairs of a 4-byte tag and a 4-byte count make 24 bytes; an empty payload still carries
  // the three pairs.
  EXPECT_EQ(data->getDataSize(), 24);
  EXPECT_EQ(Payload(*data), RecordBytes().tag("NMSH").i32(0).tag("NCRV").i32(0).tag("R2SZ").i32(0).take());
  // This type cannot be made from its tag like a node; it comes into being through the mesh that
  // carries it.
  EXPECT_EQ(QVSG_NODE::createNode(MakeTag("PMRD")), nullptr);
}

TEST(PmeshReservedTest, CurvesReadBackBitForBit) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  data->setNumCurves(2);
  ASSERT_EQ(data->getNumCurves(), 2);
  QVSG_PMESH_CURVE* curve = data->getCurve(1);
  EXPECT_EQ(curve->getFirstCount(), 0);
  uint32_t oddBits = 0x7FC12345u;  // a NaN with a payload
  // The bits are copied in directly because passing a NaN around as a float may change its
  // payload.
  std::memcpy(&curve->firstParam, &oddBits, 4);
  curve->setSecondParam(-0.0f);
  curve->value3 = 0xDEADBEEFu;
  curve->value4 = 7;
  curve->setFirstCount(-12);
  curve->secondCount = 99;
  curve->meshIndex = 1;
  const Bytes bytes = Payload(*data);
  // A curve is seven 4-byte fields, 28 bytes, so two of them bring the payload to 24 + 56 = 80
  // bytes.
  EXPECT_EQ(bytes.size(), 24u + 2 * 28);
  QVSG_SCENEGRAPH other;
  QVSG_PMESH_RESERVED* back = NewData(other);
  EXPECT_EQ(back->readData(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  ASSERT_EQ(back->getNumCurves(), 2);
  // Compared as bytes because float comparison fails here both ways: a NaN is unequal to itself,
  // and -0.0 equals 0.0 although the bits differ.
  EXPECT_EQ(std::memcmp(back->getCurve(1), curve, sizeof(QVSG_PMESH_CURVE)), 0);
  EXPECT_EQ(back->getCurve(1)->getSecondCount(), 99);
  EXPECT_TRUE(std::signbit(back->getCurve(1)->getSecondParam()));
}

TEST(PmeshReservedTest, SkipsTheBytesAnR2szCountAnnounces) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  const Bytes bytes = RecordBytes()
                          .tag("NMSH").i32(0)
                          .tag("NCRV").i32(1).f32(1.5f).f32(2.5f).u32(3).u32(4).i32(5).i32(6).i32(0)
                          .tag("R2SZ").i32(5).u8(1).u8(2).u8(3).u8(4).u8(5)
                          .take();
  EXPECT_EQ(data->readData(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  ASSERT_EQ(data->getNumCurves(), 1);
  EXPECT_EQ(data->getCurve(0)->getSecondParam(), 2.5f);
  Bytes missing = bytes;
  // Now four bytes follow a count of five. Skipped bytes must still be present, or the read fails
  // with 3.
  missing.pop_back();
  EXPECT_EQ(data->readData(missing.data(), static_cast<int32_t>(missing.size())), 3);
}

TEST(PmeshReservedTest, SettingMeshesDeletesTheOnesReplaced) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  QVSG_TRIANGLEMESH* firstBase = nullptr;
  QVSG_TRIANGLEMESH* secondBase = nullptr;
  data->setNumMeshes(2);
  EXPECT_EQ(data->getMesh(0), nullptr);
  data->setMesh(0, HeldMesh(graph, &firstBase));
  EXPECT_EQ(firstBase->heldByReservedData, 1);
  EXPECT_EQ(firstBase->getRefCount(), 1);
  data->setMesh(0, HeldMesh(graph, &secondBase));  // the first is deleted
  // The base mesh is a node of the graph and outlives the held mesh, so its count can still be
  // read; a count of 0 shows that the deleted mesh gave up its reference.
  EXPECT_EQ(firstBase->getRefCount(), 0);
  EXPECT_EQ(secondBase->getRefCount(), 1);
  data->setNumMeshes(0);
  EXPECT_EQ(secondBase->getRefCount(), 0);
  EXPECT_EQ(data->getNumMeshes(), 0);
  // setMesh takes ownership even when it cannot store the mesh, so the caller must not use or
  // delete the mesh afterwards, whatever the index was.
  data->setMesh(3, HeldMesh(graph, &firstBase));  // no such entry: deleted
  EXPECT_EQ(data->getMesh(3), nullptr);
}

TEST(PmeshReservedTest, HeldMeshesAndEmptyEntriesReadBack) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  QVSG_TRIANGLEMESH* heldBase = nullptr;
  // Entry 0 stays empty on purpose: an empty entry has to be written too, or the mesh at index 1
  // would come back at index 0.
  data->setNumMeshes(2);
  data->setMesh(1, HeldMesh(graph, &heldBase));
  data->setNumCurves(1);
  // The index is stored as it is. With two meshes, 2 is not an index getMesh has an entry for, and
  // it still reads back unchanged.
  data->getCurve(0)->meshIndex = 2;
  const Bytes bytes = Payload(*data);
  EXPECT_EQ(static_cast<int>(bytes.size()), data->getDataSize());

  QVSG_TRIANGLEMESH* owner = nullptr;
  QVSG_PMESH_RESERVED* back = NewData(graph, &owner);
  // The payload is read in the same graph, so it finds this very base mesh again, already marked
  // by the first holder. Clearing the mark means that the 1 expected below can come only from the
  // read.
  heldBase->heldByReservedData = 0;
  ASSERT_EQ(back->readData(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  ASSERT_EQ(back->getNumMeshes(), 2);
  EXPECT_EQ(back->getMesh(0), nullptr);
  ASSERT_NE(back->getMesh(1), nullptr);
  EXPECT_EQ(back->getMesh(1)->getBaseMesh(), heldBase);
  EXPECT_EQ(heldBase->heldByReservedData, 1);
  EXPECT_EQ(back->getMesh(1)->numTriangles, 1);
  EXPECT_EQ(back->getCurve(0)->meshIndex, 2);
}

TEST(PmeshReservedTest, HeldMeshOfItsOwnMeshFailsThePayload) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* owner = nullptr;
  QVSG_PMESH_RESERVED* data = NewData(graph, &owner);
  // A held mesh whose base mesh is the very mesh holding the data.
  QVSG_PROGMESH* self = new QVSG_PROGMESH;
  self->setSceneGraph(&graph);
  self->setBaseMesh(owner);
  self->numVertices = 3;
  self->numWedges = 3;
  self->numTriangles = 1;
  // The payload is written by the data of another mesh, because the mesh under test must only meet
  // the self-reference while reading.
  QVSG_PMESH_RESERVED* writer = NewData(graph);
  writer->setNumMeshes(1);
  writer->setMesh(0, self);
  const Bytes bytes = Payload(*writer);
  // Deletes the held mesh and with it its reference to the owner. Otherwise the count of 0 checked
  // at the end could not show that the failed read released the reference it took.
  writer->setNumMeshes(0);
  EXPECT_EQ(data->readData(bytes.data(), static_cast<int32_t>(bytes.size())), 3);
  EXPECT_EQ(data->getMesh(0), nullptr);
  EXPECT_EQ(owner->getRefCount(), 0);
}

TEST(PmeshReservedTest, HeldMeshWithAMissingBaseMeshFailsWithFour) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  data->setNumMeshes(1);
  data->setMesh(0, HeldMesh(graph));
  const Bytes bytes = Payload(*data);
  QVSG_SCENEGRAPH other;  // where that base mesh does not exist
  QVSG_PMESH_RESERVED* back = NewData(other);
  // The payload itself is well formed, and only the mesh it refers to cannot be found in this
  // graph. That is reported as 4, apart from the 3 that malformed payloads give.
  EXPECT_EQ(back->readData(bytes.data(), static_cast<int32_t>(bytes.size())), 4);
  EXPECT_EQ(back->getMesh(0), nullptr);
}

TEST(PmeshReservedTest, CountsBeyondThePayloadFail) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each payload claims more than it holds or breaks the format at once. Fifty million curves of
  // 28 bytes would need 1,400,000,000 bytes, which still fits a signed 32-bit number, so that case
  // does not depend on an overflow.
  const Case cases[] = {
      {"meshes", RecordBytes().tag("NMSH").i32(1000000).tag("NCRV").i32(0).tag("R2SZ").i32(0).take()},
      {"negative meshes", RecordBytes().tag("NMSH").i32(-1).take()},
      {"curves", RecordBytes().tag("NMSH").i32(0).tag("NCRV").i32(50000000).take()},
      {"skipped bytes", RecordBytes().tag("NMSH").i32(0).tag("NCRV").i32(0).tag("R2SZ").i32(1 << 30).take()},
      {"wrong tag", RecordBytes().tag("NMSX").i32(0).take()},
      {"nothing", Bytes()},
  };
  // The same data object takes the bad payloads one after another, so a failed read must leave it
  // fit for the next. The last case passes a size of 0, for which the vector's pointer may be
  // null.
  for (const Case& c : cases) {
    EXPECT_EQ(data->readData(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), 3) << c.what;
  }
}

TEST(PmeshReservedTest, CopyClonesTheHeldMeshesWithNewBaseMeshes) {
  QVSG_SCENEGRAPH graph;
  QVSG_PMESH_RESERVED* data = NewData(graph);
  data->setNumMeshes(2);
  data->setMesh(0, HeldMesh(graph));
  data->setMesh(1, HeldMesh(graph));
  data->setNumCurves(1);
  data->getCurve(0)->value4 = 44;

  QVSG_SCENEGRAPH target;
  QVSG_PMESH_RESERVED* copy = NewData(target);
  // Counted after the target's own mesh exists, so the two extra nodes are exactly the cloned base
  // meshes. The held progressive meshes are not in the pool and do not count.
  const int32_t before = target.getNodePool().getCount();
  copy->copyData(*data);
  EXPECT_EQ(target.getNodePool().getCount(), before + 2);
  ASSERT_EQ(copy->getNumMeshes(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const QVSG_TRIANGLEMESH* base = copy->getMesh(i)->getBaseMesh();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getSceneGraph(), &target);
    EXPECT_EQ(base->heldByReservedData, 1);
    EXPECT_NE(base, data->getMesh(i)->getBaseMesh());
  }
  EXPECT_EQ(copy->getCurve(0)->value4, 44u);
}

TEST(PmeshReservedTest, ProgressiveMeshCreatesItsDataOnTheBaseMesh) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* base = nullptr;
  QVSG_PROGMESH* mesh = qvzep_test::NewProgressiveMesh(graph, &base);
  EXPECT_EQ(mesh->getReservedData(), nullptr);
  mesh->createReservedData();
  EXPECT_EQ(base->reservedVertexKind, 1);
  ASSERT_NE(mesh->getReservedData(), nullptr);
  // The progressive mesh keeps no data of its own here: it returns the object that hangs on its
  // base mesh. Changing the kind on the base mesh below therefore changes what the progressive
  // mesh returns.
  EXPECT_EQ(mesh->getReservedData(), base->reservedData);
  EXPECT_EQ(mesh->getReservedData()->getSceneGraph(), &graph);
  base->setReservedDataType(2);  // another kind: no data object
  EXPECT_EQ(mesh->getReservedData(), nullptr);
}

TEST(PmeshReservedTest, MeshRecordCarriesThePayload) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* heldBase = nullptr;
  QVSG_TRIANGLEMESH* owner = nullptr;
  QVSG_PMESH_RESERVED* data = NewData(graph, &owner);
  data->setNumMeshes(1);
  data->setMesh(0, HeldMesh(graph, &heldBase));
  data->setNumCurves(1);
  data->getCurve(0)->firstCount = 17;
  // Takes the full record of the owner mesh, so the payload is tested as part of a mesh and not
  // through readData alone.
  const Bytes record = qvzep_test::NodeRecord(*owner);
  heldBase->heldByReservedData = 0;
  qvzep_test::ReadStream in(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(qvzep_test::ReadNode(graph, MakeTag("TRIM"), in, &node), 0);
  QVSG_PMESH_RESERVED* back = QVSG_PMESH_RESERVED::of(*static_cast<QVSG_TRIANGLEMESH*>(node));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getNumMeshes(), 1);
  EXPECT_EQ(back->getMesh(0)->getBaseMesh(), heldBase);
  EXPECT_EQ(heldBase->heldByReservedData, 1);
  EXPECT_EQ(back->getCurve(0)->getFirstCount(), 17);
}

}  // namespace
