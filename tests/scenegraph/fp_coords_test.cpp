/*
 * Exercises a set of four-float points and splines laid out in the slots of a point collection. A
 * collection has to be chosen first, because it fixes the number of slots and which id belongs to
 * which; until then setters have no effect and getters answer empty. Each slot also knows whether
 * it has been set, and counting, mirroring, intersecting, subtracting and writing all depend on
 * that state. Records carry the points by id, while curves live in memory alone.
 */
#include "scenegraph/fp_coords.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;

// An empty vector stands for a point that is unknown or not set. Returning early also avoids
// reading the four floats, which have no value until getPoint succeeds.
std::vector<float> PointOf(const QVSG_FPCOORDS& set, const char* id) {
  float x, y, z, w;
  if (!set.getPoint(Name(id), &x, &y, &z, &w)) return {};
  return {x, y, z, w};
}

TEST(FpCoordsTest, SetWithoutCollectionAnswersNothing) {
  QVSG_FPCOORDS set;
  EXPECT_EQ(set.type, Name("FPCO"));
  EXPECT_EQ(set.getNumPoints(), 0);
  EXPECT_EQ(set.getNumCurves(), 0);
  // Having no collection reads as 0, which differs from the UNKN that an unrecognised type gives
  // once setCollection has been called.
  EXPECT_EQ(set.getCollectionType(), 0u);
  EXPECT_EQ(set.countSetPoints(), 0);
  EXPECT_TRUE(PointOf(set, "FT").empty());
  set.setPoint(Name("FT"), 1, 2, 3, 4);
  set.setPointAt(0, 1, 2, 3, 4);
  EXPECT_FALSE(set.updatePointAt(0, 1, 2, 3, 4));
  EXPECT_FALSE(set.isPointSet(0));
  EXPECT_EQ(set.getCurveAt(0), nullptr);
  EXPECT_EQ(set.getCurve(Name("FCTR")), nullptr);
  EXPECT_EQ(set.getPointId(0), 0u);
  EXPECT_EQ(set.getCurveId(0), 0u);
  EXPECT_EQ(set.getCurvePointCount(Name("FCTR")), 0);
}

