// How far a Haar cascade gets on the windows round a known face: the
// cascade's stages are run one by one on every window near the face's box
// (as the detector runs them: the picture scaled down in steps, a window of
// the cascade's size, its sums normalised by the window's spread), and the
// deepest stage passed is kept. A face that is found passes all of them at
// several neighbouring windows; one that is missed shows by how far it
// falls short, which changes smoothly where the found/missed count does
// not.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace realism {

struct WindowDepth {
  int stagesPassed = 0;   // 0 .. stage count
  double margin = -1e9;   // the failed stage's sum less its threshold (0 when all pass)
  int fullPasses = 0;     // windows near the face that pass every stage
};

class CascadeDepth {
 public:
  // Reads a cascade of upright Haar features with stump trees (the format
  // of OpenCV's haarcascade_*.xml); false when the file is not one.
  bool Load(const std::string& path);
  int StageCount() const { return static_cast<int>(stages_.size()); }

  // The deepest window among those whose size lies within [0.7, 1.5] of
  // `faceSize` and whose centre lies within 0.3 * faceSize of `centre`
  // (picture pixels), the picture scaled by steps of `scaleFactor`.
  WindowDepth Deepest(const cv::Mat& grey, cv::Point2d centre, double faceSize, double scaleFactor) const;

 private:
  struct Rect {
    int x, y, w, h;
    double weight;
  };
  struct Stump {
    int feature;
    double threshold, left, right;
  };
  struct Stage {
    double threshold;
    int first, count;  // stumps
  };
  // Stages passed at the window with its top-left corner at (x, y) of the
  // integral images, and the failed stage's margin.
  int Run(const cv::Mat& sum, const cv::Mat& squares, int x, int y, double* margin) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::vector<Rect>> features_;
  std::vector<Stump> stumps_;
  std::vector<Stage> stages_;
};

}  // namespace realism
