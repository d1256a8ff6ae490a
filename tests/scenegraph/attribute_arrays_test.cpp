/*
 * Checks the per-vertex arrays of a mesh: points, normals, texture coordinates and bone weights.
 * The first three share one record pattern, a node header followed by a tag, a count and plain
 * floats, and are tested by bytes and by reading back. A bone-weight array instead holds named
 * bones, each with a growing list of vertex and weight pairs, and has a record without a node
 * header. That record comes in a verbose and a compact form, and writer and reader must be set to
 * the same one because the tests select it on the stream.
 */
#include "scenegraph/attribute_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/compact_array.h"
#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;
using Bytes = std::vector<uint8_t>;

TEST(AttributeArraysTest, PointsRoundTripExactlyWithWOne) {
  QVSG_SCENEGRAPH graph;
  auto* points = AddNode<QVSG_POINTARRAY>(graph, "PTS");
  points->setNumPoints(2);
  // The tiny value 1e-30 would be lost by any rounding to fixed steps, so its exact return shows
  // that the float's bits are stored.
  points->setPoint(0, 1.5f, -2.25f, 1e-30f);
  points->setPoint(1, 3.0f, 4.0f, 5.0f);
  points->points[1].w = 7.0f;  // not stored
  StreamBuffer buffer;
  EXPECT_EQ(points->write(buffer.writer()), 0);
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .nodeHeader(points->getId(), "PNTA", "PTS ")
                                .tag("PNT ").i32(2)
                                .f32(1.5f).f32(-2.25f).f32(1e-30f)
                                .f32(3.0f).f32(4.0f).f32(5.0f)
                                .take());
  QVSG_NODE* node = nullptr;
  QVSG_SCENEGRAPH other;
  ASSERT_EQ(ReadNode(other, Name("PNTA"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_POINTARRAY*>(node);
  ASSERT_EQ(back->count, 2);
  EXPECT_EQ(back->points[0].z, 1e-30f);
  EXPECT_EQ(back->points[1].x, 3.0f);
  EXPECT_EQ(back->points[0].w, 1.0f);
  EXPECT_EQ(back->points[1].w, 1.0f);
}

TEST(AttributeArraysTest, NormalsAndTexCoordsRoundTrip) {
  QVSG_SCENEGRAPH graph;
  auto* normals = AddNode<QVSG_NORMALARRAY>(graph);
  normals->setNumNormals(1);
  normals->setNormal(0, 0.0f, -1.0f, 0.5f);
  auto* uvs = AddNode<QVSG_TEXTURECOORDARRAY>(graph);
  uvs->setNumTexCoords(2);
  uvs->setTexCoord(0, 0.25f, 0.75f);
  uvs->setTexCoord(1, 1.0f, 0.0f);
  StreamBuffer buffer;
  normals->write(buffer.writer());
  uvs->write(buffer.writer());
  // A header is 32 bytes, and tag and count are 8. One normal adds 3 x 4 = 12 and two texture
  // coordinates add 2 x 8 = 16, so the records take 52 and 56 bytes.
  EXPECT_EQ(buffer.bytes().size(), (32 + 8 + 12) + (32 + 8 + 16u));
  QVSG_SCENEGRAPH other;
  QVSG_NODE* n = nullptr;
  QVSG_NODE* t = nullptr;
  QVSG_MEMORYSTREAM& in = buffer.reader();
  // Both records sit in one stream, so they have to be read in the order they were written.
  ASSERT_EQ(ReadNode(other, Name("NRMA"), in, &n), 0);
  ASSERT_EQ(ReadNode(other, Name("TXCA"), in, &t), 0);
  auto* nb = static_cast<QVSG_NORMALARRAY*>(n);
  auto* tb = static_cast<QVSG_TEXTURECOORDARRAY*>(t);
  ASSERT_EQ(nb->count, 1);
  EXPECT_EQ(nb->normals[0].y, -1.0f);
  ASSERT_EQ(tb->count, 2);
  EXPECT_EQ(tb->texCoords[0].v, 0.75f);
  EXPECT_EQ(tb->texCoords[1].u, 1.0f);
}

TEST(AttributeArraysTest, EmptyArrayWritesCountZeroAndReadsWithoutStorage) {
  QVSG_SCENEGRAPH graph;
  auto* uvs = AddNode<QVSG_TEXTURECOORDARRAY>(graph);
  StreamBuffer buffer;
  uvs->write(buffer.writer());
  EXPECT_EQ(buffer.bytes(),
            RecordBytes().nodeHeader(uvs->getId(), "TXCA").tag("NTEX").i32(0).take());
  auto* back = AddNode<QVSG_TEXTURECOORDARRAY>(graph);
  back->setNumTexCoords(3);  // replaced by the record
  EXPECT_EQ(back->read(buffer.reader()), 0);
  EXPECT_EQ(back->count, 0);
  // A count of zero must also drop the storage of the three earlier entries, leaving a null
  // pointer and not an empty block.
  EXPECT_EQ(back->texCoords, nullptr);
}

TEST(AttributeArraysTest, CopiedPointsHaveWOne) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_POINTARRAY>(a, "SRC");
  source->setNumPoints(1);
  // The fourth value of 9 must not reach the copy, which sets w to 1 just as reading does.
  source->points[0] = {1, 2, 3, 9};
  auto* copy = AddNode<QVSG_POINTARRAY>(b);
  copy->copyForeignNode(source);
  EXPECT_EQ(copy->name, Name("SRC"));
  ASSERT_EQ(copy->count, 1);
  EXPECT_EQ(copy->points[0].y, 2.0f);
  EXPECT_EQ(copy->points[0].w, 1.0f);
}

TEST(BoneWeightTest, AddWeightGrowsBy10ThenDoublesAndMergesVertices) {
  QVSG_BONEWEIGHT bone;
  bone.addWeight(0, 0.5f);
  EXPECT_EQ(bone.capacity, 10);
  // Vertices 1 to 9 bring the list to ten entries, which still fit the first block. The eleventh
  // entry doubles the room to 20, and the twenty-first to 40.
  for (int v = 1; v < 10; ++v) bone.addWeight(v, 0.1f);
  EXPECT_EQ(bone.capacity, 10);
  bone.addWeight(10, 0.1f);
  EXPECT_EQ(bone.capacity, 20);
  for (int v = 11; v < 21; ++v) bone.addWeight(v, 0.1f);
  EXPECT_EQ(bone.capacity, 40);
  EXPECT_EQ(bone.getNumWeights(), 21);
  // Vertex 0 already has an entry, so the weight is added to it: 0.5 + 0.25 = 0.75, with the count
  // still 21. These values are exact in binary, so an equality check is enough.
  bone.addWeight(0, 0.25f);
  EXPECT_EQ(bone.getNumWeights(), 21);
  EXPECT_EQ(bone.getWeight(0), 0.75f);
  EXPECT_EQ(bone.getVertexIndex(20), 20);
}

TEST(BoneWeightTest, AssignFromAnEmptyBoneLeavesAUsableEmptyBone) {
  QVSG_BONEWEIGHT empty;
  empty.capacity = 10;  // a bone with room but no entries
  empty.name = Name("HEAD");
  QVSG_BONEWEIGHT bone;
  bone.addWeight(3, 1.0f);
  // Taking over the source's capacity of 10 would make the next addWeight believe there is room in
  // arrays that do not exist. The result must have capacity 0, so that the next entry allocates.
  bone.assign(empty);
  EXPECT_EQ(bone.name, Name("HEAD"));
  EXPECT_EQ(bone.getNumWeights(), 0);
  EXPECT_EQ(bone.weights, nullptr);
  EXPECT_EQ(bone.capacity, 0);
  bone.addWeight(4, 0.5f);  // must not write through the missing arrays
  EXPECT_EQ(bone.getVertexIndex(0), 4);
}

// A bone-weight array with bones "JAW " (3 entries) and "NECK" (0 entries)
// and "HEAD" (2 entries).
void FillBones(QVSG_BONEWEIGHTARRAY& array) {
  array.setNumBones(3);
  array.getBone(0)->name = Name("JAW");
  array.getBone(0)->addWeight(10, 0.125f);
  array.getBone(0)->addWeight(11, 1.0f);
  // The index 200000 does not fit in 16 bits, and the weights 0 and 1 are the two ends of the
  // quantised range.
  array.getBone(0)->addWeight(200000, 0.0f);
  array.getBone(1)->name = Name("NECK");
  array.getBone(2)->name = Name("HEAD");
  array.getBone(2)->addWeight(5, 0.3f);
  array.getBone(2)->addWeight(6, 0.7f);
}

TEST(BoneWeightArrayTest, RoundTripsInBothForms) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "compact");
    QVSG_SCENEGRAPH graph;
    auto* array = AddNode<QVSG_BONEWEIGHTARRAY>(graph, "BONZ");
    FillBones(*array);
    StreamBuffer buffer(/*compressed=*/true);
    // The form is a setting of the stream, so the reader below must be given the same value or it
    // would expect the wrong layout.
    buffer.writer().setVerbose(verbose);
    EXPECT_EQ(array->write(buffer.writer()), 0);
    buffer.writer().writeUInt(MakeTag("NEXT"));
    QVSG_MEMORYSTREAM& in = buffer.reader();
    in.setVerbose(verbose);
    auto* back = AddNode<QVSG_BONEWEIGHTARRAY>(graph);
    // The array reads its own record directly, since there is no node header from which a node
    // could be created and named.
    ASSERT_EQ(back->read(in), 0);
    uint32_t next = 0;
    in.readUInt(&next);
    EXPECT_EQ(next, MakeTag("NEXT"));  // the record was consumed exactly
    EXPECT_EQ(back->name, Name("????"));  // not stored
    ASSERT_EQ(back->getNumBones(), 3);
    for (int b = 0; b < 3; ++b) {
      const QVSG_BONEWEIGHT* want = array->getBone(b);
      const QVSG_BONEWEIGHT* got = back->getBone(b);
      EXPECT_EQ(got->name, want->name);
      ASSERT_EQ(got->getNumWeights(), want->getNumWeights());
      // Reading reserves exactly as many entries as the record holds, unlike addWeight, which
      // leaves spare room.
      EXPECT_EQ(got->capacity, want->getNumWeights());
      for (int k = 0; k < got->getNumWeights(); ++k) {
        EXPECT_EQ(got->getVertexIndex(k), want->getVertexIndex(k));
        // Compact weights are quantised to 16 bits over the range 0 .. 1.
        EXPECT_NEAR(got->getWeight(k), want->getWeight(k), verbose ? 0.0 : 1.0 / 65535);
      }
    }
    // An unknown name and an index outside 0 to 2 both give null, so callers must check before
    // use.
    EXPECT_EQ(back->findBone(Name("HEAD")), back->getBone(2));
    EXPECT_EQ(back->findBone(Name("TAIL")), nullptr);
    EXPECT_EQ(back->getBone(3), nullptr);
    EXPECT_EQ(back->getBone(-1), nullptr);
  }
}

