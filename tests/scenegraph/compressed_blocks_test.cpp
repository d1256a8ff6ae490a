/*
 * Checks the compressed layer of the memory stream, which stages written items and emits them as
 * blocks of at most 65,535 raw bytes, each with its raw and packed length in front of the zlib
 * data. Some tests write through the stream, then look at the block headers or read the items
 * back. Others build blocks by hand, with false lengths or damaged data, and expect the read to
 * fail and to stay failed. Further tests cover stepping back by one item across block borders, and
 * the bound on the bytes left against which a count is checked.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "scenegraph/tag.h"
#include "scenegraph/zip.h"
#include "support/stream_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvzep_test::StreamBuffer;

// The packed length counts the zlib data alone, without these 8 header bytes.
struct BlockHeader {
  uint32_t raw;
  uint32_t packed;
};

// The block headers of a compressed stream, in order.
std::vector<BlockHeader> Blocks(const Bytes& bytes) {
  std::vector<BlockHeader> blocks;
  size_t at = 0;
  // Hops from header to header by the packed length. One to seven bytes left over, or a packed
  // length that reaches past the end, make the final position miss the size, which the check after
  // the loop reports.
  while (at + 8 <= bytes.size()) {
    BlockHeader h;
    // Copied with memcpy because the packed data before a header can leave it at any alignment.
    std::memcpy(&h.raw, &bytes[at], 4);
    std::memcpy(&h.packed, &bytes[at + 4], 4);
    blocks.push_back(h);
    at += 8 + h.packed;
  }
  EXPECT_EQ(at, bytes.size()) << "blocks do not end where the stream ends";
  return blocks;
}

std::vector<uint32_t> RawLengths(const Bytes& bytes) {
  std::vector<uint32_t> raw;
  for (const BlockHeader& h : Blocks(bytes)) raw.push_back(h.raw);
  return raw;
}

// One block with the given header over the zlib data of payload.
Bytes MakeBlock(const Bytes& payload, uint32_t rawField, int packedDelta = 0) {
  // This is zlib's function, not the one of QVZip. It gives a size that the packed data cannot
  // exceed, and compress2 then stores the real length in packedLength.
  uLongf packedLength = compressBound(payload.size());
  Bytes packed(packedLength);
  compress2(packed.data(), &packedLength, payload.data(), payload.size(), 9);
  packed.resize(packedLength);
  Bytes block;
  qvzep_test::AppendU32(block, rawField);
  // The delta falsifies just the length field; the data after it stays whole.
  qvzep_test::AppendU32(block, static_cast<uint32_t>(packedLength + packedDelta));
  block.insert(block.end(), packed.begin(), packed.end());
  return block;
}

QVSG_MEMORYSTREAM& CompressedReader(QVSG_MEMORYSTREAM& s, const Bytes& bytes) {
  s.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.setCompression(true);
  return s;
}

TEST(CompressedBlocksTest, CompressBound) {
  EXPECT_EQ(QVZip::compressBound(0), 13u);
  EXPECT_EQ(QVZip::compressBound(999), 1012u);
  // The three results fit n + n / 1000 + 13 in integer division, here 65,535 + 65 + 13.
  EXPECT_EQ(QVZip::compressBound(65535), 65613u);
}

TEST(CompressedBlocksTest, BlockIsWrittenWhenTheNextItemWouldOverflowIt) {
  StreamBuffer buffer(true);
  for (int i = 0; i < 65535; ++i) buffer.writer().writeUChar(static_cast<uint8_t>(i));
  // A block may be filled to exactly 65,535 bytes; this byte is the one that opens the next.
  buffer.writer().writeUChar(1);
  EXPECT_EQ(RawLengths(buffer.bytes()), (std::vector<uint32_t>{65535, 1}));
}

TEST(CompressedBlocksTest, ItemIsStagedWholeAfterTheStagedBytes) {
  StreamBuffer buffer(true);
  const Bytes first(30000, 1);
  const Bytes second(40000, 2);
  // Together the items would pass 65,535 bytes. The second is not split to fill up the first
  // block: the staged bytes go out as a short block and the item starts a new one.
  buffer.writer().writeBytes(first.data(), 30000).writeBytes(second.data(), 40000);
  EXPECT_EQ(RawLengths(buffer.bytes()), (std::vector<uint32_t>{30000, 40000}));
}

TEST(CompressedBlocksTest, LargeItemTravelsInPiecesAndReadsBackInOneCall) {
  Bytes item(100000);
  for (size_t i = 0; i < item.size(); ++i) item[i] = static_cast<uint8_t>(i * 7 + i / 300);
  StreamBuffer buffer(true);
  // The item is longer than a block can be, so it has to be split. A 64th piece would bring the
  // first block to 65,536 bytes, one too many. The remaining 35,488 bytes and the 4-byte tag make
  // 35,492.
  buffer.writer().writeBytes(item.data(), 100000).writeUInt(MakeTag("TAIL"));
  // 63 pieces of 1,024 fill the first block; the rest and the tag the second.
  EXPECT_EQ(RawLengths(buffer.bytes()), (std::vector<uint32_t>{64512, 35492}));
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  Bytes back(100000);
  reader.readBytes(back.data(), 100000);
  EXPECT_EQ(back, item);
  // Stepping back over an item that came from several blocks is refused. The refusal moves
  // nothing, so the tag is still next.
  EXPECT_FALSE(reader.stepBack());
  uint32_t tag = 0;
  reader.readUInt(&tag);
  EXPECT_EQ(tag, MakeTag("TAIL"));
  EXPECT_FALSE(reader.hasFailed());
}

TEST(CompressedBlocksTest, DamagedOrImplausibleBlocksFailTheRead) {
  const Bytes payload(100, 0x5A);
  Bytes corrupt = MakeBlock(payload, 100);
  // Byte 12 lies behind the 8 header bytes, so both lengths stay right and the zlib data alone is
  // wrong.
  corrupt[12] ^= 0xFF;
  Bytes zeroPacked;
  qvzep_test::AppendU32(zeroPacked, 100);
  qvzep_test::AppendU32(zeroPacked, 0);
  // For the packed length of 4 GB the delta cancels the real length: packed - 1 - (packed + 8) =
  // -9, which is 0xFFFFFFF7 in 32 bits.
  struct Case {
    const char* name;
    Bytes stream;
  } const cases[] = {
      {"packed length 0", zeroPacked},
      {"raw length 0", MakeBlock(payload, 0)},
      {"raw length above 65,535", MakeBlock(payload, 65536)},
      {"raw length 4 GB", MakeBlock(payload, 0xFFFFFFFF)},
      {"packed length beyond the data", MakeBlock(payload, 100, 1)},
      {"packed length 4 GB", MakeBlock(payload, 100, -1 - int(MakeBlock(payload, 100).size()))},
      {"raw length above the unpacked data", MakeBlock(payload, 101)},
      {"raw length below the unpacked data", MakeBlock(payload, 99)},
      {"damaged zlib data", corrupt},
      {"truncated header", Bytes{100, 0, 0, 0, 20}},
      {"no block at all", Bytes{}},
  };
  for (const Case& c : cases) {
    QVSG_MEMORYSTREAM s;
    CompressedReader(s, c.stream);
    // The nonzero start value shows that a failed read stores 0 instead of leaving the variable as
    // it was.
    uint32_t value = 0x12345678;
    s.readUInt(&value);
    EXPECT_TRUE(s.hasFailed()) << c.name;
    EXPECT_EQ(s.getErrorCode(), QVSG_STREAM::kBlockError) << c.name;
    EXPECT_EQ(value, 0u) << c.name;
    // Readers stop: nothing more comes out, and stepping back is refused.
    s.readUInt(&value);
    EXPECT_EQ(value, 0u) << c.name;
    EXPECT_FALSE(s.stepBack()) << c.name;
  }
}

TEST(CompressedBlocksTest, ItemLongerThanTheFreshBlockFails) {
  // The block itself is valid, but its 2 bytes cannot fill a 4-byte item.
  const Bytes stream = MakeBlock(Bytes{1, 2}, 2);
  QVSG_MEMORYSTREAM s;
  CompressedReader(s, stream);
  uint32_t value = 7;
  s.readUInt(&value);
  EXPECT_TRUE(s.hasFailed());
  EXPECT_EQ(value, 0u);
}

TEST(CompressedBlocksTest, EmptyItemAfterTheLastBlockReadsNothing) {
  StreamBuffer buffer(true);
  buffer.writer().writeUInt(5).writeBytes("", 0);
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  uint32_t value = 0;
  uint8_t none[1] = {0x33};
  // Nothing follows the 5, so fetching another block would fail the stream. A read of 0 bytes must
  // not try that; the 4-byte read further down does.
  reader.readUInt(&value).readBytes(none, 0);
  EXPECT_FALSE(reader.hasFailed());
  EXPECT_EQ(none[0], 0x33);
  reader.readUInt(&value);
  EXPECT_TRUE(reader.hasFailed());
}

TEST(CompressedBlocksTest, StepBackAfterTheFirstCompressedItemFails) {
  StreamBuffer buffer(true);
  buffer.writer().writeUInt(1).writeUInt(2);
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  uint32_t value = 0;
  reader.readUInt(&value);
  // Refused for the first item, but without failing the stream: the next read still gives the
  // second item, and that one can be stepped back over.
  EXPECT_FALSE(reader.stepBack());
  reader.readUInt(&value);
  EXPECT_TRUE(reader.stepBack());
  reader.readUInt(&value);
  EXPECT_EQ(value, 2u);
}

TEST(CompressedBlocksTest, StepBackToTheStartOfTheNextBlock) {
  const Bytes filler(65531, 3);
  StreamBuffer buffer(true);
  // The tag ends the first block (65,535 bytes); the int opens the second.
  buffer.writer().writeBytes(filler.data(), 65531).writeUInt(MakeTag("LAST")).writeInt(-42);
  ASSERT_EQ(RawLengths(buffer.bytes()), (std::vector<uint32_t>{65535, 4}));
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  Bytes back(65531);
  uint32_t tag = 0;
  int32_t value = 0;
  // Reading the int loads the second block. Stepping back must then lead to the start of that
  // block and not to the tag before it.
  reader.readBytes(back.data(), 65531).readUInt(&tag).readInt(&value);
  EXPECT_EQ(tag, MakeTag("LAST"));
  EXPECT_EQ(value, -42);
  EXPECT_TRUE(reader.stepBack());
  value = 0;
  reader.readInt(&value);
  EXPECT_EQ(value, -42);
  EXPECT_FALSE(reader.hasFailed());
}

TEST(CompressedBlocksTest, StepBackReachesIntoTheTailOfThePreviousBlock) {
  const Bytes filler(65531, 3);
  StreamBuffer buffer(true);
  // 65,531 + 2 + 4 = 65,537 passes the limit, so the short ends the first block and the int goes
  // into a second.
  buffer.writer().writeBytes(filler.data(), 65531).writeUShort(0xBEEF).writeInt(77);
  ASSERT_EQ(RawLengths(buffer.bytes()), (std::vector<uint32_t>{65533, 4}));
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  Bytes back(65531);
  reader.readBytes(back.data(), 65531);
  // A u32 does not fit in the 2 bytes left: it comes from the next block,
  // and the mark stays 2 bytes before that block's data.
  uint32_t misread = 0;
  reader.readUInt(&misread);
  EXPECT_EQ(misread, 77u);
  ASSERT_TRUE(reader.stepBack());
  uint16_t tail = 0;
  int32_t value = 0;
  // The 2 bytes that the misread passed over must come out first, followed by the int from the
  // block already loaded.
  reader.readUShort(&tail).readInt(&value);
  EXPECT_EQ(tail, 0xBEEF);
  EXPECT_EQ(value, 77);
  EXPECT_FALSE(reader.hasFailed());
}

TEST(CompressedBlocksTest, BlockThatDoesNotFitTheBufferIsNotWrittenAtAll) {
  // Of these 20 bytes the header would take 8, leaving 12 for 5,000 scrambled bytes. The 0xCC fill
  // shows that not even the header was written.
  Bytes out(20, 0xCC);
  QVSG_MEMORYSTREAM s;
  s.setWriteBuffer(out.data(), 20);
  Bytes noise(5000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  s.writeBytes(noise.data(), 5000);
  s.flush();
  EXPECT_TRUE(s.hasFailed());
  EXPECT_EQ(s.getSize(), 0);
  EXPECT_EQ(out, Bytes(20, 0xCC));
  // Once the stream has failed, later items must not go out either, or the output would have a
  // gap.
  s.writeUInt(1);
  s.flush();
  EXPECT_EQ(s.getSize(), 0);
}

TEST(CompressedBlocksTest, SwitchingOffWritesTheStagedBytesOut) {
  Bytes out(256);
  QVSG_MEMORYSTREAM s;
  s.setWriteBuffer(out.data(), 256);
  s.writeUInt(MakeTag("ABCD"));
  // The staged tag has to go out as a block at this point, or it would be lost or land behind the
  // plain bytes.
  s.setCompression(false);
  s.writeUInt(MakeTag("PLAI"));
  out.resize(s.getSize());
  // The last 4 bytes are plain and have no header, so they are kept out of the walk.
  const std::vector<BlockHeader> blocks = Blocks(Bytes(out.begin(), out.end() - 4));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].raw, 4u);
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{'P', 'L', 'A', 'I'}));
}

TEST(CompressedBlocksTest, PausedLayerWritesPlainBytesBeforeTheBlocks) {
  StreamBuffer buffer(true);
  QVSG_MEMORYSTREAM& w = buffer.writer();
  w.suspendCompression(true);
  EXPECT_FALSE(w.isCompressionOn());
  w.writeUInt(MakeTag("QUCB"));
  w.suspendCompression(false);
  EXPECT_TRUE(w.isCompressionOn());
  w.writeUInt(MakeTag("SCGR")).writeFloat(2.5f);
  const Bytes bytes = buffer.bytes();
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'Q', 'U', 'C', 'B'}));
  EXPECT_EQ(RawLengths(Bytes(bytes.begin() + 4, bytes.end())), (std::vector<uint32_t>{8}));

  QVSG_MEMORYSTREAM r;
  r.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t magic = 0;
  uint32_t tag = 0;
  float value = 0;
  r.readUInt(&magic);
  // Switched on after the 4 plain bytes have been read, since otherwise they would be taken for
  // the raw length of a block.
  r.setCompression(true);
  r.readUInt(&tag).readFloat(&value);
  EXPECT_EQ(magic, MakeTag("QUCB"));
  EXPECT_EQ(tag, MakeTag("SCGR"));
  EXPECT_EQ(value, 2.5f);
  EXPECT_FALSE(r.hasFailed());
}

TEST(CompressedBlocksTest, BytesLeftBoundCountsUnpackedBytes) {
  StreamBuffer buffer(true);
  const Bytes big(65000, 9);
  buffer.writer().writeBytes(big.data(), 65000).writeBytes(big.data(), 1000);
  QVSG_MEMORYSTREAM& reader = buffer.reader();
  // The two items do not fit into one block, so the bound adds the raw lengths of both. 66,000
  // bytes are exactly enough for 16,500 words of 4 bytes.
  EXPECT_EQ(reader.readBytesLeftBound(), 66000u);
  EXPECT_TRUE(reader.checkCount(16500, 4));
  uint32_t word = 0;
  reader.readUInt(&word);
  EXPECT_EQ(reader.readBytesLeftBound(), 65996u);
  // With one word gone the same count is 4 bytes short. A refused count also marks the stream as
  // failed.
  EXPECT_FALSE(reader.checkCount(16500, 4));
  EXPECT_TRUE(reader.hasFailed());
}

}  // namespace

namespace {

// Block headers that claim 65,535 raw bytes over a single packed byte: no
// zlib data unpacks that far, so they cannot vouch for a count read before
// them. (4,000 of them, 36 KB, used to pass a count of 65 million words,
// which the readers then allocated.) A genuine block of the most packable
// bytes still counts whole.
TEST(CompressedBlocksTest, BytesLeftBoundCountsWhatThePackedBytesCanHold) {
  StreamBuffer buffer(true);
  buffer.writer().writeInt(40000000);
  Bytes bytes = buffer.bytes();
  const Bytes zeros = MakeBlock(Bytes(65535, 0), 65535);
  bytes.insert(bytes.end(), zeros.begin(), zeros.end());
  // The raw lengths of these blocks add up to 262,140,000 bytes, more than the 160,000,000 that
  // 40,000,000 words need, so trusting the headers would let the count pass.
  for (int i = 0; i < 4000; ++i) {
    qvzep_test::AppendU32(bytes, 65535);
    qvzep_test::AppendU32(bytes, 1);
    bytes.push_back(0x78);
  }
  QVSG_MEMORYSTREAM reader;
  CompressedReader(reader, bytes);
  int32_t count = 0;
  reader.readInt(&count);
  ASSERT_EQ(count, 40000000);
  // Deflate expands by at most 1,032 to 1, so each single packed byte counts for 1,032 bytes. The
  // bound is 65,535 + 4,128,000 = 4,193,535.
  EXPECT_EQ(reader.readBytesLeftBound(), 65535u + 4000u * 1032u);
  EXPECT_FALSE(reader.checkCount(count, 4));
  EXPECT_TRUE(reader.hasFailed());
}

}  // namespace
