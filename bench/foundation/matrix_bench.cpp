// Singular value decomposition and the radial-basis morph.
//
// BM_Svd_Ours / BM_Svd_Ref: QV_MATRIX::SVD against Eigen's JacobiSVD in float
// (both computing U, the values and V) on random square matrices.
// BM_RadialBasisFit_* : fitting 400 point pairs (ours: system, SVD
// pseudo-inverse and coefficients in float; reference: the same equations
// solved by LU in double). BM_RadialBasisMapPoint_*: mapping 10,000 points.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include "foundation/qv_matrix.h"
#include "foundation/radial_basis_morph.h"
#include "foundation/small_block_pool.h"
#include "support/matrix_helpers.h"
#include "support/radial_basis_pairs.h"
#include "support/reference/dense.h"
#include "support/reference/reference_morph.h"

namespace {

// As the host's initialisation does: the C runtime's hooks and a fresh pool.
const bool g_poolReady = [] {
  SetAllocatorHooks(nullptr, nullptr);
  return true;
}();

void BM_Svd_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QV_MATRIX a = qvzep_test::RandomMatrix(n, n, 77);
  QV_MATRIX u, w, v;
  for (auto _ : state) {
    a.SVD(u, w, v);
    benchmark::DoNotOptimize(w.Data());
  }
}
BENCHMARK(BM_Svd_Ours)->Arg(16)->Arg(64)->Arg(440)->Unit(benchmark::kMillisecond);

void BM_Svd_Ref(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QV_MATRIX random = qvzep_test::RandomMatrix(n, n, 77);
  Eigen::MatrixXf a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = random(i, j);
  for (auto _ : state) {
    Eigen::JacobiSVD<Eigen::MatrixXf> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    benchmark::DoNotOptimize(svd.singularValues().data());
  }
}
BENCHMARK(BM_Svd_Ref)->Arg(16)->Arg(64)->Arg(440)->Unit(benchmark::kMillisecond);

void BM_RadialBasisFit_Ours(benchmark::State& state) {
  const qvzep_test::PointPairs pairs = qvzep_test::MakePointPairs();
  for (auto _ : state) {
    QV_RADIALBASIS morph;
    morph.Fit(pairs.source, pairs.target);
    benchmark::DoNotOptimize(morph.Weights().Data());
  }
}
BENCHMARK(BM_RadialBasisFit_Ours)->Unit(benchmark::kMillisecond);

void BM_RadialBasisFit_Ref(benchmark::State& state) {
  const qvzep_test::PointPairs pairs = qvzep_test::MakePointPairs();
  for (auto _ : state) {
    const qvzep_test::ReferenceMorph morph = qvzep_test::MakeReferenceMorph(pairs);
    benchmark::DoNotOptimize(&morph);
  }
}
BENCHMARK(BM_RadialBasisFit_Ref)->Unit(benchmark::kMillisecond);

// The 10,000 points of a 25 x 20 x 20 grid over the pairs' bounding box.
std::vector<qvzep_test::Dense> GridPoints(const qvzep_test::PointPairs& pairs) {
  using qvzep_test::Dense;
  std::vector<Dense> points;
  const Dense size = pairs.high - pairs.low;
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 20; ++j)
      for (int k = 0; k < 20; ++k)
        points.push_back(pairs.low +
                         Dense::Vector({size(0) * i / 24, size(1) * j / 19, size(2) * k / 19}));
  return points;
}

void BM_RadialBasisMapPoint_Ours(benchmark::State& state) {
  const qvzep_test::PointPairs pairs = qvzep_test::MakePointPairs();
  QV_RADIALBASIS morph;
  morph.Fit(pairs.source, pairs.target);
  const std::vector<qvzep_test::Dense> points = GridPoints(pairs);
  for (auto _ : state) {
    for (const qvzep_test::Dense& p : points) {
      float x, y, z;
      morph.MapPoint(float(p(0)), float(p(1)), float(p(2)), &x, &y, &z);
      benchmark::DoNotOptimize(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_RadialBasisMapPoint_Ours)->Unit(benchmark::kMillisecond);

void BM_RadialBasisMapPoint_Ref(benchmark::State& state) {
  const qvzep_test::PointPairs pairs = qvzep_test::MakePointPairs();
  const qvzep_test::ReferenceMorph morph = qvzep_test::MakeReferenceMorph(pairs);
  const std::vector<qvzep_test::Dense> points = GridPoints(pairs);
  for (auto _ : state) {
    for (const qvzep_test::Dense& p : points) benchmark::DoNotOptimize(morph.Map(p));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_RadialBasisMapPoint_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
