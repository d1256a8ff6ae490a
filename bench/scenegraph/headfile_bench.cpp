// Writing and reading a head file of a 50,000-triangle head scene (the
// procedural head with normals, one texture layer, bone and group weights,
// in its group tree), compressed as the system writes its output and plain.
// Bytes per second count the file's bytes; "logical" counts the unpacked
// bytes of the scene-graph record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "support/head_file_bytes.h"
#include "support/head_scene_fixture.h"

namespace {

constexpr int32_t kTriangles = 50000;

QVSG_SCENEGRAPH& Scene() {
  static QVSG_SCENEGRAPH* graph = [] {
    auto* g = new QVSG_SCENEGRAPH;
    qvzep_test::BuildHeadScene(*g, kTriangles);
    return g;
  }();
  return *graph;
}

const std::vector<uint8_t>& File(bool compressed) {
  static const std::vector<uint8_t> packed = qvzep_test::WriteHeadFile(Scene(), true);
  static const std::vector<uint8_t> plain = qvzep_test::WriteHeadFile(Scene(), false);
  return compressed ? packed : plain;
}

void SetRates(benchmark::State& state, bool compressed) {
  const double fileBytes = static_cast<double>(File(compressed).size());
  const double logicalBytes = static_cast<double>(qvzep_test::LogicalBytes(File(compressed)).size());
  state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * state.iterations());
  state.counters["file_bytes"] = fileBytes;
  state.counters["logical_bytes_per_second"] =
      benchmark::Counter(logicalBytes * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_HeadFileWrite(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  QVSG_SCENEGRAPH& graph = Scene();
  std::vector<uint8_t> buffer(File(compressed).size() + 65536);
  for (auto _ : state) {
    QVSG_MEMORYSTREAM stream;
    stream.setWriteBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (!compressed) stream.setCompression(false);
    graph.getNodePool().sortForWriting(graph.getRoot());
    if (graph.writeFile(stream) != 0) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  SetRates(state, compressed);
}
BENCHMARK(BM_HeadFileWrite)->ArgName("compressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_HeadFileRead(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const std::vector<uint8_t>& file = File(compressed);
  for (auto _ : state) {
    QVSG_SCENEGRAPH graph;
    graph.init();
    QVSG_MEMORYSTREAM stream;
    stream.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
    if (graph.readFile(stream) != 0) state.SkipWithError("read failed");
  }
  SetRates(state, compressed);
}
BENCHMARK(BM_HeadFileRead)->ArgName("compressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