TEST(FpCoordsTest, PointsByIdAndByIndex) {
  QVSG_FPCOORDS set;
  set.setCollection(Name("FUND"));
  EXPECT_EQ(set.getNumPoints(), 432);
  EXPECT_EQ(set.getNumCurves(), 48);
  EXPECT_EQ(set.countSetPoints(), 0);
  set.setPoint(Name("FT"), 1, 2, 3, 4);
  EXPECT_EQ(PointOf(set, "FT"), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(set.countSetPoints(), 1);
  // QQQQ is not an id of the collection, so there is no slot for it and the count stays at 1.
  set.setPoint(Name("QQQQ"), 5, 5, 5, 5);
  EXPECT_EQ(set.countSetPoints(), 1);
  // Updating an unset point stores the coordinates but leaves it unset.
  EXPECT_FALSE(set.updatePointAt(1, 7, 8, 9, 1));
  EXPECT_TRUE(PointOf(set, "FB").empty());
  // Setting marks the slot as set, which updating does not. From here updatePointAt on index 1,
  // the slot of FB, returns true and the new x of 6 becomes visible.
  set.setPointAt(1, 7, 8, 9, 1);
  EXPECT_TRUE(set.updatePointAt(1, 6, 8, 9, 1));
  EXPECT_EQ(PointOf(set, "FB"), (std::vector<float>{6, 8, 9, 1}));
  // Both writes miss the 432 slots: 432 is one past the last, and -1 wraps to the largest unsigned
  // value. The count below stays at 2, for FT and FB.
  set.setPointAt(432, 1, 1, 1, 1);
  set.setPointAt(static_cast<uint32_t>(-1), 1, 1, 1, 1);
  EXPECT_FALSE(set.isPointSet(432));
  EXPECT_EQ(set.countSetPoints(), 2);
  float a[4] = {0.5f, 0.25f, 0, 1};
  set.setPointFromArray(Name("EYR3"), a);
  EXPECT_EQ(PointOf(set, "EYR3"), (std::vector<float>{0.5f, 0.25f, 0, 1}));
}

// Choosing the same tag again keeps the points. BETA resolves to FUND as well, yet it clears them,
// so an equal resulting type does not mean that the points survived.
TEST(FpCoordsTest, SameCollectionKeepsPointsAndBetaStartsAfresh) {
  QVSG_FPCOORDS set;
  set.setCollection(Name("FUND"));
  set.setPoint(Name("FT"), 1, 2, 3, 4);
  set.setCollection(Name("FUND"));
  EXPECT_EQ(set.countSetPoints(), 1);
  set.setCollection(Name("BETA"));
  EXPECT_EQ(set.getCollectionType(), Name("FUND"));
  EXPECT_EQ(set.countSetPoints(), 0);
  set.setCollection(Name("ZZZZ"));
  EXPECT_EQ(set.getCollectionType(), Name("UNKN"));
  EXPECT_EQ(set.getNumPoints(), 0);
}

TEST(FpCoordsTest, Curves) {
  QVSG_FPCOORDS set;
  set.setCollection(Name("FUND"));
  QVSG_SPLINE spline;
  // The spline needs its size before a point can be stored at index 1.
  spline.resize(2);
  spline.setPoint(1, {1, 2, 3, 4});
  EXPECT_EQ(set.getCurveAt(47), nullptr);
  // With 48 curves the last slot is 47. The next call aims one past it and has no effect.
  set.setCurveAt(47, spline);
  set.setCurveAt(48, spline);
  ASSERT_NE(set.getCurveAt(47), nullptr);
  EXPECT_EQ(set.getCurveAt(47)->getCount(), 2);
  EXPECT_EQ(set.getCurve(Name("CMSK")), set.getCurveAt(47));
  EXPECT_EQ(set.getCurveAt(48), nullptr);
  EXPECT_TRUE(set.isCurveSet(47));
  EXPECT_FALSE(set.isCurveSet(48));
  EXPECT_EQ(set.getCurveId(0), Name("FCTR"));
  // This count comes from the collection's list of point ids, not from a stored spline: SCT0 has
  // no spline here and still reports 31.
  EXPECT_EQ(set.getCurvePointCount(Name("SCT0")), 31);
  uint32_t p = 0;
  EXPECT_TRUE(set.getCurvePoint(Name("FCTR"), 16, &p));
  EXPECT_EQ(p, Name("EAL1"));

  QVSG_FPCOORDS copy;
  copy.copy(set);
  ASSERT_NE(copy.getCurve(Name("CMSK")), nullptr);
  QVSG_SPLINEPOINT point{};
  EXPECT_TRUE(copy.getCurve(Name("CMSK"))->getPoint(1, &point));
  EXPECT_EQ(point.z, 3.0f);
  // The addresses differ because the copy owns a spline object of its own.
  EXPECT_NE(copy.getCurve(Name("CMSK")), set.getCurve(Name("CMSK")));
}

// The values of a point move to the slot of its partner, and the vacated slot ends up unset. FT is
// its own partner and stays where it is.
TEST(FpCoordsTest, MirroredCopyMovesPointsToTheirPartners) {
  QVSG_FPCOORDS set;
  set.setCollection(Name("FUND"));
  set.setPoint(Name("ER1"), 1, 2, 3, 4);
  set.setPoint(Name("FT"), 5, 6, 7, 8);
  QVSG_FPCOORDS mirrored;
  mirrored.copyMirrored(set);
  EXPECT_EQ(mirrored.countSetPoints(), 2);
  EXPECT_EQ(PointOf(mirrored, "EL7"), (std::vector<float>{1, 2, 3, 4}));  // not negated
  EXPECT_EQ(PointOf(mirrored, "FT"), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_TRUE(PointOf(mirrored, "ER1").empty());
  // Mirroring a set onto itself reads the original, not the half-mirrored set.
  set.copyMirrored(set);
  // A single pass in place could move ER1 to EL7 and then, on reaching EL7, carry the same values
  // back to ER1.
  EXPECT_EQ(PointOf(set, "EL7"), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_TRUE(PointOf(set, "ER1").empty());
}

TEST(FpCoordsTest, IntersectAndSubtract) {
  QVSG_FPCOORDS a;
  QVSG_FPCOORDS b;
  a.setCollection(Name("FUND"));
  b.setCollection(Name("FUND"));
  a.setPoint(Name("FT"), 1, 1, 1, 1);
  a.setPoint(Name("FB"), 2, 2, 2, 2);
  b.setPoint(Name("FB"), 9, 9, 9, 9);
  QVSG_FPCOORDS both;
  both.intersect(a, b);
  EXPECT_EQ(both.countSetPoints(), 1);
  // Both sets have FB, but the values come from the first argument: 2 and not 9. The second set
  // just decides which points stay.
  EXPECT_EQ(PointOf(both, "FB"), (std::vector<float>{2, 2, 2, 2}));
  QVSG_FPCOORDS only;
  only.subtract(a, b);
  EXPECT_EQ(only.countSetPoints(), 1);
  EXPECT_EQ(PointOf(only, "FT"), (std::vector<float>{1, 1, 1, 1}));
  // A b of a smaller collection is compared only as far as it reaches.
  QVSG_FPCOORDS specs;
  // SPC0 has 8 slots, and the sets are matched by index and not by id. Slot 0 is set in both, so
  // FT stays, while FB in slot 1 is not set in specs and goes. The target is also the first
  // operand here.
  specs.setCollection(Name("SPC0"));
  specs.setPointAt(0, 1, 1, 1, 1);
  a.intersect(a, specs);
  EXPECT_EQ(a.countSetPoints(), 1);
  EXPECT_TRUE(a.isPointSet(0));
}

TEST(FpCoordsTest, RecordAndRoundTrip) {
  QVSG_SCENEGRAPH graph;
  auto* set = AddNode<QVSG_FPCOORDS>(graph, "TMPL");
  set->setCollection(Name("FUND"));
  // FB is set before FT, yet the record below lists FT first, since points are written in slot
  // order.
  set->setPoint(Name("FB"), 5, 6, 7, 8);
  set->setPoint(Name("FT"), 1, 2, 3, 4);
  QVSG_SPLINE spline;
  spline.resize(1);
  set->setCurveAt(0, spline);  // curves are not stored
  StreamBuffer buffer(/*compressed=*/true);
  EXPECT_EQ(set->write(buffer.writer()), 0);
  QVSG_SCENEGRAPH other;
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(other, Name("FPCO"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_FPCOORDS*>(node);
  EXPECT_EQ(back->name, Name("TMPL"));
  EXPECT_EQ(back->getCollectionType(), Name("FUND"));
  EXPECT_EQ(back->countSetPoints(), 2);
  EXPECT_EQ(PointOf(*back, "FT"), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(PointOf(*back, "FB"), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(back->getCurveAt(0), nullptr);

  StreamBuffer plain;
  set->write(plain.writer());
  // The uncompressed stream can be compared byte for byte. NUMP holds the 2 points that are set,
  // not the 432 slots, and each point is its id followed by four floats.
  EXPECT_EQ(plain.bytes(), RecordBytes()
                               .leafHeader(set->getId(), "FPCO", "TMPL")
                               .tag("COLL").tag("FUND")
                               .tag("NUMP").u32(2)
                               .tag("FT  ").f32(1).f32(2).f32(3).f32(4)
                               .tag("FB  ").f32(5).f32(6).f32(7).f32(8)
                               .take());
}

TEST(FpCoordsTest, UnknownIdsInARecordAreDropped) {
  QVSG_SCENEGRAPH graph;
  // TXLC is not a point of LAND. It stands first, so the two later points come out right only if
  // its four floats are consumed along with its id. NUMP counts the entries in the record, which
  // can be more than the points kept.
  const auto record = RecordBytes()
                          .leafHeader(9, "FPCO")
                          .tag("COLL").tag("LAND")
                          .tag("NUMP").i32(3)
                          .tag("TXLC").f32(1).f32(1).f32(1).f32(1)
                          .tag("VC5 ").f32(2).f32(2).f32(2).f32(2)
                          .tag("EYR3").f32(3).f32(3).f32(3).f32(3)
                          .take();
  qvzep_test::ReadStream stream(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, Name("FPCO"), stream, &node), 0);
  auto* set = static_cast<QVSG_FPCOORDS*>(node);
  EXPECT_EQ(set->countSetPoints(), 2);
  EXPECT_EQ(PointOf(*set, "VC5"), (std::vector<float>{2, 2, 2, 2}));
  EXPECT_EQ(PointOf(*set, "EYR3"), (std::vector<float>{3, 3, 3, 3}));
}

TEST(FpCoordsTest, SetWithoutCollectionRefusesToWrite) {
  QVSG_SCENEGRAPH graph;
  auto* set = AddNode<QVSG_FPCOORDS>(graph);
  StreamBuffer buffer;
  // Two tags go out first to show that the refused write leaves earlier output alone and adds
  // nothing of its own, not even a header.
  buffer.writer().writeUInt(MakeTag("NODE"));
  buffer.writer().writeUInt(MakeTag("FPCO"));
  // The refusal is signalled twice: by the return code 3 and by the writer's failed state, which
  // swallows later writes.
  EXPECT_EQ(set->write(buffer.writer()), 3);
  EXPECT_TRUE(buffer.writer().hasFailed());
  buffer.writer().writeUInt(MakeTag("MORE"));  // nothing follows a failed write
  EXPECT_EQ(buffer.bytes(), RecordBytes().tag("NODE").tag("FPCO").take());
}

TEST(FpCoordsTest, CopyForeignNodeCopiesTheSet) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_FPCOORDS>(a, "SRC");
  source->setCollection(Name("MP40"));
  source->setPoint(Name("3.7"), 1, 2, 3, 4);
  // The target starts without a name or a collection and takes both from the source, although the
  // two nodes belong to different graphs.
  auto* copy = AddNode<QVSG_FPCOORDS>(b);
  copy->copyForeignNode(source);
  EXPECT_EQ(copy->name, Name("SRC"));
  EXPECT_EQ(copy->getCollectionType(), Name("MP40"));
  EXPECT_EQ(PointOf(*copy, "3.7"), (std::vector<float>{1, 2, 3, 4}));
}

}  // namespace
