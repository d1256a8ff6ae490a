// The compressed memory stream against bare zlib on the same bytes.
//
// The items mimic a head file of about 600 KB: record tags, counts, ids and
// scalars (about a tenth of the bytes), packed array blocks of a few KB
// (about half) and JPEG texture bytes that do not compress (the rest).
// The reference compresses the same logical bytes with compress2 at level 9
// in chunks of 64 KB and unpacks them with uncompress.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "scenegraph/tag.h"

namespace {

// ReadItems and WriteItems switch on these kinds, so a new kind needs a case in both and a byte
// length in GetWorkload.
enum class Kind : uint8_t { Tag, Int, Float, UChar, Short, Double, Bytes };

// For Float, word holds the bit pattern of the value; for Double it holds twice the value written.
// For the scalar kinds length is their plain size in bytes, which GetWorkload adds to its running
// total.
struct Item {
  Kind kind;
  uint32_t word;      // value of the scalar kinds
  uint32_t offset;    // Bytes: where in the blob
  uint32_t length;    // Bytes: how many
};

struct Workload {
  std::vector<Item> items;
  std::vector<uint8_t> blob;   // the payload of the Bytes items
  std::vector<uint8_t> plain;  // all items as plain bytes
};

// Built on the first call and shared by the benchmarks, so they all work on the same items. The
// seed is fixed, and the draws use raw generator output with a modulo instead of library
// distributions, whose results may differ between standard libraries.
const Workload& GetWorkload() {
  static const Workload workload = [] {
    Workload w;
    std::mt19937 rng(2024);
    auto addBytes = [&](const std::vector<uint8_t>& bytes) {
      // The offset is the blob's size before the insert below; taken afterwards it would point
      // past the payload.
      w.items.push_back({Kind::Bytes, 0, static_cast<uint32_t>(w.blob.size()),
                         static_cast<uint32_t>(bytes.size())});
      w.blob.insert(w.blob.end(), bytes.begin(), bytes.end());
    };
    size_t total = 0;
    const uint32_t tags[] = {MakeTag("NODE"), MakeTag("CORE"), MakeTag("UNIQ"), MakeTag("TYPE"),
                             MakeTag("NAME"), MakeTag("VTSZ"), MakeTag("FPCO")};
    // The test runs between records, so the last one may overshoot 614400 bytes. The worst case is
    // 614399 + 39999 = 654398 bytes, which still fits the 2 MB buffers used below.
    while (total < 600 * 1024) {
      // An average draw adds 0.02 * 30000 = 600 texture bytes, 0.08 * 6000 = 480 array bytes and
      // about 0.9 * 155 = 140 bytes of small records.
      const uint32_t pick = rng() % 100;
      if (pick < 2) {
        // A texture: incompressible.
        std::vector<uint8_t> jpeg(20000 + rng() % 20000);
        for (uint8_t& b : jpeg) b = static_cast<uint8_t>(rng());
        total += jpeg.size();
        addBytes(jpeg);
      } else if (pick < 10) {
        // A packed array: quantised smooth values with some noise.
        std::vector<uint8_t> packed(2000 + rng() % 8000);
        const float phase = static_cast<float>(rng() % 1000);
        for (size_t i = 0; i < packed.size(); ++i) {
          const float v = std::sin(phase + static_cast<float>(i) * 0.01f) * 100.0f;
          // v runs from -100 to 100, and the conversion to a byte wraps negative values: -100
          // becomes 156. Only odd positions get noise of 0 to 3, so neighbouring bytes stay
          // similar but do not simply repeat.
          packed[i] = static_cast<uint8_t>(static_cast<int>(v) + (i % 2 == 0 ? 0 : rng() % 4));
        }
        total += packed.size();
        addBytes(packed);
      } else {
        // A small record: tags, ids, counts, floats.
        for (int k = 0; k < 40; ++k) {
          // One draw decides both kind and value, so the two are linked: r % 8 == 5 means r is
          // odd, and a UChar item therefore holds 1.
          const uint32_t r = rng();
          Item item{};
          switch (r % 8) {
            case 0: case 1: item = {Kind::Tag, tags[r % 7], 0, 4}; break;
            case 2: item = {Kind::Int, r % 5000, 0, 4}; break;
            case 3: case 4: {
              // Gives steps of 0.01 from -100 to 99.99; r % 20000 = 12500, for example, becomes
              // 25.
              const float f = static_cast<float>(r % 20000) * 0.01f - 100.0f;
              std::memcpy(&item.word, &f, 4);
              item.kind = Kind::Float;
              item.length = 4;
              break;
            }
            case 5: item = {Kind::UChar, r % 2, 0, 1}; break;
            case 6: item = {Kind::Short, r % 300, 0, 2}; break;
            default: item = {Kind::Double, r % 1000, 0, 8}; break;
          }
          total += item.length;
          w.items.push_back(item);
        }
      }
    }
    return w;
  }();
  return workload;
}

// Takes the base class, and the stream's own settings decide whether the bytes get packed.
// PlainBytes and the compressed benchmarks thus issue identical calls.
void WriteItems(QVSG_STREAM& s, const Workload& w) {
  for (const Item& item : w.items) {
    switch (item.kind) {
      case Kind::Tag: s.writeUInt(item.word); break;
      case Kind::Int: s.writeInt(static_cast<int32_t>(item.word)); break;
      case Kind::Float: {
        float f;
        std::memcpy(&f, &item.word, 4);
        s.writeFloat(f);
        break;
      }
      case Kind::UChar: s.writeUChar(static_cast<uint8_t>(item.word)); break;
      case Kind::Short: s.writeShort(static_cast<int16_t>(item.word)); break;
      case Kind::Double: s.writeDouble(item.word * 0.5); break;
      case Kind::Bytes: s.writeBytes(&w.blob[item.offset], item.length); break;
    }
  }
}

// Reads the items back; returns a checksum so that nothing is optimised away.
uint64_t ReadItems(QVSG_STREAM& s, const Workload& w, std::vector<uint8_t>& scratch) {
  // Kinds and lengths come from the workload and not from the stream, so the items must be walked
  // in the order in which WriteItems wrote them.
  uint64_t sum = 0;
  for (const Item& item : w.items) {
    switch (item.kind) {
      case Kind::Tag: {
        uint32_t v;
        s.readUInt(&v);
        sum += v;
        break;
      }
      case Kind::Int: {
        int32_t v;
        s.readInt(&v);
        sum += static_cast<uint32_t>(v);
        break;
      }
      case Kind::Float: {
        float v;
        s.readFloat(&v);
        // Counts non-zero values instead of adding them, because converting a negative float such
        // as -100 to an unsigned type is undefined.
        sum += static_cast<uint64_t>(v != 0.0f);
        break;
      }
      case Kind::UChar: {
        uint8_t v;
        s.readUChar(&v);
        sum += v;
        break;
      }
      case Kind::Short: {
        int16_t v;
        s.readShort(&v);
        sum += static_cast<uint16_t>(v);
        break;
      }
      case Kind::Double: {
        double v;
        s.readDouble(&v);
        sum += static_cast<uint64_t>(v);
        break;
      }
      case Kind::Bytes:
        // scratch must hold the longest Bytes item, at most 39999 bytes. No such item is shorter
        // than 2000 bytes, so scratch[0] is always freshly read.
        s.readBytes(scratch.data(), item.length);
        sum += scratch[0];
        break;
    }
  }
  return sum;
}

// Gets the reference's input by running the same items through the stream with compression off, so
// both sides handle the same logical bytes.
const std::vector<uint8_t>& PlainBytes() {
  static const std::vector<uint8_t> plain = [] {
    std::vector<uint8_t> buffer(2u << 20);
    QVSG_MEMORYSTREAM s;
    s.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    // Has to come before the first write. BM_CompressedWrite_Ours leaves this setting alone.
    s.setCompression(false);
    WriteItems(s, GetWorkload());
    buffer.resize(static_cast<size_t>(s.getSize()));
    return buffer;
  }();
  return plain;
}

constexpr size_t kChunk = 65535;

void BM_CompressedWrite_Ours(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::vector<uint8_t> out(2u << 20);
  int size = 0;
  for (auto _ : state) {
    QVSG_MEMORYSTREAM s;
    s.setWriteBuffer(out.data(), static_cast<uint32_t>(out.size()));
    WriteItems(s, w);
    // The size is taken only after the flush, so that it covers data the stream may still be
    // holding back.
    s.flush();
    size = s.getSize();
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts plain bytes and not packed ones, here and in the other three benchmarks, so
  // their rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PlainBytes().size());
  state.counters["packed_bytes"] = size;
}
BENCHMARK(BM_CompressedWrite_Ours)->Unit(benchmark::kMillisecond);

void BM_CompressedWrite_Ref(benchmark::State& state) {
  const std::vector<uint8_t>& plain = PlainBytes();
  // compressBound gives the worst-case output size, so even a chunk of texture bytes that grows
  // under zlib fits.
  std::vector<uint8_t> out(compressBound(kChunk));
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (size_t at = 0; at < plain.size(); at += kChunk) {
      const size_t n = std::min(kChunk, plain.size() - at);
      // compress2 takes the capacity in this variable and returns the packed length in it, so it
      // must be set again for every chunk.
      uLongf packed = out.size();
      compress2(out.data(), &packed, &plain[at], n, 9);
      // The reported size is the zlib output plus 8 bytes for each chunk.
      total += packed + 8;
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * plain.size());
  state.counters["packed_bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_CompressedWrite_Ref)->Unit(benchmark::kMillisecond);

void BM_CompressedRead_Ours(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::vector<uint8_t> packed(2u << 20);
  QVSG_MEMORYSTREAM writer;
  writer.setWriteBuffer(packed.data(), static_cast<uint32_t>(packed.size()));
  WriteItems(writer, w);
  writer.flush();
  // Cut to the written length, so that the reader is not handed the unused rest of the 2 MB
  // buffer.
  packed.resize(static_cast<size_t>(writer.getSize()));
  std::vector<uint8_t> scratch(1u << 20);
  for (auto _ : state) {
    // Reading uses the stream up, so each iteration opens a new one over the same packed bytes;
    // the packing above stays outside the timing.
    QVSG_MEMORYSTREAM s;
    s.setReadBuffer(packed.data(), static_cast<uint32_t>(packed.size()));
    s.setCompression(true);
    benchmark::DoNotOptimize(ReadItems(s, w, scratch));
    if (s.hasFailed()) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PlainBytes().size());
}
BENCHMARK(BM_CompressedRead_Ours)->Unit(benchmark::kMillisecond);

void BM_CompressedRead_Ref(benchmark::State& state) {
  const std::vector<uint8_t>& plain = PlainBytes();
  std::vector<std::vector<uint8_t>> chunks;
  for (size_t at = 0; at < plain.size(); at += kChunk) {
    const size_t n = std::min(kChunk, plain.size() - at);
    uLongf packedLength = compressBound(n);
    std::vector<uint8_t> chunk(packedLength);
    compress2(chunk.data(), &packedLength, &plain[at], n, 9);
    chunk.resize(packedLength);
    chunks.push_back(std::move(chunk));
  }
  std::vector<uint8_t> out(kChunk);
  for (auto _ : state) {
    for (const std::vector<uint8_t>& chunk : chunks) {
      // Capacity on entry and unpacked length on return, hence reset per chunk. No chunk unpacks
      // to more than kChunk bytes, so out is large enough.
      uLongf n = out.size();
      uncompress(out.data(), &n, chunk.data(), chunk.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * plain.size());
}
BENCHMARK(BM_CompressedRead_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
