/*
 * Checks a triangle mesh: how weights move between lists and vertex slots, how it passes through
 * its record, and which contents it refuses. SetBones and SetGroups build lists per bone or group;
 * the take methods fold them into slots per vertex, heaviest first, and the make methods turn the
 * slots back into lists. The vertices must exist before weights are taken, because list entries
 * are checked against their count. A parameterised fixture sends one full mesh through the compact
 * and the verbose record, with writer and reader set alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/core.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/mesh_helpers.h"
#include "support/record_bytes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::FillMesh;
using qvzep_test::RecordBytes;
using qvzep_test::StreamBuffer;
using Bytes = std::vector<uint8_t>;

// A bone-weight node from a table {bone index: [(vertex, weight)]}.
struct Entry {
  // The index is signed so that a test can also pass -1.
  int32_t vertex;
  float weight;
};

void SetBones(QVSG_BONEWEIGHTARRAY& array, const std::vector<std::vector<Entry>>& bones) {
  // The count is set first, since getBone is then asked for the elements one by one.
  array.setNumBones(static_cast<int32_t>(bones.size()));
  for (size_t b = 0; b < bones.size(); ++b) {
    QVSG_BONEWEIGHT* bone = array.getBone(static_cast<int32_t>(b));
    // The last letter of a tag sits in the top byte, so adding b there turns B000 into B007 for
    // bone 7. Past 9 the letter is no longer a digit, and at 256 the shift wraps to 0 and the name
    // repeats.
    bone->name = MakeTag("B000") + (static_cast<uint32_t>(b) << 24);
    // allocate makes room for the entries written below; an empty list leaves a bone with a name
    // and no weights.
    bone->allocate(static_cast<int32_t>(bones[b].size()));
    for (size_t k = 0; k < bones[b].size(); ++k) {
      bone->vertices[k] = bones[b][k].vertex;
      bone->weights[k] = bones[b][k].weight;
    }
  }
}

void SetGroups(QVSG_MEMBERSHIPWEIGHTARRAY& array, const std::vector<std::vector<Entry>>& groups) {
  array.setNumGroups(static_cast<int32_t>(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    QVSG_GROUPWEIGHTS* group = array.getGroup(static_cast<int32_t>(g));
    // The tag is counted up in the same way as for bones, with G in front, so the two kinds of
    // names cannot be confused in a check.
    group->name = MakeTag("G000") + (static_cast<uint32_t>(g) << 24);
    group->allocate(static_cast<int32_t>(groups[g].size()));
    for (size_t k = 0; k < groups[g].size(); ++k) {
      group->vertices[k] = groups[g][k].vertex;
      group->weights[k] = groups[g][k].weight;
    }
  }
}

TEST(TriangleMeshTest, ANewMeshWritesItsFlagsAndThreeEmptyElementRecords) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH mesh;
  mesh.setSceneGraph(&graph);
  mesh.name = MakeTag("HEAD");
  StreamBuffer buffer;
  ASSERT_EQ(mesh.write(buffer.writer()), kReadOk);
  const Bytes head = RecordBytes()
                         .tag("GEOM")
                         .nodeHeader(mesh.getId(), "TRIM", "HEAD")
                         .tag("BONE").u8(0)
                         .tag("MEMB").u8(0)
                         .tag("NORM").u8(0)
                         .tag("RFUV").u8(0)
                         .tag("NTEX").u32(0)
                         .tag("RSVT").i32(0)
                         .tag("RSWD").i32(0)
                         .tag("RSTR").i32(0)
                         .tag("VTXA").tag("NVRT").u32(0)
                         .take();
  // The expected bytes end with the vertex count of 0. The wedge and triangle records come after
  // that point, so the size must be larger and the comparison stops at the end of the prefix.
  const Bytes& bytes = buffer.bytes();
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
  // The second mesh starts from its defaults, so the id and the name it shows afterwards come from
  // the record.
  QVSG_TRIANGLEMESH back;
  back.setSceneGraph(&graph);
  ASSERT_EQ(back.read(buffer.reader()), kReadOk);
  EXPECT_EQ(back.getId(), mesh.getId());
  EXPECT_EQ(back.name, MakeTag("HEAD"));
  EXPECT_EQ(back.vertices.getNumVertices(), 0);
  EXPECT_EQ(back.wedges.getNumWedges(), 0);
  EXPECT_EQ(back.triangles.getNumTriangles(), 0);
  EXPECT_EQ(back.hasBones + back.hasMembership + back.hasNormals + back.hasRefTexCoords, 0);
}

TEST(TriangleMeshTest, BoneSlotsTakeTheFourHeaviestBonesNormalised) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 3, {{0, 1, 2}});
  QVSG_BONEWEIGHTARRAY array;
  // Vertex 0 in bones 3 (0.2), 1 (0.5), 7 (0.5), 2 (0.1), 5 (0.05); vertex 1
  // in no bone; vertex 2 with weights too small to normalise.
  std::vector<std::vector<Entry>> bones(8);
  bones[3] = {{0, 0.2f}};
  // Vertex 2 gets 1e-8 here and 2e-8 from bone 5, a sum of 3e-8 that is too small to divide by.
  bones[1] = {{0, 0.5f}, {2, 1e-8f}};
  bones[7] = {{0, 0.5f}};
  bones[2] = {{0, 0.1f}};
  bones[5] = {{0, 0.05f}, {2, 2e-8f}};
  SetBones(array, bones);
  ASSERT_TRUE(mesh.takeBoneWeights(array));
  const QVSG_VERTEX* v = mesh.vertices.getData();
  // The sum covers the four kept weights, 0.5 + 0.5 + 0.2 + 0.1 = 1.3; the 0.05 of bone 5 is
  // dropped before it. The weights are scaled to about 0.385, 0.385, 0.154 and 0.077.
  const float r = static_cast<float>(1.0 / static_cast<double>(1.3f));
  // Bones 1 and 7 weigh the same, and the lower index comes first.
  const int expectedBones[4] = {1, 7, 3, 2};
  const float expectedWeights[4] = {0.5f, 0.5f, 0.2f, 0.1f};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(v[0].getBone(slot), expectedBones[slot]) << slot;
    // The comparison is exact, so the product is formed in double and narrowed to float once.
    // Other rounding steps could differ in the last bit.
    EXPECT_EQ(v[0].weights[slot],
              static_cast<float>(static_cast<double>(expectedWeights[slot]) * r))
        << slot;
    EXPECT_EQ(v[1].getBone(slot), 0);
    EXPECT_EQ(v[1].weights[slot], 0.0f);
  }
  EXPECT_EQ(v[2].getBone(0), 5);
  // The weights stay as given, but they are still sorted with the heavier one in front.
  EXPECT_EQ(v[2].weights[0], 2e-8f);
  EXPECT_EQ(v[2].getBone(1), 1);
  EXPECT_EQ(v[2].weights[1], 1e-8f);
  EXPECT_EQ(mesh.boneIds.count, 8);
  EXPECT_EQ(mesh.boneIds.getId(7), MakeTag("B007"));
}

TEST(TriangleMeshTest, TheLastEntryOfAVertexInOneBoneCounts) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 3, {{0, 1, 2}});
  QVSG_BONEWEIGHTARRAY array;
  // Bone 0 lists vertex 1 twice. The later 0.25 replaces 0.9 and is not added to it, so bone 1
  // with 0.75 takes the first slot.
  SetBones(array, {{{1, 0.9f}, {1, 0.25f}}, {{1, 0.75f}}});
  ASSERT_TRUE(mesh.takeBoneWeights(array, false));
  const QVSG_VERTEX& v = mesh.vertices.getData()[1];
  EXPECT_EQ(v.getBone(0), 1);
  EXPECT_EQ(v.weights[0], 0.75f);
  EXPECT_EQ(v.getBone(1), 0);
  EXPECT_EQ(v.weights[1], 0.25f);
}

TEST(TriangleMeshTest, BoneWeightNodesComeBackFromTheSlots) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, {{0, 1, 2}, {2, 1, 3}});
  QVSG_BONEWEIGHTARRAY array;
  // Bone 0 names vertex 3 before vertex 0, to show that the order of the list is not kept. Bone 2
  // is empty and must still come back, or bone 3 would move to another index.
  SetBones(array, {{{3, 1.0f}, {0, 0.25f}}, {{0, 0.75f}}, {}, {{2, 2.0f}, {1, 4.0f}}});
  ASSERT_TRUE(mesh.takeBoneWeights(array));
  QVSG_BONEWEIGHTARRAY* back = mesh.makeBoneWeightArray();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getNumBones(), 4);
  const QVSG_BONEWEIGHT* b0 = back->getBone(0);
  ASSERT_EQ(b0->getNumWeights(), 2);
  EXPECT_EQ(b0->getVertexIndex(0), 0);  // ascending vertex order
  EXPECT_EQ(b0->getWeight(0), 0.25f);
  EXPECT_EQ(b0->getVertexIndex(1), 3);
  EXPECT_EQ(b0->getWeight(1), 1.0f);
  EXPECT_EQ(back->getBone(2)->getNumWeights(), 0);
  EXPECT_EQ(back->getBone(3)->getNumWeights(), 2);
  // Vertex 1 had 4.0 and vertex 2 had 2.0, both in this bone alone, so both are scaled to 1.
  EXPECT_EQ(back->getBone(3)->getWeight(0), 1.0f);  // normalised
  EXPECT_EQ(back->getBone(3)->name, MakeTag("B003"));
  // The caller owns the array that makeBoneWeightArray returns.
  delete back;
  QVSG_TRIANGLEMESH empty;
  // Without bone or group data there is nothing to build, and the result is null rather than an
  // empty array.
  EXPECT_EQ(empty.makeBoneWeightArray(), nullptr);
  EXPECT_EQ(empty.makeMembershipArray(), nullptr);
}

TEST(TriangleMeshTest, GroupSlotsAndTheirRenumbering) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 4, {{0, 1, 2}, {2, 1, 3}});
  QVSG_MEMBERSHIPWEIGHTARRAY array;
  // Group 0 is never used; vertex 2 is in three groups.
  SetGroups(array, {{}, {{2, 0.5f}, {0, 0.25f}}, {{2, 0.75f}}, {{2, 0.5f}, {3, 1.0f}}});
  ASSERT_TRUE(mesh.takeMembershipWeights(array));
  EXPECT_EQ(mesh.clusterWeights.count, 4);
  // The slot count follows the vertex with the most groups, here vertex 2 with three. Vertices in
  // fewer groups have slots of weight 0.
  EXPECT_EQ(mesh.clusterWeights.slots, 3);
  // First use: vertex 0 names group 1 (-> 0), then vertex 1 fills slot 0
  // with group 0 (weight 0: unlisted) -> 1, vertex 2 names 2 (-> 2) ...
  ASSERT_EQ(mesh.clusterIds.getCount(), 4);
  EXPECT_EQ(mesh.clusterIds.getId(0), MakeTag("G001"));
  EXPECT_EQ(mesh.clusterIds.getId(1), MakeTag("G000"));
  const QVSG_CLUSTERWEIGHTENTRY& v2 = mesh.clusterWeights.getEntry(2);
  // The slots hold renumbered indices, so groups are compared by name. Group 2 leads with 0.75,
  // then groups 1 and 3 tie at 0.5 and the lower original index goes first.
  EXPECT_EQ(mesh.clusterIds.getId(v2.groups[0]), MakeTag("G002"));
  EXPECT_EQ(v2.weights[0], 0.75f);
  EXPECT_EQ(mesh.clusterIds.getId(v2.groups[1]), MakeTag("G001"));
  EXPECT_EQ(mesh.clusterIds.getId(v2.groups[2]), MakeTag("G003"));
  QVSG_MEMBERSHIPWEIGHTARRAY* back = mesh.makeMembershipArray();
  ASSERT_NE(back, nullptr);
  int32_t entries = 0;
  // Vertices 0, 2 and 3 contribute 1, 3 and 1 entries. Counting the filler slots would give 4 * 3
  // = 12.
  for (int32_t g = 0; g < back->getNumGroups(); ++g) entries += back->getGroup(g)->count;
  EXPECT_EQ(entries, 5);  // the weighted slots only
  delete back;
}

// A mesh with every attribute, from the head fixture.
class MeshRecordTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    source.setSceneGraph(&graph);
    qvzep_test::MakeHeadMesh(source, 300);
    source.hasRefTexCoords = 1;
    source.uvLayers = 2;
    for (int32_t i = 0; i < source.wedges.getNumWedges(); ++i) {
      QVSG_WEDGE* w = source.wedges.at(i);
      // The reference coordinates are the first layer with u and v swapped, so a mix-up between
      // the two shows in the comparison.
      w->refU = w->uv[0].v;
      w->refV = w->uv[0].u;
      // The second layer gets values of its own, so a reader that repeats the first layer is
      // noticed.
      w->uv[1] = {0.5f, 0.25f * w->uv[0].u};
    }
  }
  int RoundTrip(QVSG_TRIANGLEMESH& target) {
    StreamBuffer buffer;
    // The writer and the reader get the same form from the test parameter.
    buffer.writer().setVerbose(GetParam());
    EXPECT_EQ(source.write(buffer.writer()), kReadOk);
    QVSG_MEMORYSTREAM& reader = buffer.reader();
    reader.setVerbose(GetParam());
    target.setSceneGraph(&graph);
    return target.read(reader);
  }
  // The graph is declared before the mesh that points to it, so it is destroyed after that mesh.
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH source;
};

TEST_P(MeshRecordTest, EveryAttributeComesBack) {
  const bool verbose = GetParam();
  QVSG_TRIANGLEMESH target;
  ASSERT_EQ(RoundTrip(target), kReadOk);
  EXPECT_EQ(target.getId(), source.getId());
  ASSERT_EQ(target.vertices.getNumVertices(), source.vertices.getNumVertices());
  ASSERT_EQ(target.wedges.getNumWedges(), source.wedges.getNumWedges());
  ASSERT_EQ(target.triangles.getNumTriangles(), source.triangles.getNumTriangles());
  EXPECT_EQ(target.uvLayers, 2);
  EXPECT_EQ(target.hasRefTexCoords, 1);
  EXPECT_EQ(target.boneIds.count, 3);
  EXPECT_EQ(target.clusterIds.getCount(), source.clusterIds.getCount());
  // The compact form quantises each array to 16 bits over its range and
  // truncates: one step of a range up to 1 (normals span 2).
  const double tolerance = verbose ? 0.0 : 1.0 / 65535 + 1e-6;
  for (int32_t i = 0; i < source.vertices.getNumVertices(); ++i) {
    const QVSG_VERTEX& a = source.vertices.getData()[i];
    const QVSG_VERTEX& b = target.vertices.getData()[i];
    ASSERT_NEAR(a.x, b.x, tolerance);
    ASSERT_NEAR(a.z, b.z, tolerance);
    for (int slot = 0; slot < 4; ++slot) {
      // A slot of weight 0 has no influence on the vertex, so its bone index is not compared.
      if (a.weights[slot] == 0.0f) continue;
      ASSERT_EQ(a.getBone(slot), b.getBone(slot)) << i;
      // Weights span 0 .. 1: they come back at most one step of 1 / 65535 below.
      ASSERT_LE(b.weights[slot], a.weights[slot] + 1e-6) << i;
      ASSERT_GE(b.weights[slot], a.weights[slot] - (verbose ? 0.0 : 1.0 / 65535)) << i;
    }
  }
  for (int32_t i = 0; i < source.wedges.getNumWedges(); ++i) {
    const QVSG_WEDGE& a = *source.wedges.at(i);
    const QVSG_WEDGE& b = *target.wedges.at(i);
    ASSERT_EQ(a.vertex, b.vertex);
    // Normals run from -1 to 1, a range of 2, so one quantising step is 2 / 65535 and the
    // tolerance doubles.
    ASSERT_NEAR(a.ny, b.ny, 2 * tolerance);
    ASSERT_NEAR(a.uv[1].v, b.uv[1].v, tolerance);
    // The verbose form has no reference coordinates.
    ASSERT_NEAR(verbose ? 0.0f : a.refU, b.refU, tolerance);
  }
  for (int32_t i = 0; i < source.vertices.getNumVertices(); ++i) {
    const QVSG_CLUSTERWEIGHTENTRY& a = source.clusterWeights.getEntry(i);
    const QVSG_CLUSTERWEIGHTENTRY& b = target.clusterWeights.getEntry(i);
    // Group weights must match exactly in both forms. The group is compared by name because its
    // index may change on the way.
    ASSERT_EQ(a.weights[0], b.weights[0]);
    ASSERT_EQ(source.clusterIds.getId(a.groups[0]), target.clusterIds.getId(b.groups[0]));
  }
}

TEST_P(MeshRecordTest, FlagsWithoutNamesWriteEmptyWeightRecords) {
  // The flags and the slots stay set while the names are gone. Writing must still succeed, and the
  // reader gets the flags with no bones behind them.
  source.boneIds.clear();
  source.clusterIds.clear();
  QVSG_TRIANGLEMESH target;
  ASSERT_EQ(RoundTrip(target), kReadOk);
  EXPECT_EQ(target.hasBones, 1);
  EXPECT_EQ(target.hasMembership, 1);
  EXPECT_EQ(target.boneIds.count, 0);
}

TEST_P(MeshRecordTest, InconsistentMeshesAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    // A lambda without captures converts to a plain function pointer, so the spoiling steps can
    // sit in the table.
    void (*spoil)(QVSG_TRIANGLEMESH&);
  } cases[] = {
      {"wedge vertex", [](QVSG_TRIANGLEMESH& m) { m.wedges.at(3)->vertex = m.vertices.getNumVertices(); }},
      {"negative wedge vertex", [](QVSG_TRIANGLEMESH& m) { m.wedges.at(0)->vertex = -1; }},
      {"triangle wedge", [](QVSG_TRIANGLEMESH& m) { m.triangles.getData()[5].wedges[2] = -4; }},
      {"texture layers", [](QVSG_TRIANGLEMESH& m) { m.uvLayers = 5; }},
      {"bone byte", [](QVSG_TRIANGLEMESH& m) { m.vertices.getData()[7].setBone(0, 3); }},
      {"group index", [](QVSG_TRIANGLEMESH& m) {
         QVSG_CLUSTERWEIGHTENTRY& e = m.clusterWeights.getEntry(0);
         // Valid indices end one below the name count, so this is the first index past the end. It
         // is given a real weight in the next line.
         e.groups[0] = m.clusterIds.getCount();
         e.weights[0] = 1.0f;
       }},
      {"missing group entries", [](QVSG_TRIANGLEMESH& m) { m.clusterWeights.resize(4); }},
  };
  for (const auto& c : cases) {
    QVSG_TRIANGLEMESH mesh;
    mesh.copyMesh(&source, false);
    // The fresh copy must be consistent first; otherwise the refusal below could have a cause
    // other than the spoiled value.
    ASSERT_TRUE(mesh.isConsistent()) << c.what;
    c.spoil(mesh);
    EXPECT_FALSE(mesh.isConsistent()) << c.what;
    StreamBuffer buffer;
    buffer.writer().setVerbose(GetParam());
    EXPECT_EQ(mesh.write(buffer.writer()), kReadUnexpectedTag) << c.what;
    // An empty buffer shows that the check comes before the first byte, so a refused mesh leaves
    // no partial record behind.
    EXPECT_TRUE(buffer.bytes().empty()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, MeshRecordTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Verbose" : "Compact";
                         });

TEST(TriangleMeshTest, CopyMeshCopiesElementsNamesAndFlags) {
  QVSG_TRIANGLEMESH source;
  qvzep_test::MakeHeadMesh(source, 200);
  source.buildEdges();
  QVSG_TRIANGLEMESH copy;
  // copyMesh leaves this field alone, and the 9 must still be there afterwards.
  copy.reservedWedgeKind = 9;
  ASSERT_TRUE(copy.copyMesh(&source, true));
  EXPECT_EQ(copy.triangles.getNumTriangles(), source.triangles.getNumTriangles());
  EXPECT_EQ(std::memcmp(copy.triangles.getData(), source.triangles.getData(),
                        sizeof(QVSG_TRIANGLE) * source.triangles.getNumTriangles()),
            0);
  EXPECT_EQ(copy.wedges.at(17)->uv[0].u, source.wedges.at(17)->uv[0].u);
  EXPECT_EQ(copy.boneIds.getId(2), source.boneIds.getId(2));
  EXPECT_EQ(copy.clusterWeights.count, source.clusterWeights.count);
  EXPECT_EQ(copy.hasNormals, 1);
  EXPECT_EQ(copy.uvLayers, 1);
  EXPECT_EQ(copy.reservedWedgeKind, 9);
  // The edges were built on the source, yet the copy must report none, so code that needs them has
  // to build them again.
  EXPECT_EQ(copy.edgesBuilt, 0);
  EXPECT_TRUE(copy.isConsistent());
}

// Weight records that a mesh must refuse.
TEST(TriangleMeshTest, HostileWeightsFailTheRead) {
  QVSG_TRIANGLEMESH mesh;
  FillMesh(mesh, 3, {{0, 1, 2}});
  QVSG_BONEWEIGHTARRAY outside;
  // A mesh of three vertices has indices 0 to 2, so 3 is the first one outside.
  SetBones(outside, {{{3, 1.0f}}});
  EXPECT_FALSE(mesh.takeBoneWeights(outside));
  QVSG_BONEWEIGHTARRAY negative;
  SetBones(negative, {{{-1, 1.0f}}});
  EXPECT_FALSE(mesh.takeBoneWeights(negative));
  QVSG_BONEWEIGHTARRAY many;
  // The 257 bones carry no weights, so it is their number alone that is refused. For groups, 256
  // is already too many.
  SetBones(many, std::vector<std::vector<Entry>>(257));
  EXPECT_FALSE(mesh.takeBoneWeights(many));
  QVSG_MEMBERSHIPWEIGHTARRAY groupOutside;
  // The first group is valid and the second is not. The count of 0 checked below shows that
  // nothing of the first is kept either.
  SetGroups(groupOutside, {{{0, 1.0f}}, {{7, 1.0f}}});
  EXPECT_FALSE(mesh.takeMembershipWeights(groupOutside));
  QVSG_MEMBERSHIPWEIGHTARRAY manyGroups;
  SetGroups(manyGroups, std::vector<std::vector<Entry>>(256));
  EXPECT_FALSE(mesh.takeMembershipWeights(manyGroups));
  EXPECT_EQ(mesh.boneIds.count, 0);
  EXPECT_EQ(mesh.clusterWeights.count, 0);

  // The same through a verbose record whose bone names vertex 3 of 3.
  QVSG_TRIANGLEMESH source;
  FillMesh(source, 3, {{0, 1, 2}});
  source.hasBones = 1;
  QVSG_BONEWEIGHTARRAY fine;
  SetBones(fine, {{{2, 1.0f}}});
  ASSERT_TRUE(source.takeBoneWeights(fine));
  StreamBuffer buffer;
  buffer.writer().setVerbose(true);
  ASSERT_EQ(source.write(buffer.writer()), kReadOk);
  Bytes bytes = buffer.bytes();
  const Bytes bowa = {'B', 'O', 'W', 'A'};
  const Bytes bone = {'B', 'O', 'N', 'E'};
  // The search has two steps because BONE also appears near the start of the mesh record, as the
  // tag of a flag. Starting from BOWA skips that one. If BOWA is not found, the second search
  // starts at the end and the assertion catches it.
  auto record = std::search(bytes.begin(), bytes.end(), bowa.begin(), bowa.end());
  auto entry = std::search(record, bytes.end(), bone.begin(), bone.end());
  ASSERT_NE(entry, bytes.end());
  const size_t vertexAt = static_cast<size_t>(entry - bytes.begin()) + 12;  // tag, name, count
  int32_t stored = 0;
  std::memcpy(&stored, bytes.data() + vertexAt, 4);
  // The offset is counted by hand, so this confirms that it really points at vertex 2 before the
  // bytes are changed.
  ASSERT_EQ(stored, 2);
  {
    QVSG_TRIANGLEMESH target;
    // The unchanged bytes must read well, so the failure below can come from nothing but the new
    // index.
    qvzep_test::ReadStream good(bytes, true);
    EXPECT_EQ(target.read(good), kReadOk);
  }
  const int32_t outsideVertex = 3;
  // Four bytes are replaced in place, so the sizes and counts in the record still agree and the
  // vertex range is the one rule broken.
  std::memcpy(bytes.data() + vertexAt, &outsideVertex, 4);
  QVSG_TRIANGLEMESH target;
  qvzep_test::ReadStream bad(bytes, true);
  EXPECT_EQ(target.read(bad), kReadUnexpectedTag);
}

}  // namespace
