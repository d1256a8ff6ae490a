// Statistics of values sampled along contour normals, one entry per
// (level, contour, slot, sample), written as model-file tables (first index
// fastest): means and deviations of scalar profiles, and chromaticity cells
// (mean (r, g) and 2 x 2 covariance).
#pragma once

#include <vector>

namespace modeltrain {

class ProfileTableStats {
 public:
  ProfileTableStats(int levels, int rows, int width, int length);
  void Add(int level, int row, int slot, int sample, double value);
  // Tables of extents (levels, rows, width, length); 0 where nothing was added.
  std::vector<float> Means() const;
  std::vector<float> Deviations() const;  // population standard deviations

 private:
  int Index(int level, int row, int slot, int sample) const;
  int levels_, rows_, width_, length_;
  std::vector<double> count_, sum_, squares_;
};

class ChromaCellStats {
 public:
  ChromaCellStats(int levels, int rows, int width, int samples);
  void Add(int level, int row, int slot, int sample, double r, double g);
  // (levels, rows, width, samples, 2): the mean r and g.
  std::vector<float> Means() const;
  // (levels, rows, width, samples, 2, 2): the population covariance; a cell
  // without values gets the covariance of a spread of 0.01.
  std::vector<float> Covariances() const;

 private:
  int cells_;
  std::vector<double> count_, r_, g_, rr_, rg_, gg_;
  int levels_, rows_, width_, samples_;
  int Index(int level, int row, int slot, int sample) const;
};

// Chromaticity of an RGB colour: (R, G) / (R + G + B), 0 for black.
void Chromaticity(double red, double green, double blue, double* r, double* g);

}  // namespace modeltrain
