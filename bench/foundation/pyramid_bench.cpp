// Pyramids of a 4-megapixel photo, OpenCV on one thread as the reference.
//
// BM_GaussPyramid_*: the full Gaussian pyramid, ours (5-tap Gaussian, sigma
// 1, every second pixel) against OpenCV's pyrDown chain (5-tap binomial
// kernel) down to the same number of levels.
// BM_LaplacianBuild_*: the colour Laplacian pyramid, its Gaussian levels and
// band levels (each level minus the expansion of the next one), against the
// pyrDown chain, pyrUp and a subtraction into 16-bit bands.
// BM_LaplacianCollapse_*: the rebuilt image from the band levels (coarse to
// fine, each band level plus the expansion of the next one), against pyrUp
// and an addition per level.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/laplacian_pyramid.h"
#include "foundation/pyramid_filter.h"
#include "opencv_laplacian.h"
#include "support/image_fixtures.h"

namespace {

constexpr int kWidth = 2304;
constexpr int kHeight = 1728;  // 4.0 megapixels

const QV_Bitmap& Photo() {
  static const QV_Bitmap photo = qvzep_test::MakePhotoBitmap(kWidth, kHeight, 13);
  return photo;
}

// OpenCV's own threads would make the comparison one of core counts.
const bool g_openCvOnOneThread = [] {
  cv::setNumThreads(1);
  return true;
}();

void BM_GaussPyramid_Ours(benchmark::State& state) {
  QV_Bitmap& photo = const_cast<QV_Bitmap&>(Photo());
  int levels = 0;
  for (auto _ : state) {
    QV_GaussianPyramid pyramid;
    pyramid.SetSource(&photo, true);
    pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
    pyramid.BuildLevels(false);
    levels = pyramid.GetLevelCount();
    benchmark::DoNotOptimize(pyramid.GetLevel(levels - 1)->data);
  }
  // A label rather than a counter: the CSV format wants the same counters in
  // every benchmark of the program.
  state.SetLabel(std::to_string(levels) + " levels");
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_GaussPyramid_Ref(benchmark::State& state) {
  QV_Bitmap& photo = const_cast<QV_Bitmap&>(Photo());
  const cv::Mat source(kHeight, kWidth, CV_8UC3, photo.data);
  const int levels = NaturalLevelCount(kHeight, 2.0f);  // as many as ours
  for (auto _ : state) {
    std::vector<cv::Mat> pyramid(static_cast<size_t>(levels));
    pyramid[0] = source;
    for (int i = 1; i < levels; ++i) cv::pyrDown(pyramid[i - 1], pyramid[i]);
    benchmark::DoNotOptimize(pyramid.back().data);
  }
  state.SetLabel(std::to_string(levels) + " levels");
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The Gaussian levels of OpenCV's chain, as 16-bit images.
std::vector<cv::Mat> ReferenceLevels(int levels) {
  QV_Bitmap& photo = const_cast<QV_Bitmap&>(Photo());
  std::vector<cv::Mat> gauss(static_cast<size_t>(levels));
  gauss[0] = cv::Mat(kHeight, kWidth, CV_8UC3, photo.data);
  for (int i = 1; i < levels; ++i) cv::pyrDown(gauss[i - 1], gauss[i]);
  std::vector<cv::Mat> wide(gauss.size());
  for (size_t i = 0; i < gauss.size(); ++i) gauss[i].convertTo(wide[i], CV_16SC3);
  return wide;
}

void BM_LaplacianBuild_Ours(benchmark::State& state) {
  QV_LaplacianPyramid pyramid;
  pyramid.SetSource(Photo());
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  for (auto _ : state) {
    pyramid.Build();
    benchmark::DoNotOptimize(pyramid.levelData);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_LaplacianBuild_Ref(benchmark::State& state) {
  QV_Bitmap& photo = const_cast<QV_Bitmap&>(Photo());
  const int levels = NaturalLevelCount(kHeight, 2.0f);
  std::vector<cv::Mat> gauss(static_cast<size_t>(levels));
  std::vector<cv::Mat> bands(gauss.size());
  cv::Mat up;
  for (auto _ : state) {
    gauss[0] = cv::Mat(kHeight, kWidth, CV_8UC3, photo.data);
    qvzep_bench::OpenCvGaussLevels(gauss);
    qvzep_bench::OpenCvBands(gauss, bands, up);
    benchmark::DoNotOptimize(bands[0].data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_LaplacianCollapse_Ours(benchmark::State& state) {
  QV_LaplacianPyramid pyramid;
  pyramid.SetSource(Photo());
  pyramid.SetGaussianKernel(0.0f, 1.0f, 5);
  pyramid.Build();
  const std::vector<int16_t> bands(pyramid.levelData, pyramid.levelData + pyramid.totalValues);
  for (auto _ : state) {
    state.PauseTiming();  // the collapse works in place
    std::memcpy(pyramid.levelData, bands.data(), bands.size() * sizeof(int16_t));
    state.ResumeTiming();
    std::unique_ptr<QV_Bitmap> image(pyramid.Collapse(nullptr));
    benchmark::DoNotOptimize(image->data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_LaplacianCollapse_Ref(benchmark::State& state) {
  const int levels = NaturalLevelCount(kHeight, 2.0f);
  const std::vector<cv::Mat> gauss = ReferenceLevels(levels);
  std::vector<cv::Mat> bands(gauss.size());
  cv::Mat up;
  for (int i = 0; i + 1 < levels; ++i) {
    cv::pyrUp(gauss[i + 1], up, gauss[i].size());
    cv::subtract(gauss[i], up, bands[i]);
  }
  bands.back() = gauss.back().clone();
  std::vector<cv::Mat> work(bands.size());
  cv::Mat image;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < bands.size(); ++i) bands[i].copyTo(work[i]);
    state.ResumeTiming();
    qvzep_bench::OpenCvCollapse(work, up);
    work[0].convertTo(image, CV_8UC3);
    benchmark::DoNotOptimize(image.data);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_GaussPyramid_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussPyramid_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianBuild_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianBuild_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianCollapse_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianCollapse_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
