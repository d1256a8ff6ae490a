// The grey Laplacian pyramid of a 2-megapixel luminance (the size of the
// photos a job reweights), OpenCV on one thread as the reference.
//
// BM_GreyLaplacianBuild_*: the Gaussian levels and the band levels (each
// level minus the expansion of the next one), against the pyrDown chain,
// pyrUp and a subtraction into 16-bit bands.
// BM_GreyLaplacianCollapse_*: the rebuilt luminance from the band levels,
// against pyrUp and an addition per level.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>
#include <opencv2/core.hpp>

#include "foundation/grey_laplacian_pyramid.h"
#include "opencv_laplacian.h"
#include "support/image_fixtures.h"

namespace {

constexpr int kWidth = 1224;
constexpr int kHeight = 1632;
constexpr int kLevels = 8;

const QV_AlphaBitmap& Luminance() {
  static const std::unique_ptr<QV_AlphaBitmap> luminance(qvzep_test::NewNoiseAlpha(kWidth, kHeight, 21));
  return *luminance;
}

std::vector<cv::Mat> ReferenceLevels() {
  std::vector<cv::Mat> gauss(kLevels);
  gauss[0] = cv::Mat(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(Luminance().data));
  for (int i = 1; i < kLevels; ++i) cv::pyrDown(gauss[i - 1], gauss[i]);
  return gauss;
}

const bool g_openCvOnOneThread = [] {
  cv::setNumThreads(1);
  return true;
}();

void BM_GreyLaplacianBuild_Ours(benchmark::State& state) {
  QV_GreyLaplacianPyramid pyramid;
  pyramid.SetSource(Luminance());
  pyramid.SetMaxLevels(kLevels);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  for (auto _ : state) {
    pyramid.Build();
    benchmark::DoNotOptimize(pyramid.levelData);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_GreyLaplacianBuild_Ref(benchmark::State& state) {
  std::vector<cv::Mat> gauss(kLevels);
  std::vector<cv::Mat> bands(kLevels);
  cv::Mat up;
  for (auto _ : state) {
    gauss[0] = cv::Mat(kHeight, kWidth, CV_8UC1, const_cast<uint8_t*>(Luminance().data));
    qvzep_bench::OpenCvGaussLevels(gauss);
    qvzep_bench::OpenCvBands(gauss, bands, up);
    benchmark::DoNotOptimize(bands[0].data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_GreyLaplacianCollapse_Ours(benchmark::State& state) {
  QV_GreyLaplacianPyramid pyramid;
  pyramid.SetSource(Luminance());
  pyramid.SetMaxLevels(kLevels);
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.Build();
  const std::vector<int16_t> bands(pyramid.levelData, pyramid.levelData + pyramid.totalValues);
  for (auto _ : state) {
    state.PauseTiming();  // the collapse works in place
    std::memcpy(pyramid.levelData, bands.data(), bands.size() * sizeof(int16_t));
    state.ResumeTiming();
    pyramid.Collapse();
    benchmark::DoNotOptimize(pyramid.levelData);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_GreyLaplacianCollapse_Ref(benchmark::State& state) {
  const std::vector<cv::Mat> gauss = ReferenceLevels();
  std::vector<cv::Mat> bands(kLevels);
  cv::Mat up;
  qvzep_bench::OpenCvBands(gauss, bands, up);
  std::vector<cv::Mat> work(kLevels);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kLevels; ++i) bands[i].copyTo(work[i]);
    state.ResumeTiming();
    qvzep_bench::OpenCvCollapse(work, up);
    benchmark::DoNotOptimize(work[0].data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

BENCHMARK(BM_GreyLaplacianBuild_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyLaplacianBuild_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyLaplacianCollapse_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyLaplacianCollapse_Ref)->Unit(benchmark::kMillisecond);
