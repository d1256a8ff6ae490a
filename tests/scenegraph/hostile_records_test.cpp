// Node records that a damaged or hostile head file could hold: each must
// fail its read with the reader's code, without looping, recursing without
// end, allocating from an unchecked count or touching memory outside an
// array (the sanitizer build checks the last).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "scenegraph/appearance.h"
#include "scenegraph/compact_array.h"
#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/shape.h"
#include "foundation/small_block_pool.h"
#include "support/record_bytes.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::AddNode;
using qvzep_test::Name;
using qvzep_test::RecordBytes;
using Bytes = std::vector<uint8_t>;

// The nodes a hostile record may name: a root group with one child group, a
// group without parent, a shape, a material and a texture.
struct Pool {
  Pool() {
    // The cases rely on how these groups are linked. Naming child as a child again must fail
    // because it already has a parent, while loose has none and may be taken up once.
    child = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "KID");
    root = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "ROOT");
    loose = AddNode<QVSG_GROUPINGTRANSFORM>(graph, "FREE");
    shape = AddNode<QVSG_SHAPE>(graph, "SKIN");
    material = AddNode<QVSG_MATERIAL>(graph, "SKIN");
    texture = AddNode<QVSG_PIXELTEXTURE>(graph, "SKIN");
    root->addChild(child);
    graph.setRoot(root);
  }
  int32_t id(const QVSG_NODE* node) const { return static_cast<int32_t>(node->getId()); }
  // AddNode places the nodes in this graph and the struct frees none of them itself, so the
  // pointers below are for use only while the graph lives.
  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root;
  QVSG_GROUPINGTRANSFORM* child;
  QVSG_GROUPINGTRANSFORM* loose;
  QVSG_SHAPE* shape;
  QVSG_MATERIAL* material;
  QVSG_PIXELTEXTURE* texture;
};

// A case that writes this id into a link makes the node refer to itself.
constexpr uint32_t kOwnId = 4242;  // the id the record gives the node being read

// Cases() fills the entries by position, so the order of the fields matters; trailing ones may be
// left out and keep their defaults. The test uses reader if it is set, otherwise target, and
// otherwise reads a new node of class typeTag. Pose sets can therefore leave typeTag empty.
struct HostileCase {
  const char* what;
  const char* typeTag;  // class of the node that reads the record
  std::function<Bytes(const Pool&)> record;
  // The codes in use are 0 for a record that must be accepted, 3 for malformed or short data, 4
  // for a link that may not be made, and 8 for arrays that cannot be held.
  int expected;
  // Read into this existing node instead of a new one.
  std::function<QVSG_NODE*(const Pool&)> target = nullptr;
  // This only tells the stream how to read. The record itself has to be written in the matching
  // form.
  bool verbose = false;
  // Read with this instead of a node (records that are not nodes).
  std::function<int(Pool&, QVSG_STREAM&)> reader = nullptr;
};

// The pose set is part of the graph and not a node with an id, so it is reached through the graph
// of the case's own Pool.
int ReadPoseSet(Pool& pool, QVSG_STREAM& stream) { return pool.graph.getPoseSet().read(stream); }

// A pose set of numPoses and numTargets with pose blocks made of the given
// entries (a target name each, with an identity transformation).
Bytes PoseSet(int32_t numPoses, int32_t numTargets, std::vector<std::vector<const char*>> poses,
              bool endMarks = true) {
  RecordBytes r;
  // Both counts are written as given and not derived from poses, so a case can state a count that
  // the blocks do not bear out.
  r.tag("CORE").tag("UNIQ").i32(1).tag("NUMP").i32(numPoses).tag("NUMT").i32(numTargets);
  for (const auto& entries : poses) {
    r.tag("POSE").tag("PNAM");
    // Exactly four bytes of each name are taken, so a name needs at least four characters. An
    // entry is 9 bytes long: name, CODE and one byte. A pose without entries is 12 bytes: POSE,
    // PNAM and PEND.
    for (const char* target : entries) r.raw(target, 4).tag("CODE").u8(0);
    if (endMarks) r.tag("PEND");
  }
  return r.take();
}