TEST(BoneWeightArrayTest, NoBones) {
  QVSG_BONEWEIGHTARRAY array;
  StreamBuffer verbose;
  verbose.writer().setVerbose(true);
  array.write(verbose.writer());
  EXPECT_EQ(verbose.bytes(), RecordBytes().tag("BOWA").tag("NBON").i32(0).take());

  StreamBuffer compact;
  array.write(compact.writer());
  const Bytes& bytes = compact.bytes();
  ASSERT_GT(bytes.size(), 16u);
  // Four fields of four bytes make the 16 compared. The compact form goes on after that with data
  // whose bytes are not pinned here; the verbose form stops at the count.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16),
            RecordBytes().tag("BOWA").tag("NBON").i32(0).tag("FOUR").take());
  QVSG_BONEWEIGHTARRAY back;
  back.setNumBones(2);
  QVSG_MEMORYSTREAM& in = compact.reader();
  EXPECT_EQ(back.read(in), 0);
  EXPECT_EQ(back.getNumBones(), 0);
  // The reader must consume that trailing data even with no bones, or a following record would
  // start in the wrong place.
  EXPECT_EQ(in.readBytesLeftBound(), 0u);
}

TEST(BoneWeightArrayTest, CopyTakesEveryBone) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_BONEWEIGHTARRAY>(a);
  FillBones(*source);
  auto* copy = AddNode<QVSG_BONEWEIGHTARRAY>(b);
  copy->copyForeignNode(source);
  ASSERT_EQ(copy->getNumBones(), 3);
  EXPECT_EQ(copy->getBone(0)->getNumWeights(), 3);
  // The entries are copied into storage of their own, so changing or freeing one array leaves the
  // other intact. A bone without entries stays without storage.
  EXPECT_NE(copy->getBone(0)->weights, source->getBone(0)->weights);
  EXPECT_EQ(copy->getBone(2)->getWeight(1), 0.7f);
  EXPECT_EQ(copy->getBone(1)->weights, nullptr);
}

}  // namespace
