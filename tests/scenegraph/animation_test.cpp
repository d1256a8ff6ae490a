/*
 * Checks how animation curves keep, store and copy their keys. The tests build a curve in a scene
 * graph, write it to a stream buffer, then compare the bytes or read the record back as a new node
 * and walk its key list. A curve takes over the keys it accepts, so the tests delete only a key
 * that was refused. The stored key list has no count and runs until an end tag, which shapes
 * several of the cases.
 */
#include "scenegraph/animation_curve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;

// Returns a heap key that belongs to the caller until a curve accepts it.
QVSG_SCALARANIMATIONKEY* Key(float time, float value) {
  auto* key = new QVSG_SCALARANIMATIONKEY;
  key->time = time;
  key->value = value;
  return key;
}

// Follows the next pointers in list order, so a comparison also checks the order of the keys. The
// cast holds for scalar curves only; other key types must not be passed in.
std::vector<std::pair<float, float>> KeysOf(const QVSG_ANIMATIONCURVE& curve) {
  std::vector<std::pair<float, float>> out;
  for (const QVSG_ANIMATIONKEY* k = curve.getKeys(); k != nullptr; k = k->next) {
    out.emplace_back(k->time, static_cast<const QVSG_SCALARANIMATIONKEY*>(k)->value);
  }
  return out;
}

TEST(AnimationCurveTest, ScalarCurveRecordAndRoundTrip) {
  QVSG_SCENEGRAPH graph;
  auto* curve = AddNode<QVSG_SCALARANIMATIONCURVE>(graph, "BLNK");
  curve->addKey(Key(0, 1));
  curve->addKey(Key(1, 3));
  StreamBuffer buffer;
  EXPECT_EQ(curve->write(buffer.writer()), 0);
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .tag("ANIM").leafHeader(curve->getId(), "SCAC", "BLNK")
                                .f32(0).f32(1).f32(1).f32(3)
                                .tag("END ")
                                .take());
  // The tag and leaf header take 40 bytes, the two keys 2 x 8 = 16, and the end tag 4.
  EXPECT_EQ(buffer.bytes().size(), 60u);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, Name("SCAC"), buffer.reader(), &node), 0);
  EXPECT_EQ(KeysOf(*static_cast<QVSG_ANIMATIONCURVE*>(node)),
            (std::vector<std::pair<float, float>>{{0, 1}, {1, 3}}));
}

TEST(AnimationCurveTest, CurvesWithoutKeys) {
  QVSG_SCENEGRAPH graph;
  // An empty scalar curve is its 40 bytes of tag and header plus the 4-byte end tag. The other two
  // types come to 40, four bytes less, and must still read back without running on.
  const struct {
    QVSG_ANIMATIONCURVE* curve;
    size_t size;
  } cases[] = {{AddNode<QVSG_SCALARANIMATIONCURVE>(graph), 44},
               {AddNode<QVSG_VECTOR3ANIMATIONCURVE>(graph), 40},
               {AddNode<QVSG_QUATERNIONANIMATIONCURVE>(graph), 40}};
  for (const auto& test : cases) {
    StreamBuffer buffer;
    test.curve->write(buffer.writer());
    EXPECT_EQ(buffer.bytes().size(), test.size);
    QVSG_NODE* node = nullptr;
    EXPECT_EQ(ReadNode(graph, test.curve->getType(), buffer.reader(), &node), 0);
    EXPECT_EQ(static_cast<QVSG_ANIMATIONCURVE*>(node)->getKeys(), nullptr);
  }
}

TEST(AnimationCurveTest, KeyTimeWithTheBitsOfTheEndMarkEndsTheList) {
  float endTime = 0;
  const uint32_t end = MakeTag("END ");
  // Copies the bits unchanged; a cast would convert the tag's number to a float with a different
  // bit pattern.
  std::memcpy(&endTime, &end, 4);
  QVSG_SCENEGRAPH graph;
  auto* curve = AddNode<QVSG_SCALARANIMATIONCURVE>(graph);
  curve->addKey(Key(0, 1));
  curve->addKey(Key(endTime, 2));
  curve->addKey(Key(2, 3));
  StreamBuffer buffer;
  curve->write(buffer.writer());
  QVSG_NODE* node = nullptr;
  QVSG_MEMORYSTREAM& in = buffer.reader();
  // The read stops at the key's time; the rest of the record is left over.
  ASSERT_EQ(ReadNode(graph, Name("SCAC"), in, &node), 0);
  EXPECT_EQ(KeysOf(*static_cast<QVSG_ANIMATIONCURVE*>(node)),
            (std::vector<std::pair<float, float>>{{0, 1}}));
}

TEST(AnimationCurveTest, KeysOnlyJoinCurvesOfTheirType) {
  QVSG_QUATERNIONANIMATIONCURVE rotation;
  QVSG_VECTOR3ANIMATIONCURVE vector;
  // A scalar key fits neither curve, so both refuse it and it can be offered twice without ending
  // up in two lists.
  QVSG_SCALARANIMATIONKEY* key = Key(0, 1);
  rotation.addKey(key);
  vector.addKey(key);
  EXPECT_EQ(rotation.getKeys(), nullptr);
  EXPECT_EQ(vector.getKeys(), nullptr);
  delete key;  // still the caller's
}

TEST(AnimationKeyTest, Interpolate) {
  QVSG_SCALARANIMATIONKEY a;
  QVSG_SCALARANIMATIONKEY b;
  QVSG_SCALARANIMATIONKEY out;
  a.value = 4;
  b.value = 0;
  // The factor is the weight of the first key: 0.25 x 4 + 0.75 x 0 = 1. Factor 0 therefore gives
  // the second key and factor 1 the first.
  out.interpolate(0.25f, a, b);
  EXPECT_EQ(out.value, 1.0f);
  out.interpolate(0, a, b);
  EXPECT_EQ(out.value, 0.0f);
  out.interpolate(1, a, b);
  EXPECT_EQ(out.value, 4.0f);
  out.copyValue(a);
  EXPECT_EQ(out.value, 4.0f);
  out.clear();
  EXPECT_EQ(out.value, 0.0f);
}

TEST(AnimationCurveTest, CopyTakesNodeFieldsButNoKeys) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_SCALARANIMATIONCURVE>(a, "BLNK");
  source->addKey(Key(0, 1));
  auto* copy = AddNode<QVSG_SCALARANIMATIONCURVE>(b);
  copy->copyForeignNode(source);
  EXPECT_EQ(copy->name, Name("BLNK"));
  EXPECT_EQ(copy->type, Name("SCAC"));
  EXPECT_EQ(copy->getKeys(), nullptr);
}

TEST(AnimationCurveTest, LongKeyListsAreReadAndFreedInLinearTime) {
  constexpr int kKeys = 50000;
  QVSG_SCENEGRAPH graph;
  auto* curve = AddNode<QVSG_SCALARANIMATIONCURVE>(graph);
  // Walking the list for each added or read key would cost about 50000 x 50000 / 2 = 1.25 billion
  // steps. No time is asserted, so a slip to quadratic work shows only as a slow test.
  for (int i = 0; i < kKeys; ++i) curve->addKey(Key(static_cast<float>(i), 0));
  StreamBuffer buffer;
  curve->write(buffer.writer());
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, Name("SCAC"), buffer.reader(), &node), 0);
  EXPECT_EQ(KeysOf(*static_cast<QVSG_ANIMATIONCURVE*>(node)).size(), static_cast<size_t>(kKeys));
  // Destroying the graph frees both lists key by key.
}

}  // namespace
