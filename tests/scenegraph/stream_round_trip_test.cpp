// Random sequences of typed items written through a memory stream and read
// back, with the block layer and without, stepping back now and then.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "support/stream_buffer.h"

namespace {

using qvzep_test::StreamBuffer;

// RandomItems casts numbers from 0 to 9 to this type, so a new kind also needs a wider range
// there, plus a case in the three switches below.
enum class Kind { Bool, Double, Float, UInt, Int, Short, UShort, Char, UChar, Bytes };

struct Item {
  Kind kind;
  std::vector<uint8_t> bytes;  // the value as it is in memory
};

uint32_t SizeOf(Kind kind) {
  switch (kind) {
    case Kind::Bool: case Kind::Char: case Kind::UChar: return 1;
    case Kind::Short: case Kind::UShort: return 2;
    case Kind::Float: case Kind::UInt: case Kind::Int: return 4;
    case Kind::Double: return 8;
    // A byte block has no fixed size; RandomItems picks one for it.
    case Kind::Bytes: return 0;
  }
  return 0;
}

std::vector<Item> RandomItems(std::mt19937& rng, int count) {
  std::vector<Item> items;
  std::uniform_int_distribution<int> kind(0, 9);
  for (int i = 0; i < count; ++i) {
    Item item{static_cast<Kind>(kind(rng)), {}};
    uint32_t size = SizeOf(item.kind);
    if (item.kind == Kind::Bytes) {
      const int shape = static_cast<int>(rng() % 10);
      // One block in ten has 100000 bytes and one in ten 70000 to 74999, both above the bulk limit
      // of 65536 used in the test. The others have 0 to 2999, so empty blocks occur too.
      size = shape == 0 ? 100000 : (shape == 1 ? 70000 + rng() % 5000 : rng() % 3000);
    }
    item.bytes.resize(size);
    // Compressible runs mixed with noise, as in packed arrays and textures.
    const bool runs = rng() % 2 == 0;
    for (uint32_t b = 0; b < size; ++b) {
      // A run is 64 equal bytes, and the values 0 to 6 repeat after 448 bytes. The other items get
      // a fresh random byte at each place.
      item.bytes[b] = static_cast<uint8_t>(runs ? (b / 64) % 7 : rng());
    }
    // A bool comes back as 0 or 1, so the stored byte is cut down to one of these or the
    // comparison would fail.
    if (item.kind == Kind::Bool) item.bytes[0] &= 1;
    items.push_back(std::move(item));
  }
  return items;
}

void WriteItem(QVSG_STREAM& s, const Item& item) {
  const uint8_t* p = item.bytes.data();
  // The argument passes nothing but its type. Copying the bytes into a value of that type avoids
  // reading a number through a pointer to bytes.
  auto get = [p](auto value) {
    std::memcpy(&value, p, sizeof value);
    return value;
  };
  switch (item.kind) {
    case Kind::Bool: s.writeBool(p[0] != 0); break;
    case Kind::Double: s.writeDouble(get(0.0)); break;
    case Kind::Float: s.writeFloat(get(0.0f)); break;
    case Kind::UInt: s.writeUInt(get(uint32_t{})); break;
    case Kind::Int: s.writeInt(get(int32_t{})); break;
    case Kind::Short: s.writeShort(get(int16_t{})); break;
    case Kind::UShort: s.writeUShort(get(uint16_t{})); break;
    case Kind::Char: s.writeChar(get(int8_t{})); break;
    case Kind::UChar: s.writeUChar(get(uint8_t{})); break;
    case Kind::Bytes: s.writeBytes(p, static_cast<uint32_t>(item.bytes.size())); break;
  }
}

std::vector<uint8_t> ReadItem(QVSG_STREAM& s, const Item& item) {
  // The eight spare bytes leave room for the widest typed read and give an empty block a valid
  // pointer. The filler 0xEE helps to show a read that stored nothing.
  std::vector<uint8_t> out(item.bytes.size() + 8, 0xEE);
  uint8_t* p = out.data();
  switch (item.kind) {
    case Kind::Bool: {
      bool v;
      s.readBool(&v);
      p[0] = v ? 1 : 0;
      break;
    }
    case Kind::Double: s.readDouble(reinterpret_cast<double*>(p)); break;
    case Kind::Float: s.readFloat(reinterpret_cast<float*>(p)); break;
    case Kind::UInt: s.readUInt(reinterpret_cast<uint32_t*>(p)); break;
    case Kind::Int: s.readInt(reinterpret_cast<int32_t*>(p)); break;
    case Kind::Short: s.readShort(reinterpret_cast<int16_t*>(p)); break;
    case Kind::UShort: s.readUShort(reinterpret_cast<uint16_t*>(p)); break;
    case Kind::Char: s.readChar(reinterpret_cast<int8_t*>(p)); break;
    case Kind::UChar: s.readUChar(p); break;
    case Kind::Bytes: s.readBytes(p, static_cast<uint32_t>(item.bytes.size())); break;
  }
  // The spare bytes are cut off so that the result can be compared with the item byte by byte.
  // Noise can form a NaN, which would not equal itself if compared as a number.
  out.resize(item.bytes.size());
  return out;
}

class StreamRoundTripTest : public ::testing::TestWithParam<bool> {};

TEST_P(StreamRoundTripTest, RandomItemsComeBackUnchanged) {
  const bool compressed = GetParam();
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // The generator goes on to decide the backward steps after making the items, so a seed fixes
    // both and a failing seed can be run again.
    std::mt19937 rng(seed);
    const std::vector<Item> items = RandomItems(rng, 400);
    StreamBuffer buffer(compressed, 8u << 20);
    for (const Item& item : items) WriteItem(buffer.writer(), item);
    ASSERT_FALSE(buffer.writer().hasFailed()) << "seed " << seed;
    QVSG_MEMORYSTREAM& reader = buffer.reader();
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      ASSERT_EQ(ReadItem(reader, item), item.bytes) << "seed " << seed << " item " << i;
      const bool bulk = item.bytes.size() >= 65536;
      // About one item in three is stepped back over.
      if (rng() % 3 == 0) {
        // Bulk items cannot be stepped back over with the block layer on;
        // any other item (block boundaries included) can.
        const bool expected = !(compressed && bulk);
        const bool stepped = reader.stepBack();
        // With the block layer on, the answer for the first item is left unchecked. If that step
        // succeeds, the item must still read back the same.
        if (i > 0 || !compressed) {
          ASSERT_EQ(stepped, expected) << "seed " << seed << " item " << i;
        }
        if (stepped) {
          // Besides checking the step, this read puts the stream past the item again, where the
          // next round expects it.
          ASSERT_EQ(ReadItem(reader, item), item.bytes) << "reread, seed " << seed << " item " << i;
        }
      }
    }
    // The failure flag has to be checked before the extra read below, which sets it on purpose.
    EXPECT_FALSE(reader.hasFailed());
    EXPECT_EQ(reader.readBytesLeftBound(), 0u);
    uint8_t extra = 0;
    reader.readUChar(&extra);
    EXPECT_TRUE(reader.hasFailed()) << "reading past the last item must fail";
  }
}

// Bool() supplies false and then true, so the whole sequence runs once per form, with the name
// taken from the value.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, StreamRoundTripTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

}  // namespace
