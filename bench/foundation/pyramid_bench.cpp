// A full Gaussian pyramid of a 4-megapixel photo: ours (5-tap Gaussian,
// sigma 1, every second pixel) against OpenCV's pyrDown chain (5-tap
// binomial kernel) down to the same number of levels.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "foundation/pyramid_filter.h"
#include "support/image_fixtures.h"

namespace {

constexpr int kWidth = 2304;
constexpr int kHeight = 1728;  // 4.0 megapixels

const QV_Bitmap& Photo() {
  static const QV_Bitmap photo = qvzep_test::MakePhotoBitmap(kWidth, kHeight, 13);
  return photo;
}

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
  state.counters["levels"] = levels;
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
  state.counters["levels"] = levels;
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_GaussPyramid_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussPyramid_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
