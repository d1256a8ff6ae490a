/*
 * Checks the memory stream and the null stream at the level of single items: the bytes each write
 * puts down, the values each read stores, and when a stream fails. Write tests mostly go through
 * PlainWriter, which owns the output buffer, while read tests lay a stream over a small array.
 * Failure is a state of the stream that later calls inherit, so most tests build a new stream for
 * each scenario.
 */
#include "scenegraph/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scenegraph/null_stream.h"
#include "scenegraph/tag.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A plain memory stream over a buffer of the given size.
struct PlainWriter {
  // The 0xCC fill tells untouched bytes from written zeros. Compression is switched off after
  // setWriteBuffer because a stream that has just been given a write buffer reports it as on, and
  // the tests compare raw bytes.
  explicit PlainWriter(size_t size) : buffer(size, 0xCC) {
    stream.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    stream.setCompression(false);
  }
  Bytes written() const { return Bytes(buffer.begin(), buffer.begin() + stream.getSize()); }
  Bytes buffer;
  QVSG_MEMORYSTREAM stream;
};

struct EncodingCase {
  const char* name;
  std::function<void(QVSG_STREAM&)> write;
  Bytes expected;
};

TEST(MemoryStreamTest, TypedWritesPutLittleEndianBytes) {
  // The multi-byte rows show the byte order: 1.0f is 0x3F800000 and so gives 00 00 80 3F, and -2
  // as a short is 0xFFFE and gives FE FF. A null source and the structure calls must add nothing
  // and still leave the stream usable.
  const EncodingCase cases[] = {
      {"tag", [](QVSG_STREAM& s) { s.writeUInt(MakeTag("SCGR")); }, {'S', 'C', 'G', 'R'}},
      {"float 1.0", [](QVSG_STREAM& s) { s.writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"int16 -2", [](QVSG_STREAM& s) { s.writeShort(-2); }, {0xFE, 0xFF}},
      {"uint16", [](QVSG_STREAM& s) { s.writeUShort(0x1234); }, {0x34, 0x12}},
      {"int32 -1", [](QVSG_STREAM& s) { s.writeInt(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"double 1.0", [](QVSG_STREAM& s) { s.writeDouble(1.0); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"bool true", [](QVSG_STREAM& s) { s.writeBool(true); }, {0x01}},
      {"bool false", [](QVSG_STREAM& s) { s.writeBool(false); }, {0x00}},
      {"char -3", [](QVSG_STREAM& s) { s.writeChar(-3); }, {0xFD}},
      {"bytes", [](QVSG_STREAM& s) { s.writeBytes("abc", 3); }, {'a', 'b', 'c'}},
      {"null bytes", [](QVSG_STREAM& s) { s.writeBytes(nullptr, 3); }, {}},
      {"structure calls", [](QVSG_STREAM& s) { s.beginBlock(0).newLine(0).endBlock(0); }, {}},
  };
  for (const EncodingCase& c : cases) {
    PlainWriter w(16);
    c.write(w.stream);
    EXPECT_EQ(w.written(), c.expected) << c.name;
    EXPECT_FALSE(w.stream.hasFailed()) << c.name;
  }
}

TEST(MemoryStreamTest, WriteThatDoesNotFitFailsTheStreamForGood) {
  PlainWriter w(6);
  w.stream.writeUChar(1).writeUChar(2).writeUChar(3);
  w.stream.writeUInt(0xAABBCCDD);  // 4 bytes do not fit in the 3 left
  EXPECT_TRUE(w.stream.hasFailed());
  // A later item that would fit is dropped too: no hole in the output.
  w.stream.writeUShort(0x0505);
  EXPECT_EQ(w.stream.getSize(), 3);
  EXPECT_EQ(w.written(), (Bytes{1, 2, 3}));
  // The first byte after the accepted items keeps its fill, so the refused integer was not written
  // in part.
  EXPECT_EQ(w.buffer[3], 0xCC);
}

TEST(MemoryStreamTest, ReadPastTheEndFailsAndZeroesTheDestination) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6};
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(data, 6);
  uint32_t first = 0;
  s.readUInt(&first);
  EXPECT_EQ(first, 0x04030201u);
  uint32_t value = 0xDEADBEEF;
  s.readUInt(&value);  // 2 bytes left
  EXPECT_TRUE(s.hasFailed());
  EXPECT_EQ(value, 0u);
  // Stepping back must not revive a failed stream.
  EXPECT_FALSE(s.stepBack());
  uint8_t byte = 0x77;
  s.readUChar(&byte);  // would fit, but the stream has failed
  EXPECT_EQ(byte, 0);
}

// After both tags the position is 8. The first step returns to 4 and the second also succeeds but
// stays at 4, so the next read gives the second tag again.
TEST(MemoryStreamTest, StepBackRereadsTheLastItemOnly) {
  PlainWriter w(16);
  w.stream.writeUInt(MakeTag("NODE")).writeUInt(MakeTag("SHPE"));
  const Bytes bytes = w.written();
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag = 0;
  s.readUInt(&tag);
  s.readUInt(&tag);
  EXPECT_EQ(tag, MakeTag("SHPE"));
  EXPECT_TRUE(s.stepBack());
  EXPECT_TRUE(s.stepBack());  // a second step does not go further back
  s.readUInt(&tag);
  EXPECT_EQ(tag, MakeTag("SHPE"));
  EXPECT_FALSE(s.hasFailed());
}

TEST(MemoryStreamTest, ReadBoolTakesAnyNonzeroByteAsTrue) {
  const uint8_t data[] = {0x02, 0x00};
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(data, 2);
  bool a = false;
  bool b = true;
  s.readBool(&a).readBool(&b);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
}

TEST(MemoryStreamTest, WrongDirectionAndMissingBufferFail) {
  const uint8_t data[8] = {};
  QVSG_MEMORYSTREAM reader;
  reader.setReadBuffer(data, 8);
  reader.writeUInt(1);
  EXPECT_TRUE(reader.hasFailed());

  uint8_t out[8];
  QVSG_MEMORYSTREAM writer;
  writer.setWriteBuffer(out, 8);
  writer.setCompression(false);
  // A nonzero start value shows that a read in the wrong direction still clears its destination.
  uint32_t value = 5;
  writer.readUInt(&value);
  EXPECT_TRUE(writer.hasFailed());
  EXPECT_EQ(value, 0u);

  QVSG_MEMORYSTREAM unset;
  unset.readUInt(&value);
  EXPECT_TRUE(unset.hasFailed());
  QVSG_MEMORYSTREAM unsetWriter;
  unsetWriter.writeUInt(1);
  EXPECT_TRUE(unsetWriter.hasFailed());
}

// A four-byte read from one byte fails the stream; setting the buffer again must clear the failure
// and return to the first byte.
TEST(MemoryStreamTest, NewBufferStartsAFreshPass) {
  const uint8_t data[] = {9};
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(data, 1);
  uint32_t value = 0;
  s.readUInt(&value);
  ASSERT_TRUE(s.hasFailed());
  s.setReadBuffer(data, 1);
  EXPECT_FALSE(s.hasFailed());
  uint8_t byte = 0;
  s.readUChar(&byte);
  EXPECT_EQ(byte, 9);
}

// With 12 bytes left, 3 x 4 just fits and 4 x 4 = 16 does not. The count 2^40 would become 0 if
// cut to 32 bits and then pass, so the check has to work on the full 64-bit value.
TEST(MemoryStreamTest, CheckCountBoundsCountsByTheBytesLeft) {
  const uint8_t data[12] = {};
  struct Case {
    int64_t count;
    uint32_t bytesEach;
    bool ok;
  } const cases[] = {
      {3, 4, true}, {4, 4, false}, {12, 1, true}, {13, 1, false}, {-1, 4, false},
      {0, 4, true}, {12, 0, true}, {int64_t{1} << 40, 4, false},
  };
  for (const Case& c : cases) {
    QVSG_MEMORYSTREAM s;
    s.setReadBuffer(data, 12);
    EXPECT_EQ(s.checkCount(c.count, c.bytesEach), c.ok) << c.count << " x " << c.bytesEach;
    EXPECT_EQ(s.hasFailed(), !c.ok);
  }
}

// Setting a buffer in either direction turns the verbose form off; callers that want it must ask
// for it afterwards.
TEST(MemoryStreamTest, FormSelectorFollowsTheStreamKind) {
  QVSG_NULLSTREAM null;
  EXPECT_TRUE(null.isVerbose());
  uint8_t buffer[4];
  QVSG_MEMORYSTREAM s;
  EXPECT_TRUE(s.isVerbose());
  s.setWriteBuffer(buffer, 4);
  EXPECT_FALSE(s.isVerbose());
  EXPECT_TRUE(s.isCompressionOn());
  EXPECT_TRUE(s.isWriting());
  QVSG_MEMORYSTREAM r;
  r.setReadBuffer(buffer, 4);
  EXPECT_FALSE(r.isVerbose());
  EXPECT_FALSE(r.isCompressionOn());
  EXPECT_TRUE(r.isReading());
}

// The items add 4 + 4 + 10 + 1 = 19 bytes, and stepping back takes off the last single byte. Null
// bytes count as nothing, as in the memory stream.
TEST(NullStreamTest, CountsBytesAndStepsBackOneItem) {
  QVSG_NULLSTREAM s;
  const uint8_t ten[10] = {};
  s.writeUInt(1).writeFloat(2.0f).writeBytes(ten, 10).writeUChar(3);
  EXPECT_EQ(s.getCount(), 19);
  EXPECT_TRUE(s.stepBack());
  EXPECT_EQ(s.getCount(), 18);
  s.writeBytes(nullptr, 100);
  EXPECT_EQ(s.getCount(), 18);
}

TEST(NullStreamTest, ReadsStoreZero) {
  QVSG_NULLSTREAM s;
  uint32_t u = 7;
  double d = 1.5;
  bool b = true;
  uint8_t bytes[3] = {1, 2, 3};
  s.readUInt(&u).readDouble(&d).readBool(&b).readBytes(bytes, 3);
  EXPECT_EQ(u, 0u);
  EXPECT_EQ(d, 0.0);
  EXPECT_FALSE(b);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
  // Reads advance the count as writes do: 4 + 8 + 1 + 3 = 16.
  EXPECT_EQ(s.getCount(), 16);
}

// Twice 0x7FFFFFF0 is 0xFFFFFFE0, which fits 32 unsigned bits but not a signed count. The second
// write must fail and leave the first total in place.
TEST(NullStreamTest, CountThatWouldOverflowFails) {
  QVSG_NULLSTREAM s;
  static const uint8_t byte = 0;
  for (int i = 0; i < 2; ++i) s.writeBytes(&byte, 0x7FFFFFF0u);  // no memory is touched
  EXPECT_TRUE(s.hasFailed());
  EXPECT_EQ(s.getCount(), 0x7FFFFFF0);
}

}  // namespace
