// Typed reads scripted by the input over a memory stream with compressed
// blocks, and a write-then-read round trip of items taken from the input.
//
// Input: mode byte, script length (u16), script, stream bytes.
//   mode bit 0 clear: the script drives reads of the stream bytes (bit 1:
//     block layer on from the start);
//   mode bit 0 set: the script and the stream bytes become items that are
//     written (bit 1: compressed) into a buffer of a size taken from the mode
//     byte and read back; what reads back must match what was written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scenegraph/memory_stream.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Cursor {
  const uint8_t* p;
  size_t n;
  uint8_t next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t next16() { return next() | (static_cast<uint32_t>(next()) << 8); }
};

// After a failure nothing comes out of the stream any more.
void CheckFailedStreamIsQuiet(QVSG_STREAM& s) {
  uint32_t value = 0xFFFFFFFF;
  s.readUInt(&value);
  Check(value == 0);
  Check(!s.stepBack());
}

void ScriptedReads(uint8_t mode, Cursor script, const uint8_t* bytes, size_t size) {
  QVSG_MEMORYSTREAM s;
  s.setReadBuffer(bytes, static_cast<uint32_t>(size));
  if (mode & 2) s.setCompression(true);
  std::vector<uint8_t> scratch;
  while (script.n > 0) {
    const uint8_t op = script.next();
    union {
      bool b;
      double d;
      float f;
      uint32_t u;
      int32_t i;
      int16_t s16;
      uint16_t u16;
      int8_t c;
      uint8_t uc;
    } v;
    switch (op % 16) {
      case 0: s.readBool(&v.b); break;
      case 1: s.readDouble(&v.d); break;
      case 2: s.readFloat(&v.f); break;
      case 3: s.readUInt(&v.u); break;
      case 4: s.readInt(&v.i); break;
      case 5: s.readShort(&v.s16); break;
      case 6: s.readUShort(&v.u16); break;
      case 7: s.readChar(&v.c); break;
      case 8: s.readUChar(&v.uc); break;
      case 9: {
        // Sizes up to 4 MB, bulk items included, checked before allocation.
        const uint32_t count = script.next16() << (op >> 4 & 7);
        if (s.checkCount(count, 1)) {
          scratch.assign(count, 0xAA);
          s.readBytes(scratch.data(), count);
        }
        break;
      }
      case 10: s.stepBack(); break;
      case 11: s.setCompression(true); break;
      case 12: s.setCompression(false); break;
      case 13: s.suspendCompression(true); break;
      case 14: s.suspendCompression(false); break;
      case 15: {
        int32_t count = 0;
        s.readInt(&count);
        s.checkCount(count, 1 + (op >> 4));
        break;
      }
    }
    if (s.hasFailed()) {
      CheckFailedStreamIsQuiet(s);
      return;
    }
  }
}

struct Item {
  uint8_t kind;
  std::vector<uint8_t> bytes;
};

void Write(QVSG_STREAM& s, const Item& item) {
  const uint8_t* p = item.bytes.data();
  uint32_t u;
  std::memcpy(&u, p, 4);
  switch (item.kind) {
    case 0: s.writeBool(p[0] != 0); break;
    case 1: {
      double d;
      std::memcpy(&d, p, 8);
      s.writeDouble(d);
      break;
    }
    case 2: s.writeUInt(u); break;
    case 3: s.writeShort(static_cast<int16_t>(u)); break;
    case 4: s.writeUChar(p[0]); break;
    default: s.writeBytes(p, static_cast<uint32_t>(item.bytes.size())); break;
  }
}

std::vector<uint8_t> Read(QVSG_STREAM& s, const Item& item) {
  std::vector<uint8_t> out(item.bytes.size() < 8 ? 8 : item.bytes.size(), 0);
  uint8_t* p = out.data();
  switch (item.kind) {
    case 0: {
      bool b;
      s.readBool(&b);
      p[0] = b ? 1 : 0;
      break;
    }
    case 1: s.readDouble(reinterpret_cast<double*>(p)); break;
    case 2: s.readUInt(reinterpret_cast<uint32_t*>(p)); break;
    case 3: s.readShort(reinterpret_cast<int16_t*>(p)); break;
    case 4: s.readUChar(p); break;
    default: s.readBytes(p, static_cast<uint32_t>(item.bytes.size())); break;
  }
  out.resize(item.bytes.size());
  return out;
}

void WriteThenRead(uint8_t mode, Cursor source) {
  std::vector<Item> items;
  static const uint32_t kSizes[] = {0, 1, 3, 1000, 65535, 65536, 70000, 100000};
  size_t total = 0;  // zlib at level 9 is slow: keep each input small
  while (source.n > 0 && items.size() < 500 && total < 150000) {
    const uint8_t op = source.next();
    Item item{static_cast<uint8_t>(op % 6), {}};
    static const size_t kFixed[] = {1, 8, 4, 2, 1};
    const size_t size = item.kind < 5 ? kFixed[item.kind] : kSizes[(op >> 3) % 8] + source.next();
    item.bytes.resize(size < 4 ? 4 : size);
    for (size_t i = 0; i < item.bytes.size(); ++i) {
      item.bytes[i] = (op & 0x80) ? source.next() : static_cast<uint8_t>(i / 97);
    }
    item.bytes.resize(size);
    if (item.kind == 0) item.bytes[0] &= 1;
    if (item.kind == 3) item.bytes.resize(2);
    total += item.bytes.size();
    items.push_back(std::move(item));
  }
  const uint32_t capacity = (mode & 0xF0) == 0 ? (1u << 20) : (mode >> 4) * 4000u;
  std::vector<uint8_t> buffer(capacity);
  QVSG_MEMORYSTREAM w;
  w.setWriteBuffer(buffer.data(), capacity);
  const bool compressed = (mode & 2) != 0;
  if (!compressed) w.setCompression(false);
  for (const Item& item : items) Write(w, item);
  w.flush();
  Check(w.getSize() >= 0 && static_cast<uint32_t>(w.getSize()) <= capacity);

  QVSG_MEMORYSTREAM r;
  r.setReadBuffer(buffer.data(), static_cast<uint32_t>(w.getSize()));
  if (compressed) r.setCompression(true);
  for (const Item& item : items) {
    const std::vector<uint8_t> back = Read(r, item);
    if (r.hasFailed()) {
      // Only a writer that ran out of room leaves items unreadable.
      Check(w.hasFailed());
      CheckFailedStreamIsQuiet(r);
      return;
    }
    Check(back == item.bytes);
  }
  Check(!w.hasFailed());
  uint8_t extra = 0;
  r.readUChar(&extra);
  Check(r.hasFailed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0];
  size_t scriptLength = data[1] | (static_cast<size_t>(data[2]) << 8);
  if (scriptLength > size - 3) scriptLength = size - 3;
  const uint8_t* script = data + 3;
  const uint8_t* rest = script + scriptLength;
  const size_t restSize = size - 3 - scriptLength;
  if (mode & 1) {
    WriteThenRead(mode, Cursor{script, size - 3});
  } else {
    // The stream bytes get a buffer of their own, so that ASan sees any read
    // past their end.
    std::vector<uint8_t> bytes(rest, rest + restSize);
    ScriptedReads(mode, Cursor{script, scriptLength}, bytes.data(), bytes.size());
  }
  return 0;
}
