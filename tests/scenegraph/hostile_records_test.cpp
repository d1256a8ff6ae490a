// Node records that a damaged or hostile head file could hold: each must
// fail its read with the reader's code, without looping, recursing without
// end, allocating from an unchecked count or touching memory outside an
// array (the sanitizer build checks the last).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenegraph/compact_array.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/shape.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;
using qvzep_test::RecordBytes;
using Bytes = std::vector<uint8_t>;

// The nodes a hostile record may name: a root group with one child group, a
// group without parent and a shape.
struct Pool {
  Pool() {
    child = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "KID");
    root = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
    loose = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "FREE");
    shape = AddNode<QVSG_SHAPE>(graph, "SKIN");
    root->addChild(child);
    graph.setRoot(root);
  }
  int32_t id(const QVSG_NODE* node) const { return static_cast<int32_t>(node->getId()); }
  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root;
  QVSG_GROUPINGTRANSFORM* child;
  QVSG_GROUPINGTRANSFORM* loose;
  QVSG_SHAPE* shape;
};

constexpr uint32_t kOwnId = 4242;  // the id the record gives the node being read

struct HostileCase {
  const char* what;
  const char* typeTag;  // class of the node that reads the record
  std::function<Bytes(const Pool&)> record;
  int expected;
  // Read into this existing node instead of a new one.
  std::function<QVSG_NODE*(const Pool&)> target = nullptr;
  bool verbose = false;
};

constexpr int32_t kTrueCount = INT32_MIN;  // write the list's own length

Bytes GroupRecord(std::vector<int32_t> children, std::vector<int32_t> leaves,
                  int32_t childCount = kTrueCount, int32_t leafCount = kTrueCount) {
  RecordBytes r;
  r.nodeHeader(kOwnId, "GRPT", "HOST").tag("CHLD");
  r.i32(childCount != kTrueCount ? childCount : static_cast<int32_t>(children.size()));
  for (int32_t id : children) r.i32(id);
  r.tag("LEAF").i32(leafCount != kTrueCount ? leafCount : static_cast<int32_t>(leaves.size()));
  for (int32_t id : leaves) r.i32(id);
  r.tag("TRAN").tag("CODE").u8(0);
  return r.take();
}

Bytes ShapeRecord(int32_t geometry, int32_t appearance) {
  return RecordBytes()
      .leafHeader(kOwnId, "SHPE")
      .tag("GEOM").i32(geometry).tag("APPE").i32(appearance).tag("BONE").i32(0)
      .take();
}