// A marker such as -1 would not do, because small negative counts are themselves test inputs.
// INT32_MIN is the one count that a case cannot have written.
constexpr int32_t kTrueCount = INT32_MIN;  // write the list's own length

Bytes GroupRecord(std::vector<int32_t> children, std::vector<int32_t> leaves,
                  int32_t childCount = kTrueCount, int32_t leafCount = kTrueCount) {
  RecordBytes r;
  r.nodeHeader(kOwnId, "GRPT", "HOST").tag("CHLD");
  // The stated count and the ids are independent. With one id and a childCount of 0x7fffffff the
  // record claims 2,147,483,647 children and holds one, so the reader has to compare the count
  // with the data that is left.
  r.i32(childCount != kTrueCount ? childCount : static_cast<int32_t>(children.size()));
  for (int32_t id : children) r.i32(id);
  r.tag("LEAF").i32(leafCount != kTrueCount ? leafCount : static_cast<int32_t>(leaves.size()));
  for (int32_t id : leaves) r.i32(id);
  // The closing transformation is kept valid, so that a failure comes from the lists and not from
  // what follows them.
  r.tag("TRAN").tag("CODE").u8(0);
  return r.take();
}

Bytes ShapeRecord(int32_t geometry, int32_t appearance) {
  // An id of 0 means no link: ShapeRecord(0, 0) reads with 0. A case can therefore leave one link
  // at 0 and have only the other one at fault.
  return RecordBytes()
      .leafHeader(kOwnId, "SHPE")
      .tag("GEOM").i32(geometry).tag("APPE").i32(appearance).tag("BONE").i32(0)
      .take();
}

