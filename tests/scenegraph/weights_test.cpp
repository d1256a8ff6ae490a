/*
 * Checks the weight containers of the scene graph and the id lists built from them. Membership and
 * bone arrays hold named entries, and an id list takes those names over so that a small index can
 * be turned back into a name. Building a cluster list also rewrites the group indices inside the
 * cluster weight array, so list and array belong together afterwards. The remaining tests cover
 * how cluster storage behaves when resized, and the byte layout, reading and copying of membership
 * records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/cluster_weight_array.h"
#include "scenegraph/id_lists.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/null_stream.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;
using qvzep_test::ReadNode;
using qvzep_test::StreamBuffer;

// A membership array of n groups named G0, G1, ...
void NameGroups(QVSG_MEMBERSHIPWEIGHTARRAY& m, int n) {
  // The groups have to exist before they are named, because getGroup returns null for an index
  // past the count.
  m.setNumGroups(n);
  for (int g = 0; g < n; ++g) m.getGroup(g)->name = Name(("G" + std::to_string(g)).c_str());
}

TEST(ClusterIdListTest, BuildRenumbersSlotsInOrderOfFirstUse) {
  QVSG_MEMBERSHIPWEIGHTARRAY membership;
  NameGroups(membership, 8);
  QVSG_CLUSTERWEIGHTARRAY weights;
  ASSERT_TRUE(weights.allocate(2, 2));
  const uint8_t used[4] = {5, 2, 5, 7};
  for (int i = 0; i < 4; ++i) weights.getEntry(i / 2).groups[i % 2] = used[i];
  QVSG_CLUSTERIDLIST list;
  // The build replaces each group byte in place by its position in the list: 5, 2, 5, 7 becomes 0,
  // 1, 0, 2. From here on the bytes index the list and no longer the membership array.
  list.build(&membership, &weights);
  EXPECT_EQ(list.getCount(), 3);
  const uint8_t expected[4] = {0, 1, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(weights.getEntry(i / 2).groups[i % 2], expected[i]);
  EXPECT_EQ(list.getId(0), Name("G5"));
  EXPECT_EQ(list.getId(1), Name("G2"));
  EXPECT_EQ(list.getId(2), Name("G7"));
  // The count is 3, so 3 is the first index out of range. Such lookups give 0 instead of failing.
  EXPECT_EQ(list.getId(3), 0u);
  EXPECT_EQ(list.getId(255), 0u);
}

TEST(ClusterIdListTest, BuildWithoutGroupsChangesNothing) {
  QVSG_MEMBERSHIPWEIGHTARRAY none;
  QVSG_MEMBERSHIPWEIGHTARRAY eight;
  NameGroups(eight, 8);
  QVSG_CLUSTERWEIGHTARRAY weights;
  weights.allocate(1, 1);
  weights.getEntry(0).groups[0] = 4;
  QVSG_CLUSTERIDLIST list;
  // An empty membership array, a null one and null weights are tried on the same list. Group 4
  // would become 0 if any of these calls still renumbered.
  list.build(&none, &weights);
  list.build(nullptr, &weights);
  list.build(&eight, nullptr);
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(weights.getEntry(0).groups[0], 4);
}

TEST(BoneIdListTest, BuildCopyAndOutOfRangeIds) {
  QVSG_BONEWEIGHTARRAY bones;
  bones.setNumBones(2);
  bones.getBone(0)->name = Name("JAW");
  bones.getBone(1)->name = Name("NECK");
  QVSG_BONEIDLIST list;
  list.build(&bones);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.getId(1), Name("NECK"));
  EXPECT_EQ(list.getId(2), 0u);
  EXPECT_EQ(list.getId(-1), 0u);
  QVSG_BONEIDLIST copy;
  copy.copy(list);
  // The source is cleared before the copy is read, so the copy must hold its own ids.
  list.clear();
  EXPECT_EQ(copy.getId(0), Name("JAW"));
}

TEST(ClusterWeightArrayTest, ShrinkAndGrowWithinTheCapacityKeepsEntries) {
  QVSG_CLUSTERWEIGHTARRAY weights;
  ASSERT_TRUE(weights.allocate(4, 3));
  weights.getEntry(3).groups[2] = 9;
  weights.getEntry(3).weights[1] = 0.5f;
  // Shrinking lowers only the count; the storage and the contents of entries 2 and 3 stay. Growing
  // back within the capacity therefore brings old values into view, and code that needs empty
  // entries must clear them itself.
  weights.resize(2);
  EXPECT_EQ(weights.count, 2);
  EXPECT_EQ(weights.capacity, 4);
  weights.resize(4);
  EXPECT_EQ(weights.getEntry(3).groups[2], 9);
  EXPECT_EQ(weights.getEntry(3).weights[1], 0.5f);
  // Beyond the capacity the entries from the old count on start zeroed.
  weights.resize(2);
  // Entry 3 held 9 and 0.5 before this call. Only the two entries below the count are carried into
  // the larger storage, so the old values must be gone.
  weights.resize(6);
  EXPECT_EQ(weights.capacity, 6);
  for (int i = 2; i < 6; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(weights.getEntry(i).groups[k], 0);
      EXPECT_EQ(weights.getEntry(i).weights[k], 0.0f);
    }
  }
  QVSG_CLUSTERWEIGHTARRAY copy;
  weights.getEntry(1).weights[0] = 0.25f;
  copy.copy(weights);
  EXPECT_EQ(copy.count, 6);
  EXPECT_EQ(copy.slots, 3);
  EXPECT_EQ(copy.getEntry(1).weights[0], 0.25f);
}

// Records the byte offsets at which newLine is called.
class LineStream : public QVSG_NULLSTREAM {
 public:
  // The position is noted without writing anything, so the breaks do not change the byte count.
  QVSG_STREAM& newLine(int = 0) override {
    lines.push_back(getCount());
    return *this;
  }
  std::vector<int32_t> lines;
};

TEST(MembershipWeightArrayTest, RecordOf23EntriesBreaksLinesEvery11) {
  QVSG_MEMBERSHIPWEIGHTARRAY m;
  m.setNumGroups(1);
  QVSG_GROUPWEIGHTS* g = m.getGroup(0);
  g->name = Name("LIPS");
  ASSERT_TRUE(g->allocate(23));
  for (int k = 0; k < 23; ++k) {
    g->vertices[k] = 100 + k;
    g->weights[k] = 0.5f * static_cast<float>(k);
  }
  LineStream lines;
  m.write(lines);
  // The header takes 12 bytes, the set tag and name 8, the count 4, and 23 entries of 8 bytes take
  // 184, which makes 208.
  EXPECT_EQ(lines.getCount(), 208);
  // "SET " line, count line, then after entries 11 and 22.
  EXPECT_EQ(lines.lines, (std::vector<int32_t>{12, 20, 24, 24 + 88, 24 + 176}));

  StreamBuffer buffer;
  m.write(buffer.writer());
  auto bytes = qvzep_test::RecordBytes().tag("MEMA").tag("NUM ").i32(1).tag("SET ").tag("LIPS").i32(23);
  for (int k = 0; k < 23; ++k) bytes.i32(100 + k).f32(0.5f * static_cast<float>(k));
  // The expected bytes contain nothing for the line breaks, so in this binary form they leave no
  // trace in the record.
  EXPECT_EQ(buffer.bytes(), bytes.take());
}

TEST(MembershipWeightArrayTest, RoundTripThroughAPoolKeepsNoName) {
  QVSG_SCENEGRAPH graph;
  auto* m = AddNode<QVSG_MEMBERSHIPWEIGHTARRAY>(graph, "SKIN");
  NameGroups(*m, 3);
  m->getGroup(2)->allocate(2);
  m->getGroup(2)->vertices[0] = 7;
  m->getGroup(2)->vertices[1] = 8;
  m->getGroup(2)->weights[0] = 0.25f;
  m->getGroup(2)->weights[1] = 1.0f;
  StreamBuffer buffer;
  m->write(buffer.writer());
  QVSG_SCENEGRAPH other;
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(other, Name("MEMB"), buffer.reader(), &node), 0);
  auto* back = static_cast<QVSG_MEMBERSHIPWEIGHTARRAY*>(node);
  // The record does not contain the node's name, so the node read back has the placeholder. The
  // group names are in the record and survive.
  EXPECT_EQ(back->name, Name("????"));
  EXPECT_NE(back->getId(), 0u);  // the id drawn when it was bound
  ASSERT_EQ(back->getNumGroups(), 3);
  EXPECT_EQ(back->getGroup(1)->name, Name("G1"));
  // Group 1 was named but never allocated; an empty group must still be written, or group 2 would
  // move up.
  EXPECT_EQ(back->getGroup(1)->count, 0);
  ASSERT_EQ(back->getGroup(2)->count, 2);
  EXPECT_EQ(back->getGroup(2)->vertices[1], 8);
  EXPECT_EQ(back->getGroup(2)->weights[0], 0.25f);
  EXPECT_EQ(back->getGroup(3), nullptr);

  auto* copy = AddNode<QVSG_MEMBERSHIPWEIGHTARRAY>(other);
  // Unlike the record, a direct copy from a node of another graph takes the name along.
  copy->copyForeignNode(m);
  EXPECT_EQ(copy->name, Name("SKIN"));
  ASSERT_EQ(copy->getNumGroups(), 3);
  EXPECT_EQ(copy->getGroup(2)->weights[1], 1.0f);
  // Different pointers show that the copy has its own weight storage, independent of the first
  // graph.
  EXPECT_NE(copy->getGroup(2)->weights, m->getGroup(2)->weights);
}

}  // namespace