Bytes PackedInts(const char (&tag)[5], std::vector<int32_t> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

Bytes PackedFloats(const char (&tag)[5], std::vector<float> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

// A compact bone-weight record of one bone "JAW " with the given blocks.
Bytes BoneWeights(std::vector<int32_t> counts, std::vector<float> weights,
                  std::vector<int32_t> vertices) {
  return RecordBytes()
      .tag("BOWA").tag("NBON").i32(static_cast<int32_t>(counts.size())).tag("FOUR")
      .append([&] {
        RecordBytes names;
        for (size_t i = 0; i < counts.size(); ++i) names.tag("JAW ");
        return names.take();
      }())
      .append(PackedInts("NMSZ", counts))
      .append(PackedFloats("WTSZ", weights))
      .append(PackedInts("IDSZ", vertices))
      .take();
}

std::vector<HostileCase> Cases() {
  return {
      {"group naming itself as a child", "GRPT",
       [](const Pool&) { return GroupRecord({static_cast<int32_t>(kOwnId)}, {}); }, 4},
      {"group naming its own ancestor as a child", "GRPT",
       [](const Pool& p) { return GroupRecord({p.id(p.root)}, {}); }, 4, [](const Pool& p) -> QVSG_NODE* { return p.child; }},
      {"group naming a group that already has a parent", "GRPT",
       [](const Pool& p) { return GroupRecord({p.id(p.child)}, {}); }, 4},
      {"group naming the same free group twice", "GRPT",
       [](const Pool& p) { return GroupRecord({p.id(p.loose), p.id(p.loose)}, {}); }, 4},
      {"group naming a shape as a child", "GRPT",
       [](const Pool& p) { return GroupRecord({p.id(p.shape)}, {}); }, 4},
      {"group naming a group as a leaf", "GRPT",
       [](const Pool& p) { return GroupRecord({}, {p.id(p.loose)}); }, 4},
      {"group naming itself as a leaf", "GRPT",
       [](const Pool&) { return GroupRecord({}, {static_cast<int32_t>(kOwnId)}); }, 4},
      {"group with child id 0", "GRPT", [](const Pool&) { return GroupRecord({0}, {}); }, 4},
      {"group whose child count passes the data", "GRPT",
       [](const Pool& p) { return GroupRecord({p.id(p.loose)}, {}, 0x7fffffff); }, 3},
      {"group with a negative child count", "GRPT",
       [](const Pool&) { return GroupRecord({}, {}, -5); }, 3},
      {"group whose leaf count passes the data", "GRPT",
       [](const Pool& p) { return GroupRecord({}, {p.id(p.shape)}, kTrueCount, 1000000); }, 3},
      {"shape whose geometry is a group", "SHPE",
       [](const Pool& p) { return ShapeRecord(p.id(p.root), 0); }, 4},
      {"shape whose geometry is itself", "SHPE",
       [](const Pool&) { return ShapeRecord(static_cast<int32_t>(kOwnId), 0); }, 4},
      {"shape whose appearance is a shape", "SHPE",
       [](const Pool& p) { return ShapeRecord(0, p.id(p.shape)); }, 4},
      {"shape whose geometry id is not in the pool", "SHPE",
       [](const Pool&) { return ShapeRecord(31337, 0); }, 4},
      {"point array with a negative count", "PNTA",
       [](const Pool&) { return RecordBytes().nodeHeader(kOwnId, "PNTA").tag("PNT ").i32(-1).take(); },
       3},
      {"texture coordinates with a negative count", "TXCA",
       [](const Pool&) { return RecordBytes().nodeHeader(kOwnId, "TXCA").tag("NTEX").i32(-7).take(); },
       3},
      {"normals whose count passes the data", "NRMA",
       [](const Pool&) {
         return RecordBytes().nodeHeader(kOwnId, "NRMA").tag("NORM").i32(0x10000000).f32(1).take();
       },
       3},
      {"bone weights whose bone count passes the data", "BOWA",
       [](const Pool&) { return RecordBytes().tag("BOWA").tag("NBON").i32(50000000).take(); }, 3},
      {"bone weights with a negative entry count", "BOWA",
       [](const Pool&) { return BoneWeights({-3}, {}, {}); }, 3},
      {"bone weights claiming two billion entries in a few bytes", "BOWA",
       [](const Pool&) { return BoneWeights({2000000000}, {1.0f}, {0}); }, 3},
      {"bone weights whose counts overflow when summed", "BOWA",
       [](const Pool&) { return BoneWeights({0x7fffffff, 0x7fffffff}, {1.0f}, {0}); }, 3},
      {"bone weights whose weight block holds fewer values than counted", "BOWA",
       [](const Pool&) { return BoneWeights({40}, {0.0f, 0.5f}, std::vector<int32_t>(40, 0)); },
       3},
      {"bone weights whose block length passes the data", "BOWA",
       [](const Pool&) {
         return RecordBytes().tag("BOWA").tag("NBON").i32(0).tag("FOUR").tag("NMSZ").u32(900).take();
       },
       3},
      {"verbose bone weights whose entry count passes the data", "BOWA",
       [](const Pool&) {
         return RecordBytes().tag("BOWA").tag("NBON").i32(1).tag("BONE").tag("JAW ").i32(400000000).take();
       },
       3, nullptr, true},
      {"membership whose group count passes the data", "MEMB",
       [](const Pool&) { return RecordBytes().tag("MEMA").tag("NUM ").i32(300000000).take(); }, 3},
      {"membership with a negative entry count", "MEMB",
       [](const Pool&) {
         return RecordBytes().tag("MEMA").tag("NUM ").i32(1).tag("SET ").tag("LIPS").i32(-2).take();
       },
       3},
      {"membership whose entry count passes the data", "MEMB",
       [](const Pool&) {
         return RecordBytes().tag("MEMA").tag("NUM ").i32(1).tag("SET ").tag("LIPS").i32(9).i32(1).take();
       },
       3},
  };
}

TEST(HostileRecordsTest, EveryCaseFailsCleanly) {
  for (const HostileCase& test : Cases()) {
    SCOPED_TRACE(test.what);
    Pool pool;
    const Bytes record = test.record(pool);
    qvzep_test::ReadStream stream(record, test.verbose);
    int code = -1;
    if (test.target) {
      code = test.target(pool)->read(stream);
    } else {
      code = qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream);
    }
    EXPECT_EQ(code, test.expected);
    // What a failed read leaves behind is still a sound graph: a walk from
    // the root ends.
    struct Walk : QVSG_TRAVERSECALLBACK {
      int visits = 0;
      bool preTraverse(QVSG_GROUPINGTRANSFORM*) override { return ++visits > 100; }
      void postTraverse(QVSG_GROUPINGTRANSFORM*) override {}
    } walk;
    pool.root->traverse(&walk);
    EXPECT_LE(walk.visits, 3);
  }
}

// Every proper prefix of a well-formed record fails with 3 (or 6 where a
// reader steps back over an optional tag), never reads past it.
TEST(HostileRecordsTest, TruncatedRecordsFail) {
  const struct {
    const char* typeTag;
    std::function<Bytes(const Pool&)> record;
  } wellFormed[] = {
      {"GRPT", [](const Pool& p) { return GroupRecord({p.id(p.loose)}, {p.id(p.shape)}); }},
      {"SHPE", [](const Pool&) { return ShapeRecord(0, 0); }},
      {"PNTA",
       [](const Pool&) {
         return RecordBytes().nodeHeader(kOwnId, "PNTA").tag("PNT ").i32(1).f32(1).f32(2).f32(3).take();
       }},
      {"BOWA", [](const Pool&) { return BoneWeights({2, 1}, {0.5f, 1, 0}, {4, 5, 6}); }},
  };
  for (const auto& test : wellFormed) {
    SCOPED_TRACE(test.typeTag);
    {
      Pool pool;
      const Bytes full = test.record(pool);
      qvzep_test::ReadStream stream(full);
      ASSERT_EQ(qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream), 0);
    }
    Pool sizing;
    const size_t size = test.record(sizing).size();
    for (size_t cut = 0; cut < size; ++cut) {
      Pool pool;
      const Bytes full = test.record(pool);
      const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
      qvzep_test::ReadStream stream(part);
      const int code = qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream);
      EXPECT_TRUE(code == 3 || code == 6) << "cut at " << cut << " gave " << code;
    }
  }
}

}  // namespace
