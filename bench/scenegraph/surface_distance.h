// Distance from a simplified mesh to the surface of the original one, for
// comparing simplifiers: points sampled over the simplified triangles (at a
// spacing no coarser than the original's mean edge), each measured to the
// nearest original triangle through a uniform grid.
#pragma once

#include <cstdint>
#include <vector>

class SurfaceDistance {
 public:
  // The original surface: positions (x, y, z per vertex) and triangles
  // (three vertex indices each).
  SurfaceDistance(const std::vector<float>& positions, const std::vector<uint32_t>& triangles);

  struct Result {
    double mean = 0.0;  // relative to the original's bounding-box diagonal
    double max = 0.0;
    int64_t samples = 0;
  };
  Result measure(const std::vector<float>& positions, const std::vector<uint32_t>& triangles) const;

  double diagonal() const { return diagonal_; }

 private:
  double distanceTo(const double p[3]) const;
  double triangleDistance(uint32_t t, const double p[3]) const;
  int cellOf(double v, int axis) const;

  std::vector<double> points_;
  std::vector<uint32_t> triangles_;
  double low_[3];
  double cell_;
  int dims_[3];
  std::vector<std::vector<uint32_t>> cells_;
  double diagonal_;
  double meanEdge_;
};
