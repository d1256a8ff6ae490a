// The least capped distance of a colour over a full set of 24 RGB clusters,
// as the contour costs take it for every profile sample: the packed set
// (Ours) against the set read cluster by cluster through its arrays (Ref).
#include <benchmark/benchmark.h>

#include <vector>

#include "colourmodel/cluster_distance.h"

namespace {

// Holds one set of clusters in two forms, so that both benchmarks measure the same data: set with
// the listed indices for the walk through the arrays, packed for the packed walk. The seed is
// fixed and each benchmark builds its own object, so both see equal clusters and colours.
struct FullClusterSet {
  FullClusterSet() {
    uint32_t state = 99u;
    const auto next = [&state](float low, float high) {
      // The unsigned product wraps modulo 2^32. The upper 24 bits fit a float exactly, and
      // dividing by 2^24 gives a fraction from 0 to just under 1.
      state = state * 1664525u + 1013904223u;
      return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int32_t k = 0; k < kMaxClusterSetSize; ++k) {
      invCov[k].Resize(3, 3, true);
      for (int32_t i = 0; i < 9; ++i) invCov[k].Data()[i] = next(0.0f, 0.02f);
      means[k].Resize(3, true);
      for (int32_t i = 0; i < 3; ++i) means[k].data[i] = next(0.0f, 255.0f);
      counts[k].Resize(1, true);
      // Equal counts give the kClusterMinCount test no reason to treat one cluster unlike another.
      counts[k].data[0] = 100.0f;
    }
    // The arrays must be filled by now, since the listing and the packing both start from this
    // set. They take the same minimum count, which keeps the two forms comparable.
    set = ClusterSet{invCov, means, counts, nullptr, kMaxClusterSetSize, 3};
    listedCount = TakingPartClusters(set, kClusterMinCount, listed);
    PackClusters(set, kClusterMinCount, &packed);
    for (int i = 0; i < 3 * 1024; ++i) colours.push_back(next(0.0f, 255.0f));
  }
  QV_MATRIX invCov[kMaxClusterSetSize];
  QVFloatVector means[kMaxClusterSetSize];
  QVFloatVector counts[kMaxClusterSetSize];
  ClusterSet set;
  int32_t listed[kMaxClusterSetSize];
  int32_t listedCount = 0;
  PackedClusters packed;
  std::vector<float> colours;
};

void BM_LeastClusterDistance_Ours(benchmark::State& state) {
  const FullClusterSet s;
  for (auto _ : state) {
    float total = 0.0f;
    // Each colour is three neighbouring floats, so 3072 values make 1024 distance calls per
    // iteration.
    for (size_t i = 0; i < s.colours.size(); i += 3) {
      total += LeastPackedClusterDistance(s.packed, &s.colours[i], 1e7f);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.colours.size() / 3));
}
BENCHMARK(BM_LeastClusterDistance_Ours);

void BM_LeastClusterDistance_Ref(benchmark::State& state) {
  const FullClusterSet s;
  for (auto _ : state) {
    float total = 0.0f;
    for (size_t i = 0; i < s.colours.size(); i += 3) {
      total += LeastClusterDistance(s.set, s.listed, s.listedCount, &s.colours[i], 1e7f);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.colours.size() / 3));
}
BENCHMARK(BM_LeastClusterDistance_Ref);

}  // namespace