Bytes PackedInts(const char (&tag)[5], std::vector<int32_t> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  // The first call has no output and only yields the packed size; the second fills the block. Both
  // must get the same arguments, or the buffer would not fit what is written.
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packInts(values.data(), 32, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

Bytes PackedFloats(const char (&tag)[5], std::vector<float> values) {
  const int32_t n = static_cast<int32_t>(values.size());
  // Sized and filled in two calls, as in PackedInts. The number of values comes from the vector
  // and not from the bone counts, which lets a case pack two weights where 40 are counted.
  Bytes block(static_cast<size_t>(QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, nullptr)));
  QVSG_COMPACT_ARRAY::packFloats(values.data(), 16, n, 4, block.data());
  return RecordBytes().tag(tag).u32(static_cast<uint32_t>(block.size())).append(block).take();
}

// A compact bone-weight record of one bone "JAW " with the given blocks.
Bytes BoneWeights(std::vector<int32_t> counts, std::vector<float> weights,
                  std::vector<int32_t> vertices) {
  // The three blocks are packed independently and can contradict each other. Counts {2, 1} call
  // for three weights and three vertices. Counts {0x7fffffff, 0x7fffffff} add up to 4,294,967,294,
  // which is -2 in 32 bits and would slip under an upper limit, so the sum has to be guarded
  // against overflow.
  return RecordBytes()
      .tag("BOWA").tag("NBON").i32(static_cast<int32_t>(counts.size())).tag("FOUR")
      .append([&] {
        // One name for each count, so that the names agree with NBON and do not cause the failure.
        RecordBytes names;
        for (size_t i = 0; i < counts.size(); ++i) names.tag("JAW ");
        return names.take();
      }())
      .append(PackedInts("NMSZ", counts))
      .append(PackedFloats("WTSZ", weights))
      .append(PackedInts("IDSZ", vertices))
      .take();
}

Bytes AppearanceRecord(int32_t material, int32_t texture) {
  // The id after MAT must name a material and the one after TEX a texture. In the cases that swap
  // them both nodes exist in the pool, so the code 4 comes from the type and not from a missing
  // id.
  return RecordBytes().nodeHeader(kOwnId, "APPE").tag("MAT ").i32(material).tag("TEX ").i32(texture).take();
}

// A pixel texture whose colour part is "BITM" with the given size and sides
// and as many pixel bytes as there are.
Bytes RawTexture(int32_t size, int32_t w, int32_t h, size_t bytes) {
  // The stated size, the sides and the real number of bytes are independent. A good record has
  // size = w * h * 3, such as 6 for 1 x 2. Size 12 with 2 x 3 fails because 18 is needed. Size 3
  // with sides -1 and -1 has the right product, so the signs need a test of their own.
  return RecordBytes()
      .nodeHeader(kOwnId, "PXLT")
      .tag("BITM").i32(size).i32(w).i32(h)
      .append(Bytes(bytes, 0x55))
      .take();
}

Bytes AlphaTexture(int32_t size, int32_t w, int32_t h, size_t bytes) {
  // The empty JPEG block stands for the colour part, so the fault lies in the alpha part. Alpha
  // takes one byte per pixel: 3 x 3 needs 9, so size 6 fails, while 300 x 300 has the right size
  // of 90,000 and fails because only 4 bytes follow.
  return RecordBytes()
      .nodeHeader(kOwnId, "PXLT")
      .tag("JPSZ").i32(0)
      .tag("ALPH").tag("BITM").i32(size).i32(w).i32(h)
      .append(Bytes(bytes, 0x55))
      .take();
}

std::vector<HostileCase> Cases() {
  // Records are built by functions and not stored as bytes, because the ids they name exist only
  // once the case's Pool has been built.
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
      // Not hostile: any node may be a leaf, a group too. Read as written.
      {"group naming another group as a leaf", "GRPT",
       [](const Pool& p) { return GroupRecord({}, {p.id(p.loose)}); }, 0},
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
         // The count is 268,435,456, but only one float follows it.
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
         // No bones are stated, so the bone count is fine and the block length is the only fault:
         // 900 bytes are announced and none follow.
         return RecordBytes().tag("BOWA").tag("NBON").i32(0).tag("FOUR").tag("NMSZ").u32(900).take();
       },
       3},
      {"verbose bone weights whose entry count passes the data", "BOWA",
       [](const Pool&) {
         // The true at the end selects a verbose stream, where the entry count stands next to the
         // bone's name and not in a packed block. The data ends right after it.
         return RecordBytes().tag("BOWA").tag("NBON").i32(1).tag("BONE").tag("JAW ").i32(400000000).take();
       },
       3, nullptr, true},
      {"feature points whose count passes the data", "FPCO",
       [](const Pool&) {
         // One point of 20 bytes, a tag and four floats, stands where 100,000 are announced.
         return RecordBytes().leafHeader(kOwnId, "FPCO").tag("COLL").tag("FUND").tag("NUMP")
             .i32(100000).tag("FT  ").f32(1).f32(2).f32(3).f32(4).take();
       },
       3},
      {"feature points with a negative count", "FPCO",
       [](const Pool&) {
         return RecordBytes().leafHeader(kOwnId, "FPCO").tag("COLL").tag("FUND").tag("NUMP")
             .i32(-1).take();
       },
       3},
      {"pose set whose pose 0 names fewer targets than it has", "",
       [](const Pool&) { return PoseSet(1, 3, {{"HEAD", "NECK"}}); }, 3, nullptr, false,
       ReadPoseSet},
      {"pose set whose pose 0 names more targets than it has", "",
       [](const Pool&) { return PoseSet(2, 1, {{"HEAD", "NECK"}, {}}); }, 3, nullptr, false,
       ReadPoseSet},
      {"pose set whose later pose names an unknown target", "",
       [](const Pool&) { return PoseSet(2, 1, {{"HEAD"}, {"TAIL"}}); }, 3, nullptr, false,
       ReadPoseSet},
      {"pose set without end marks", "",
       [](const Pool&) { return PoseSet(1, 1, {{"HEAD"}}, false); }, 3, nullptr, false,
       ReadPoseSet},
      {"pose set with a negative pose count", "",
       [](const Pool&) { return PoseSet(-1, 1, {}); }, 3, nullptr, false, ReadPoseSet},
      {"pose set with a negative target count", "",
       [](const Pool&) { return PoseSet(1, -4, {{}}); }, 3, nullptr, false, ReadPoseSet},
      {"pose set whose target count passes the data", "",
       [](const Pool&) { return PoseSet(1, 100000, {{"HEAD"}}); }, 3, nullptr, false,
       ReadPoseSet},
      {"pose set with more pose entries than a rig holds", "",
       [](const Pool&) {
         // 2^11 poses of 2^10 targets: bytes enough for the counts, too
         // many entries to hold.
         Bytes r = PoseSet(2048, 1024, {});
         // The zeros stand in for the pose blocks: 12 bytes for each of 2,048 poses and 9 for each
         // of 1,024 targets, 33,792 in all. Both counts then fit the data, and the read must fail
         // on their product of 2,097,152 entries, with 8 and not 3.
         r.resize(r.size() + 2048 * 12 + 1024 * 9, 0);
         return r;
       },
       8, nullptr, false, ReadPoseSet},
      {"appearance whose material is a texture", "APPE",
       [](const Pool& p) { return AppearanceRecord(p.id(p.texture), 0); }, 4},
      {"appearance whose texture is a material", "APPE",
       [](const Pool& p) { return AppearanceRecord(0, p.id(p.material)); }, 4},
      {"appearance whose texture is itself", "APPE",
       [](const Pool&) { return AppearanceRecord(0, static_cast<int32_t>(kOwnId)); }, 4},
      {"texture whose size is not width x height x 3", "PXLT",
       [](const Pool&) { return RawTexture(12, 2, 3, 12); }, 3},
      {"texture with negative sides of the right product", "PXLT",
       [](const Pool&) { return RawTexture(3, -1, -1, 3); }, 3},
      {"texture whose sides overflow to the stated size", "PXLT",
       [](const Pool&) { return RawTexture(12, 65536, 65536 + 4, 12); }, 3},
      {"texture whose sides are too large to multiply", "PXLT",
       [](const Pool&) { return RawTexture(12, 0x7a7a7a7a, 0x7a7a7a7a, 12); }, 3},
      {"texture whose pixels pass the data", "PXLT",
       [](const Pool&) { return RawTexture(30000, 100, 100, 10); }, 3},
      {"texture with a negative size", "PXLT",
       [](const Pool&) { return RawTexture(-18, 3, 2, 18); }, 3},
      {"texture whose JPEG length passes the data", "PXLT",
       [](const Pool&) {
         // Four bytes are left where 5,000 are announced.
         return RecordBytes().nodeHeader(kOwnId, "PXLT").tag("JPSZ").i32(5000).i32(0).take();
       },
       3},
      {"texture whose alpha size is not width x height", "PXLT",
       [](const Pool&) { return AlphaTexture(6, 3, 3, 6); }, 3},
      {"texture whose alpha passes the data", "PXLT",
       [](const Pool&) { return AlphaTexture(90000, 300, 300, 4); }, 3},
      {"texture whose alpha part is not a bitmap", "PXLT",
       [](const Pool&) {
         // The colour part may be a JPEG block, but the alpha part has to be BITM even when the
         // block is empty.
         return RecordBytes().nodeHeader(kOwnId, "PXLT").tag("JPSZ").i32(0).tag("ALPH").tag("JPSZ")
             .i32(0).take();
       },
       3},
      {"material with its colours out of order", "MATL",
       [](const Pool&) {
         // Both colours are complete and only their order is wrong: DIFF comes before AMBT.
         return RecordBytes().nodeHeader(kOwnId, "MATL").tag("DIFF").f32(0).f32(0).f32(0).f32(1)
             .tag("AMBT").f32(0).f32(0).f32(0).f32(1).take();
       },
       3},
      {"creation record without an end mark", "CREA",
       [](const Pool&) {
         // An unknown tag stands where TERM should close the record, so the reader must not skip
         // ahead in search of an end.
         return RecordBytes().leafHeader(kOwnId, "CREA").tag("VRMA").i32(1).tag("XXXX").u32(7).take();
       },
       3},
      {"creation record whose name passes the data", "CREA",
       [](const Pool&) {
         // The length counts 16-bit characters, so 60,000 of them need 120,000 bytes. Only one
         // character and the end mark follow.
         return RecordBytes().leafHeader(kOwnId, "CREA").tag("FNAM").u16(60000).u16('A').tag("TERM")
             .take();
       },
       3},
      {"creation record with a broken time record", "CREA",
       [](const Pool&) {
         // A time record starts with "T?  ", so the tag TIME is refused although the end mark
         // after it is right.
         return RecordBytes().leafHeader(kOwnId, "CREA").tag("DOB ").tag("TIME").tag("TERM").take();
       },
       3},
      {"thumbnail whose texture is a material", "THMB",
       [](const Pool& p) {
         // The record is well formed and the node exists. Only its class is wrong, which gives 4
         // and not 3.
         return RecordBytes().leafHeader(kOwnId, "THMB").tag("THMB").tag("TEX ").i32(p.id(p.material))
             .take();
       },
       4},
      {"sound whose size passes the data", "SOND",
       [](const Pool&) {
         // The size is 1,073,741,824 bytes, with a single sound byte before the end mark. It has
         // to be compared with the remaining data before any buffer is allocated.
         return RecordBytes().leafHeader(kOwnId, "SOND").tag("SIZE").i32(1 << 30).tag("WAVE").u8(1)
             .tag("END ").take();
       },
       3},
      {"sound with a negative size", "SOND",
       [](const Pool&) {
         return RecordBytes().leafHeader(kOwnId, "SOND").tag("SIZE").i32(-2).tag("WAVE").tag("END ")
             .take();
       },
       3},
      {"sound without an end mark", "SOND",
       [](const Pool&) {
         // Size and sound bytes agree here, so the wrong closing tag is the only fault.
         return RecordBytes().leafHeader(kOwnId, "SOND").tag("SIZE").i32(2).tag("WAVE").u8(1).u8(2)
             .tag("NEXT").take();
       },
       3},
      {"scalar curve whose key list has no end mark", "SCAC",
       [](const Pool&) {
         // A key is two floats, so these are two whole keys, after which the data stops where a
         // further key or "END " is due.
         return RecordBytes().tag("ANIM").leafHeader(kOwnId, "SCAC").f32(0).f32(1).f32(2).f32(3).take();
       },
       3},
      {"scalar curve whose key list ends in half a key", "SCAC",
       [](const Pool&) {
         // Three floats make one key and a half, so the data ends inside a key.
         return RecordBytes().tag("ANIM").leafHeader(kOwnId, "SCAC").f32(0).f32(1).f32(2).take();
       },
       3},
      {"membership whose group count passes the data", "MEMB",
       [](const Pool&) { return RecordBytes().tag("MEMA").tag("NUM ").i32(300000000).take(); }, 3},
      {"membership with a negative entry count", "MEMB",
       [](const Pool&) {
         return RecordBytes().tag("MEMA").tag("NUM ").i32(1).tag("SET ").tag("LIPS").i32(-2).take();
       },
       3},
      {"membership whose entry count passes the data", "MEMB",
       [](const Pool&) {
         // Nine entries are announced and one is present, so checking the sign of the count is not
         // enough.
         return RecordBytes().tag("MEMA").tag("NUM ").i32(1).tag("SET ").tag("LIPS").i32(9).i32(1).take();
       },
       3},
  };
}

