/*
 * Checks that whole scene files are written and read correctly: exact header bytes, round trips,
 * and the codes returned for altered headers and bodies. Most tests build the head scene, write it
 * through WriteHeadFile or a memory stream, change bytes at offsets that the first test pins down,
 * and read the result into a fresh graph. A successful read is usually judged by comparing
 * DescribeScene text. In these tests 0 means success, 3 a refused format or bad content, and 4 a
 * link to a missing or wrong node; missing or cut compressed blocks give kBlockError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_file_bytes.h"
#include "support/head_scene_fixture.h"
#include "support/record_bytes.h"

namespace {

using qvzep_test::BuildHeadScene;
using qvzep_test::DescribeScene;
using qvzep_test::LogicalBytes;
using qvzep_test::ReadHeadFile;
using qvzep_test::RecordBytes;
using qvzep_test::WriteHeadFile;
using Bytes = std::vector<uint8_t>;

// Offset of the first (or last) occurrence of a 4-character tag.
size_t FindTag(const Bytes& bytes, const char (&tag)[5], bool last = false) {
  // The same npos serves as the not-found result. The loop bound adds to i and does not subtract
  // from size(), so input shorter than four bytes gives npos without an unsigned wrap.
  size_t found = std::string::npos;
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

// memcpy copes with offsets that are not multiples of four. The range is not checked: the caller
// must make sure that at + 4 does not pass the end.
void PutU32(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST(HeadFileTest, TheFirst93BytesFollowTheHeaderLayout) {
  QVSG_SCENEGRAPH graph;
  BuildHeadScene(graph, 200);
  QVSG_QVHHEADER_v1& header = graph.getHeader();
  header.created.second = 5;
  header.created.minute = 6;
  header.created.hour = 7;
  header.created.day = 8;
  header.created.month = 9;
  header.created.year = 2026;
  header.word0 = 16;
  header.word5 = 0xA1B2C3D4u;
  int code = -1;
  const Bytes file = WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);
  // The offsets that later tests cut at follow from this sequence: magic 0 to 3, version block 4
  // to 39, record tag, name and length 40 to 51, time 52 to 64, six words 65 to 88, end mark 89 to
  // 92.
  const Bytes expected = RecordBytes()
                             .tag("QUCB")
                             .tag("V   ")
                             .u32(2).u32(0).u32(0).u32(0).u32(1).u32(1).u32(1).u32(1)
                             .tag("H<  ")
                             .tag("afx1")
                             .u32(25)
                             .tag("T?  ")
                             .u8(5).u8(6).u8(7).u8(8).u8(9)
                             .i32(2026)
                             .u32(16).u32(64).u32(0).u32(0).u32(0).u32(0xA1B2C3D4u)
                             .tag("H?  ")
                             .take();
  ASSERT_EQ(expected.size(), 93u);
  // Must hold before the range below is formed, since begin() + 93 would be invalid for a shorter
  // file.
  ASSERT_GT(file.size(), 93u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 93), expected);
  // The body starts with a block that unpacks to "SCGR".
  const Bytes logical = LogicalBytes(file);
  // The comparison reads logical bytes 93 to 96, so a short result has to stop the test here.
  ASSERT_GT(logical.size(), 97u);
  EXPECT_EQ(std::memcmp(logical.data() + 93, "SCGR", 4), 0);
}

// The logical stream without the bytes of the (first) JPEG texture block.
Bytes WithoutJpegData(const Bytes& logical) {
  const size_t at = FindTag(logical, "JPSZ");
  if (at == std::string::npos || at + 8 > logical.size()) return logical;
  uint32_t length = 0;
  std::memcpy(&length, logical.data() + at + 4, 4);
  // The tag stays, but both the length and the data go, because two encodings of an image may
  // differ in length too. With the tag at 100 and a length of 50, bytes 104 to 157 are dropped.
  Bytes out(logical.begin(), logical.begin() + static_cast<long>(at) + 4);
  out.insert(out.end(), logical.begin() + static_cast<long>(at + 8 + length), logical.end());
  return out;
}

// Same length, and the same bytes outside the packed blocks ("..SZ" tag,
// length, bytes). A float block that was unpacked and packed again keeps its
// minimum and range, but each code may drop by one step: codes are truncated.
::testing::AssertionResult SameOutsidePackedBlocks(const Bytes& a, const Bytes& b) {
  // Equal sizes are also what lets the loop index b with positions that are checked against a
  // alone.
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  }
  auto tagByte = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  size_t i = 0;
  while (i < a.size()) {
    // Tag and length must agree in both streams before a block is skipped, so a block may differ
    // in content but not in size. Otherwise the bytes are compared one by one.
    if (i + 8 <= a.size() && tagByte(a[i]) && tagByte(a[i + 1]) && a[i + 2] == 'S' &&
        a[i + 3] == 'Z' && std::memcmp(&a[i], &b[i], 8) == 0) {
      uint32_t length = 0;
      std::memcpy(&length, &a[i + 4], 4);
      // Bytes that only look like a tag can state a length beyond the end; they are then compared
      // as ordinary data. The subtraction cannot wrap, because i + 8 is within the size.
      if (length <= a.size() - i - 8) {
        i += 8 + length;
        continue;
      }
    }
    if (a[i] != b[i]) return ::testing::AssertionFailure() << "byte " << i;
    ++i;
  }
  return ::testing::AssertionSuccess();
}

// The head scene in both texture storage modes: raw pixels (1) and JPEG (0).
class HeadSceneRoundTripTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(HeadSceneRoundTripTest, WrittenReadAndWrittenAgainKeepsTheSceneAndTheStream) {
  const int32_t mode = GetParam();
  QVSG_SCENEGRAPH graph;
  graph.setTextureStorageMode(mode);
  BuildHeadScene(graph, 20000);
  const std::string before = DescribeScene(graph);
  int code = -1;
  const Bytes first = WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);

  QVSG_SCENEGRAPH back;
  back.setTextureStorageMode(mode);
  ASSERT_EQ(ReadHeadFile(back, first), 0);
  EXPECT_EQ(DescribeScene(back), before);
  const uint32_t* version = back.getVersion();
  EXPECT_EQ(std::vector<uint32_t>(version, version + 8),
            (std::vector<uint32_t>{2, 0, 0, 0, 1, 1, 1, 1}));
  const Bytes second = WriteHeadFile(back, true, &code);
  ASSERT_EQ(code, 0);
  const Bytes logicalFirst = LogicalBytes(first);
  // Two empty streams would compare as equal, so an empty result has to be caught first.
  ASSERT_FALSE(logicalFirst.empty());
  if (mode == 1) {
    EXPECT_TRUE(SameOutsidePackedBlocks(logicalFirst, LogicalBytes(second)));
  } else {
    // JPEG coding is lossy: coding the decoded image again gives other
    // bytes. Everything else is the same.
    EXPECT_TRUE(SameOutsidePackedBlocks(WithoutJpegData(logicalFirst),
                                        WithoutJpegData(LogicalBytes(second))));
  }
  QVSG_SCENEGRAPH again;
  again.setTextureStorageMode(mode);
  ASSERT_EQ(ReadHeadFile(again, second), 0);
  EXPECT_EQ(DescribeScene(again), before);
}

INSTANTIATE_TEST_SUITE_P(TextureModes, HeadSceneRoundTripTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           // googletest accepts only letters, digits and underscores in these
                           // names.
                           return info.param == 1 ? "RawPixels" : "Jpeg";
                         });

// Plain and verbose files, and the tolerance of the header reader.
class HeaderToleranceTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on plain
  // holding a complete uncompressed file.
  void SetUp() override {
    BuildHeadScene(graph, 100);
    description = DescribeScene(graph);
    int code = -1;
    plain = WriteHeadFile(graph, false, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(std::memcmp(plain.data(), "QUGB", 4), 0);
  }
  // Reads the bytes into a fresh graph; on success also checks the tree.
  int Read(const Bytes& file, bool verbose = false) {
    QVSG_SCENEGRAPH back;
    const int code = ReadHeadFile(back, file, verbose);
    if (code == 0) {
      // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
      // in a function that returns int.
      EXPECT_EQ(DescribeScene(back), description);
    }
    return code;
  }
  QVSG_SCENEGRAPH graph;
  std::string description;
  Bytes plain;
};

TEST_F(HeaderToleranceTest, APlainFileReadsBack) { EXPECT_EQ(Read(plain), 0); }

TEST_F(HeaderToleranceTest, WithoutVersionBlockAndWithAForeignRecord) {
  // Keeps the magic and drops bytes 4 to 39, the whole version block. The inserted record has
  // another name and a length of 3 that matches its payload; the regular record follows from byte
  // 40.
  Bytes file(plain.begin(), plain.begin() + 4);
  const Bytes foreign = RecordBytes().tag("H<  ").tag("xyz1").i32(3).u8(1).u8(2).u8(3).take();
  file.insert(file.end(), foreign.begin(), foreign.end());
  file.insert(file.end(), plain.begin() + 40, plain.end());
  QVSG_SCENEGRAPH back;
  ASSERT_EQ(ReadHeadFile(back, file), 0);
  EXPECT_EQ(DescribeScene(back), description);
  // These are the values reported when the file carries no version block; a written one gives 2,
  // 0, 0, 0, 1, 1, 1, 1.
  const uint32_t* version = back.getVersion();
  EXPECT_EQ(std::vector<uint32_t>(version, version + 8),
            (std::vector<uint32_t>{0, 0, 0, 0, 1, 2, 0, 4}));
}

TEST_F(HeaderToleranceTest, WithoutEndMark) {
  // Leaves out bytes 89 to 92, so the body follows the last header word directly.
  Bytes file(plain.begin(), plain.begin() + 89);
  file.insert(file.end(), plain.begin() + 93, plain.end());
  EXPECT_EQ(Read(file), 0);
}

TEST_F(HeaderToleranceTest, TheHeaderRecordIsReadByItsLayoutWhateverLengthItStates) {
  Bytes file = plain;
  // Offset 48 is the stated record length, which is 25 in a written file.
  PutU32(file, 48, 7);
  EXPECT_EQ(Read(file), 0);
}

TEST_F(HeaderToleranceTest, VerboseFilesNeedAVerboseStream) {
  Bytes verbose(16u << 20);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(verbose.data(), static_cast<uint32_t>(verbose.size()));
  // Compression has to be off, because a verbose compressed write is refused with 3.
  stream.setCompression(false);
  stream.setVerbose(true);
  ASSERT_EQ(graph.writeFile(stream), 0);
  verbose.resize(static_cast<size_t>(stream.getSize()));
  ASSERT_EQ(std::memcmp(verbose.data(), "QUGI", 4), 0);
  EXPECT_EQ(Read(verbose, true), 0);
  EXPECT_EQ(Read(verbose, false), 3);
  EXPECT_EQ(Read(plain, true), 3);
}

TEST_F(HeaderToleranceTest, UnknownAndVerboseCompressedMagicsAreRefused) {
  for (const char* magic : {"QUCI", "QVH1", "\0\0\0\0"}) {
    Bytes file = plain;
    // The fixed length matters for the magic made of zero bytes, where a string copy would stop at
    // once.
    std::memcpy(file.data(), magic, 4);
    EXPECT_EQ(Read(file, false), 3) << magic;
    EXPECT_EQ(Read(file, true), 3) << magic;
  }
  EXPECT_EQ(Read(Bytes(plain.begin(), plain.begin() + 2)), 3);
}

// Damaged files: each must fail, never be reported as read.
class DamagedFileTest : public HeaderToleranceTest {
 protected:
  // The plain file with one u32 replaced after the n-th occurrence of a tag.
  Bytes Patched(const char (&tag)[5], size_t offsetAfterTag, uint32_t value, bool last = false) {
    Bytes file = plain;
    const size_t at = FindTag(file, tag, last);
    // A missing tag fails the test here and leaves the file unpatched, which avoids writing at an
    // offset computed from npos.
    EXPECT_NE(at, std::string::npos) << tag;
    if (at != std::string::npos) PutU32(file, at + 4 + offsetAfterTag, value);
    return file;
  }
  uint32_t IdOf(uint32_t typeTag) {
    const QVSG_NODEPOOL& pool = graph.getNodePool();
    // A pool slot can be null, so it is tested before its type is read. The first match wins, and
    // 0 means that no node has the type.
    for (int32_t i = 0; i < pool.getCount(); ++i) {
      if (pool.getNode(i) != nullptr && pool.getNode(i)->getType() == typeTag) {
        return pool.getNode(i)->getId();
      }
    }
    return 0;
  }
};

TEST_F(DamagedFileTest, TheRootMustBeAGroupOfTheFile) {
  // This id belongs to a shape, which exists but is not a group. The last match of the tag is
  // patched, so an earlier use of the same four letters does not get in the way.
  EXPECT_EQ(Read(Patched("ROOT", 0, IdOf(QVSG_SHAPE::kTag), true)), 4);
  EXPECT_EQ(Read(Patched("ROOT", 0, 0x12345, true)), 4);
}

TEST_F(DamagedFileTest, AFailingNodeFailsTheFile) {
  // The shape names a geometry that is not in the pool.
  Bytes file = plain;
  const size_t shape = FindTag(file, "SHPE");
  ASSERT_NE(shape, std::string::npos);
  // The search starts at the shape so that an earlier GEOM is not hit. Its result is relative to
  // that start, hence the addition.
  const size_t geometry = shape + FindTag(Bytes(file.begin() + shape, file.end()), "GEOM");
  PutU32(file, geometry + 4, 0x7777);
  EXPECT_EQ(Read(file), 4);
}

TEST_F(DamagedFileTest, MeshesAreCheckedAfterReading) {
  // More texture layers than a wedge holds.
  EXPECT_EQ(Read(Patched("NTEX", 0, 5)), 3);
  // A triangle's wedge beyond the wedges: rewrite the triangle block of a
  // verbose file.
  Bytes verbose(16u << 20);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(verbose.data(), static_cast<uint32_t>(verbose.size()));
  stream.setCompression(false);
  stream.setVerbose(true);
  ASSERT_EQ(graph.writeFile(stream), 0);
  verbose.resize(static_cast<size_t>(stream.getSize()));
  const size_t triangles = FindTag(verbose, "NTRI");
  ASSERT_NE(triangles, std::string::npos);
  Bytes badWedge = verbose;
  // Skips the tag, the count and the first value of the first triangle. 1 << 20 is 1,048,576, far
  // above the wedge count of a mesh built for 100 triangles.
  PutU32(badWedge, triangles + 8 + 4, 1u << 20);
  EXPECT_EQ(Read(badWedge, true), 3);
  // A wedge whose vertex is not a vertex of the mesh.
  const size_t indices = FindTag(verbose, "INDX");
  ASSERT_NE(indices, std::string::npos);
  Bytes badVertex = verbose;
  // A negative index would pass a test against the upper bound alone, so it needs a check of its
  // own.
  PutU32(badVertex, indices + 4, static_cast<uint32_t>(-2));
  EXPECT_EQ(Read(badVertex, true), 3);
}

TEST_F(DamagedFileTest, DamagedAndTruncatedBlocks) {
  int code = -1;
  const Bytes compressed = WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);
  {
    QVSG_SCENEGRAPH back;
    EXPECT_EQ(ReadHeadFile(back, compressed), 0);
  }
  Bytes truncated(compressed.begin(), compressed.begin() + (compressed.size() * 2) / 3);
  EXPECT_EQ(Read(truncated), QVSG_STREAM::kBlockError);
  Bytes flipped = compressed;
  // The first 101 bytes, the header and the first block's two lengths, are left alone. In a file
  // of 1,101 bytes this changes byte 601. Where the damage shows depends on the data, so only a
  // nonzero code is required.
  flipped[93 + 8 + (compressed.size() - 101) / 2] ^= 0x5A;
  EXPECT_NE(Read(flipped), 0);
  Bytes headerOnly(compressed.begin(), compressed.begin() + 93);
  EXPECT_EQ(Read(headerOnly), QVSG_STREAM::kBlockError);
  // A plain file cut short fails too.
  EXPECT_EQ(Read(Bytes(plain.begin(), plain.end() - 3)), 3);
}

TEST_F(DamagedFileTest, AMeshThatCannotBeReadBackIsNotWritten) {
  QVSG_TRIANGLEMESH* mesh = nullptr;
  const QVSG_NODEPOOL& pool = graph.getNodePool();
  for (int32_t i = 0; i < pool.getCount(); ++i) {
    if (pool.getNode(i) != nullptr && pool.getNode(i)->getType() == QVSG_TRIANGLEMESH::kTag) {
      mesh = static_cast<QVSG_TRIANGLEMESH*>(pool.getNode(i));
    }
  }
  ASSERT_NE(mesh, nullptr);
  // Valid indices end at getNumWedges() - 1, so this is the smallest one out of range.
  mesh->triangles.getData()[0].wedges[1] = mesh->wedges.getNumWedges();
  int code = -1;
  WriteHeadFile(graph, true, &code);
  EXPECT_EQ(code, 3);
}

TEST(HeadFileTest, AVerboseCompressedFileIsNotWritten) {
  QVSG_SCENEGRAPH graph;
  BuildHeadScene(graph, 100);
  Bytes buffer(1u << 20);
  QVSG_MEMORYSTREAM stream;
  stream.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
  stream.setVerbose(true);
  EXPECT_EQ(graph.writeFile(stream), 3);
  // Flushing brings out any bytes the stream still holds, so size 0 shows that not even the magic
  // was written.
  stream.flush();
  EXPECT_EQ(stream.getSize(), 0);
}

TEST(HeadFileTest, AFullBufferMakesTheWriteFail) {
  QVSG_SCENEGRAPH graph;
  BuildHeadScene(graph, 2000);
  int code = -1;
  WriteHeadFile(graph, true, &code, 2000);
  EXPECT_EQ(code, 3);
}

TEST(HeadFileTest, AGraphWithoutRootReadsBackWithoutRoot) {
  QVSG_SCENEGRAPH graph;
  int code = -1;
  const Bytes file = WriteHeadFile(graph, true, &code);
  ASSERT_EQ(code, 0);
  QVSG_SCENEGRAPH back;
  EXPECT_EQ(ReadHeadFile(back, file), 0);
  // Having no root is valid and reads with 0, unlike a root id that names the wrong node, which
  // gives 4.
  EXPECT_EQ(back.getRoot(), nullptr);
}

}  // namespace
