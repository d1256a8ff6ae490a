// The array library against Eigen in single precision: the matrix product
// and the pseudo-inverse of random 100 x 100 and 400 x 400 arrays; and the
// cost of 100,000 scalar subscript reads and writes (references built and
// written back) against plain element access of an Eigen matrix.
// Both sides are compiled with the same flags (-O2, no -march); Eigen takes
// the baseline vector unit and one thread, our kernels choose their vector
// unit when the library is loaded.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>

#include "arraylib/mw_array.h"
#include "arraylib/mw_linear_algebra.h"
#include "arraylib/mw_operators.h"
#include "foundation/small_block_pool.h"

namespace {

constexpr int kScalarOperations = 100000;
constexpr int kSubscriptSide = 100;

// As the library's host does before a job: the C runtime's hooks and a
// fresh small-block pool.
void EnsurePool() {
  static const bool ready = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)ready;
}

Eigen::MatrixXf RandomMatrix(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Eigen::MatrixXf m(n, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) m(i, j) = dist(rng);
  }
  return m;
}

// Column-major in both.
_mwArray ToArray(const Eigen::MatrixXf& m) {
  return _mwArray(static_cast<int>(m.rows()), static_cast<int>(m.cols()), m.data());
}

void BM_Mtimes_Ours(benchmark::State& state) {
  EnsurePool();
  const int n = static_cast<int>(state.range(0));
  const _mwArray a = ToArray(RandomMatrix(n, 1));
  const _mwArray b = ToArray(RandomMatrix(n, 2));
  for (auto _ : state) {
    _mwArray c = a * b;
    benchmark::DoNotOptimize(c.data);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{n} * n * n);
}

void BM_Mtimes_Ref(benchmark::State& state) {
  Eigen::setNbThreads(1);
  const int n = static_cast<int>(state.range(0));
  const Eigen::MatrixXf a = RandomMatrix(n, 1);
  const Eigen::MatrixXf b = RandomMatrix(n, 2);
  for (auto _ : state) {
    Eigen::MatrixXf c = a * b;
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{n} * n * n);
}

void BM_Pinv_Ours(benchmark::State& state) {
  EnsurePool();
  const int n = static_cast<int>(state.range(0));
  const _mwArray a = ToArray(RandomMatrix(n, 3));
  for (auto _ : state) {
    _mwArray p = pinv(a);
    benchmark::DoNotOptimize(p.data);
  }
}

// The same pseudo-inverse: V diag(1/s) U' from a singular value
// decomposition, values below 1e-7 of the largest dropped.
void BM_Pinv_Ref(benchmark::State& state) {
  Eigen::setNbThreads(1);
  const int n = static_cast<int>(state.range(0));
  const Eigen::MatrixXf a = RandomMatrix(n, 3);
  for (auto _ : state) {
    Eigen::BDCSVD<Eigen::MatrixXf> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    Eigen::VectorXf inverse = svd.singularValues();
    const float largest = inverse(0);
    for (int i = 0; i < inverse.size(); ++i) {
      inverse(i) = inverse(i) / largest < 1e-7f ? 0.0f : 1.0f / inverse(i);
    }
    Eigen::MatrixXf p = svd.matrixV() * inverse.asDiagonal() * svd.matrixU().transpose();
    benchmark::DoNotOptimize(p.data());
  }
}

// 100,000 reads x = A(i, j) through references (the reconstruction's way of
// reading parts of arrays).
void BM_ScalarSubscriptRead_Ours(benchmark::State& state) {
  EnsurePool();
  _mwArray a = ToArray(RandomMatrix(kSubscriptSide, 4));
  float total = 0.0f;
  for (auto _ : state) {
    for (int k = 0; k < kScalarOperations; ++k) {
      const int i = k % kSubscriptSide + 1;
      const int j = (k / kSubscriptSide) % kSubscriptSide + 1;
      _mwArray x;
      x = a.Subscript(i, j);
      total += x.ScalarValue();
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kScalarOperations);
}

// 100,000 read-only extractions A(i, j).
void BM_ScalarExtract_Ours(benchmark::State& state) {
  EnsurePool();
  const _mwArray a = ToArray(RandomMatrix(kSubscriptSide, 4));
  float total = 0.0f;
  for (auto _ : state) {
    for (int k = 0; k < kScalarOperations; ++k) {
      const int i = k % kSubscriptSide + 1;
      const int j = (k / kSubscriptSide) % kSubscriptSide + 1;
      total += a.Extract(i, j).ScalarValue();
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kScalarOperations);
}

// 100,000 writes A(i, j) = v through references.
void BM_ScalarSubscriptWrite_Ours(benchmark::State& state) {
  EnsurePool();
  _mwArray a = ToArray(RandomMatrix(kSubscriptSide, 5));
  for (auto _ : state) {
    for (int k = 0; k < kScalarOperations; ++k) {
      const int i = k % kSubscriptSide + 1;
      const int j = (k / kSubscriptSide) % kSubscriptSide + 1;
      a.Subscript(i, j) = static_cast<float>(k);
    }
  }
  benchmark::DoNotOptimize(a.data);
  state.SetItemsProcessed(state.iterations() * kScalarOperations);
}

void BM_ScalarSubscriptRead_Ref(benchmark::State& state) {
  const Eigen::MatrixXf a = RandomMatrix(kSubscriptSide, 4);
  float total = 0.0f;
  for (auto _ : state) {
    for (int k = 0; k < kScalarOperations; ++k) {
      total += a(k % kSubscriptSide, (k / kSubscriptSide) % kSubscriptSide);
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kScalarOperations);
}

void BM_ScalarSubscriptWrite_Ref(benchmark::State& state) {
  Eigen::MatrixXf a = RandomMatrix(kSubscriptSide, 5);
  for (auto _ : state) {
    for (int k = 0; k < kScalarOperations; ++k) {
      a(k % kSubscriptSide, (k / kSubscriptSide) % kSubscriptSide) = static_cast<float>(k);
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(a.data());
  state.SetItemsProcessed(state.iterations() * kScalarOperations);
}

}  // namespace

BENCHMARK(BM_Mtimes_Ours)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mtimes_Ref)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinv_Ours)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinv_Ref)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarSubscriptRead_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarExtract_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarSubscriptRead_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarSubscriptWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarSubscriptWrite_Ref)->Unit(benchmark::kMillisecond);
