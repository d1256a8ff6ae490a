// OpenCV's Laplacian pyramid steps, the reference of the pyramid benchmarks.
#ifndef QVZEP_BENCH_FOUNDATION_OPENCV_LAPLACIAN_H
#define QVZEP_BENCH_FOUNDATION_OPENCV_LAPLACIAN_H

#include <vector>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qvzep_bench {

// Fills gauss[1..] from gauss[0] by pyrDown.
inline void OpenCvGaussLevels(std::vector<cv::Mat>& gauss) {
  for (size_t i = 1; i < gauss.size(); ++i) cv::pyrDown(gauss[i - 1], gauss[i]);
}

// The 16-bit band levels of the Gaussian levels: each level minus the pyrUp
// of the next one, the last level as it is.
inline void OpenCvBands(const std::vector<cv::Mat>& gauss, std::vector<cv::Mat>& bands, cv::Mat& up) {
  for (size_t i = 0; i + 1 < gauss.size(); ++i) {
    cv::pyrUp(gauss[i + 1], up, gauss[i].size());
    cv::subtract(gauss[i], up, bands[i], cv::noArray(), CV_16S);
  }
  gauss.back().convertTo(bands.back(), CV_16S);
}

// Collapses band levels in place: each level plus the pyrUp of the one
// below it, from the coarsest up; work[0] ends as the image.
inline void OpenCvCollapse(std::vector<cv::Mat>& work, cv::Mat& up) {
  for (size_t i = work.size() - 1; i-- > 0;) {
    cv::pyrUp(work[i + 1], up, work[i].size());
    cv::add(work[i], up, work[i]);
  }
}

}  // namespace qvzep_bench

#endif  // QVZEP_BENCH_FOUNDATION_OPENCV_LAPLACIAN_H