TEST(HostileRecordsTest, EveryCaseFailsCleanly) {
  for (const HostileCase& test : Cases()) {
    SCOPED_TRACE(test.what);
    // A new Pool for each case, because a read that fails may have changed links before it
    // stopped.
    Pool pool;
    const Bytes record = test.record(pool);
    qvzep_test::ReadStream stream(record, test.verbose);
    int code = -1;
    if (test.reader) {
      code = test.reader(pool, stream);
    } else if (test.target) {
      // The target is already part of the tree, which a new node is not. That is how the record
      // read into child can name root and so try to close a cycle.
      code = test.target(pool)->read(stream);
    } else {
      code = qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream);
    }
    EXPECT_EQ(code, test.expected);
    // What a failed read leaves behind is still a sound graph: a walk from
    // the root ends.
    struct Walk : QVSG_TRAVERSECALLBACK {
      int visits = 0;
      // The result turns true from the 101st group on, as a stop in case the links do form a
      // cycle.
      bool preTraverse(QVSG_GROUPINGTRANSFORM*) override { return ++visits > 100; }
      void postTraverse(QVSG_GROUPINGTRANSFORM*) override {}
    } walk;
    pool.root->traverse(&walk);
    // The tree starts with two linked groups, root and child. The limit leaves room for one more
    // and is far below what a cycle would reach.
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
      {"PXLT", [](const Pool&) { return RawTexture(6, 1, 2, 6); }},
      {"SCAC",
       [](const Pool&) {
         return RecordBytes().tag("ANIM").leafHeader(kOwnId, "SCAC").f32(0).f32(1).tag("END ").take();
       }},
      {"CREA",
       [](const Pool&) {
         return RecordBytes().leafHeader(kOwnId, "CREA").tag("ANAM").u16(2).u16('a').u16('b')
             .tag("CTIM").tag("T?  ").u8(1).u8(2).u8(3).u8(4).u8(5).i32(2020).tag("TERM").take();
       }},
      {"SOND",
       [](const Pool&) {
         return RecordBytes().leafHeader(kOwnId, "SOND").tag("SIZE").i32(2).tag("WAVE").u8(1).u8(2)
             .tag("END ").take();
       }},
      {"APPE", [](const Pool& p) { return AppearanceRecord(p.id(p.material), p.id(p.texture)); }},
  };
  for (const auto& test : wellFormed) {
    SCOPED_TRACE(test.typeTag);
    {
      // The whole record has to read with 0 first, or the failures of its prefixes would prove
      // nothing.
      Pool pool;
      const Bytes full = test.record(pool);
      qvzep_test::ReadStream stream(full);
      ASSERT_EQ(qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream), 0);
    }
    // Only the length is taken from this pool. Ids have a fixed width in a record, so the length
    // holds for the other pools as well.
    Pool sizing;
    const size_t size = test.record(sizing).size();
    // Runs from the empty record to the one that lacks just its last byte.
    for (size_t cut = 0; cut < size; ++cut) {
      Pool pool;
      // Built again for this pool, so that the ids in the record belong to the nodes it is read
      // against.
      const Bytes full = test.record(pool);
      const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
      qvzep_test::ReadStream stream(part);
      const int code = qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream);
      EXPECT_TRUE(code == 3 || code == 6) << "cut at " << cut << " gave " << code;
    }
  }
}

}  // namespace

