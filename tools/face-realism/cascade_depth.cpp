/*
 * Reads a cascade of stumps into flat tables and measures how many of its stages a window passes.
 * Load fills the features' rectangles, then stumps that refer to features by index, then stages
 * that refer to a run of stumps. Deepest needs those tables: it shrinks the picture step by step,
 * builds the plain and the squared integral image for each size and hands the windows near the
 * face to Run. Run works out the stage sums from the two images, and Deepest keeps the best
 * result.
 */
#include "cascade_depth.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace realism {

namespace {

// The integral image has one more row and column than the picture, so x + w may equal the
// picture's width.
double BoxSum(const cv::Mat& integral, int x, int y, int w, int h) {
  return integral.at<double>(y + h, x + w) - integral.at<double>(y, x + w) - integral.at<double>(y + h, x) +
         integral.at<double>(y, x);
}

}  // namespace

bool CascadeDepth::Load(const std::string& path) {
  cv::FileStorage file(path, cv::FileStorage::READ);
  if (!file.isOpened()) return false;
  const cv::FileNode root = file["cascade"];
  if (root.empty() || static_cast<std::string>(root["featureType"]) != "HAAR") return false;
  width_ = static_cast<int>(root["width"]);
  height_ = static_cast<int>(root["height"]);
  if (width_ < 4 || height_ < 4 || width_ > 64 || height_ > 64) return false;
  for (const cv::FileNode& f : root["features"]) {
    if (!f["tilted"].empty() && static_cast<int>(f["tilted"]) != 0) return false;
    std::vector<Rect> rects;
    for (const cv::FileNode& r : f["rects"]) {
      std::vector<double> v;
      r >> v;
      if (v.size() != 5) return false;
      const Rect rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                      static_cast<int>(v[3]), v[4]};
      // Run reads the boxes unchecked, so a rectangle that leaves the window fails the load: in a
      // window 20 wide, x = 15 with w = 6 reaches 21.
      if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > width_ ||
          rect.y + rect.h > height_) {
        return false;
      }
      rects.push_back(rect);
    }
    if (rects.empty() || rects.size() > 3) return false;
    features_.push_back(rects);
  }
  for (const cv::FileNode& s : root["stages"]) {
    // The small reduction lets a sum that equals the threshold up to rounding pass. The stage's
    // stumps start where the table ends now: after a first stage of 3 stumps, the next has first =
    // 3.
    Stage stage{static_cast<double>(s["stageThreshold"]) - 1e-5, static_cast<int>(stumps_.size()), 0};
    for (const cv::FileNode& weak : s["weakClassifiers"]) {
      std::vector<double> nodes, leaves;
      weak["internalNodes"] >> nodes;
      weak["leafValues"] >> leaves;
      if (nodes.size() != 4 || leaves.size() != 2) return false;  // stumps only
      const int feature = static_cast<int>(nodes[2]);
      if (feature < 0 || feature >= static_cast<int>(features_.size())) return false;
      stumps_.push_back({feature, nodes[3], leaves[0], leaves[1]});
      ++stage.count;
    }
    stages_.push_back(stage);
  }
  return !stages_.empty();
}

int CascadeDepth::Run(const cv::Mat& sum, const cv::Mat& squares, int x, int y, double* margin) const {
  // The detector normalises by the spread inside a border of one pixel.
  const int nw = width_ - 2;
  const int nh = height_ - 2;
  const double area = static_cast<double>(nw) * nh;
  const double s = BoxSum(sum, x + 1, y + 1, nw, nh);
  const double q = BoxSum(squares, x + 1, y + 1, nw, nh);
  // This is the area squared times the variance, so norm becomes 1 / (area * standard deviation)
  // and takes the window's contrast out of the features. A flat window gives 0 and leaves before
  // the division.
  const double spread = area * q - s * s;
  *margin = -1e9;
  if (!(spread > 0.0)) return 0;
  const double norm = 1.0 / std::sqrt(spread);
  for (size_t si = 0; si < stages_.size(); ++si) {
    const Stage& stage = stages_[si];
    double total = 0.0;
    for (int k = 0; k < stage.count; ++k) {
      const Stump& stump = stumps_[static_cast<size_t>(stage.first + k)];
      double value = 0.0;
      for (const Rect& r : features_[static_cast<size_t>(stump.feature)]) {
        value += r.weight * BoxSum(sum, x + r.x, y + r.y, r.w, r.h);
      }
      total += value * norm < stump.threshold ? stump.left : stump.right;
    }
    if (total < stage.threshold) {
      *margin = total - stage.threshold;
      return static_cast<int>(si);
    }
  }
  *margin = 0.0;
  return static_cast<int>(stages_.size());
}

WindowDepth CascadeDepth::Deepest(const cv::Mat& grey, cv::Point2d centre, double faceSize,
                                  double scaleFactor) const {
  WindowDepth best;
  if (stages_.empty() || grey.empty()) return best;
  // Scales as the detector steps them, bounded by the picture.
  for (double factor = 1.0; factor < 64.0; factor *= scaleFactor) {
    const double window = width_ * factor;
    if (window > grey.cols || height_ * factor > grey.rows) break;
    if (window < 0.7 * faceSize) continue;
    // With a cascade 20 wide and faceSize 100, factors from 3.5 to 7.5 are tried. Windows grow
    // with the factor, so one too large ends the loop while one too small is only skipped.
    if (window > 1.5 * faceSize) break;
    const cv::Size size(static_cast<int>(std::lround(grey.cols / factor)),
                        static_cast<int>(std::lround(grey.rows / factor)));
    cv::Mat scaled, sum, squares;
    cv::resize(grey, scaled, size, 0, 0, cv::INTER_LINEAR);
    cv::integral(scaled, sum, squares, CV_64F, CV_64F);
    // From here on positions are in pixels of the scaled picture, and cx, cy are the corner of a
    // window centred on the face.
    const double reach = 0.3 * faceSize / factor;
    const double cx = centre.x / factor - width_ / 2.0;
    const double cy = centre.y / factor - height_ / 2.0;
    // Every second window below twice the cascade's size, as the detector steps.
    const int step = factor >= 2.0 ? 1 : 2;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
    const int x1 = std::min(size.width - width_, static_cast<int>(std::ceil(cx + reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
    const int y1 = std::min(size.height - height_, static_cast<int>(std::ceil(cy + reach)));
    // With step 2 an odd start moves up to the even grid: 7 becomes 8.
    for (int y = y0 + y0 % step; y <= y1; y += step) {
      for (int x = x0 + x0 % step; x <= x1; x += step) {
        double margin = 0.0;
        const int passed = Run(sum, squares, x, y, &margin);
        if (passed == StageCount()) ++best.fullPasses;
        // Margins of failed windows are negative, so at equal depth the smaller shortfall wins.
        if (passed > best.stagesPassed || (passed == best.stagesPassed && margin > best.margin)) {
          best.stagesPassed = passed;
          best.margin = margin;
        }
      }
    }
  }
  return best;
}

}  // namespace realism