namespace {

// The record as one compressed block, then `zeroBlocks` blocks of 65,535
// zero bytes each (a gigabyte in 1.5 MB): data enough to vouch for the
// record's count.
Bytes CompressedWithZeros(const Bytes& record, int32_t zeroBlocks) {
  Bytes out;
  auto block = [&out](const Bytes& raw) {
    // compressBound gives the worst case for the buffer. compress2 then replaces packed with the
    // real size, and only that many bytes are copied behind the two lengths.
    uLongf packed = compressBound(raw.size());
    Bytes data(packed);
    compress2(data.data(), &packed, raw.data(), raw.size(), 9);
    qvzep_test::AppendU32(out, static_cast<uint32_t>(raw.size()));
    qvzep_test::AppendU32(out, static_cast<uint32_t>(packed));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(packed));
  };
  block(record);
  // Marks where the zero block begins, so that it can be repeated together with its two lengths.
  // Compressing it once saves thousands of identical runs of the compressor.
  const size_t first = out.size();
  block(Bytes(65535, 0));
  const Bytes zeros(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  // Starts at 1 because the first zero block is already in out.
  for (int32_t i = 1; i < zeroBlocks; ++i) out.insert(out.end(), zeros.begin(), zeros.end());
  return out;
}

// Refuses every request above 64 MB, so that a 64-bit build asks for the
// arrays below without taking them.
void* MallocUpTo64MB(size_t size) { return size > (size_t{64} << 20) ? nullptr : std::malloc(size); }
void* MallocAsUsual(size_t size) { return std::malloc(size); }
// Both functions above take memory from std::malloc, so this one can release blocks from either,
// even after the hooks have changed.
void FreeAsUsual(void* pointer) { std::free(pointer); }

// Counts of 2^28 objects of 16 bytes or more (bones, membership groups,
// poses), which compressed zeros make room for: on a 32-bit build their
// arrays pass PTRDIFF_MAX bytes, and the new-expression threw
// std::bad_array_new_length out of the reader. The read fails with 8 (no
// memory), as for any array that cannot be allocated, on every build.
TEST(HostileRecordsTest, CountsBeyondTheAddressSpaceFailWithNoMemory) {
  constexpr int32_t kCount = 1 << 28;
  const struct {
    const char* what;
    const char* typeTag;
    Bytes record;
    int32_t bytesEach;  // that the reader's count check asks for
    std::function<int(Pool&, QVSG_STREAM&)> reader;
  } cases[] = {
      {"bone weights", "BOWA", RecordBytes().tag("BOWA").tag("NBON").i32(kCount).take(), 4,
       nullptr},
      {"membership", "MEMB", RecordBytes().tag("MEMA").tag("NUM ").i32(kCount).take(), 12,
       nullptr},
      {"pose set without targets", "", PoseSet(kCount, 0, {}), 12, ReadPoseSet},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Computed in 64 bits, since 268,435,456 x 12 is 3,221,225,472 and passes the range of
    // int32_t.
    const int64_t needed = int64_t{kCount} * test.bytesEach;
    // The added block makes up for the remainder that the division drops. At 4 bytes each,
    // 1,073,741,824 / 65,535 gives 16,384 and so 16,385 blocks; at 12 bytes each it is 49,153.
    // With less data the count check would fail with 3 and the allocation would not be reached.
    const Bytes bytes =
        CompressedWithZeros(test.record, static_cast<int32_t>(needed / 65535 + 1));
    Pool pool;
    QVSG_MEMORYSTREAM stream;
    stream.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.setCompression(true);
    // Set only once the pool, the data and the stream exist, so that the limit applies to the read
    // alone.
    SetAllocatorHooks(&MallocUpTo64MB, &FreeAsUsual);
    int code = -1;
    try {
      code = test.reader ? test.reader(pool, stream)
                         : qvzep_test::ReadNode(pool.graph, Name(test.typeTag), stream);
    } catch (const std::bad_alloc&) {
      // std::bad_array_new_length derives from std::bad_alloc, so both end here. The code -2 turns
      // an escaped exception into an ordinary failed check, and the hooks are still restored
      // below.
      code = -2;
    }
    // The usual hooks have to be back before the next case builds its pool, and the recorded
    // failure is cleared so that it does not carry over into later reads.
    SetAllocatorHooks(&MallocAsUsual, &FreeAsUsual);
    ClearAllocationFailure();
    EXPECT_EQ(code, 8);
  }
}

}  // namespace
