/*
 * Measures how far one triangle mesh strays from another, reference surface. The constructor
 * copies the reference mesh, derives its diagonal and mean edge, and sorts its triangles into a
 * uniform grid; after that nothing changes. measure spreads sample points over each triangle of
 * the mesh under test and asks distanceTo for each, which searches the grid in growing rings
 * around the point and takes exact point-to-triangle distances. The measure is one-sided: parts of
 * the reference that the other mesh lacks do not show up in it.
 */
#include "surface_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void Sub(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Squared distance from p to the triangle a, b, c (closest point by regions).
double PointTriangle2(const double* p, const double* a, const double* b, const double* c) {
  double ab[3], ac[3], ap[3];
  Sub(b, a, ab);
  Sub(c, a, ac);
  Sub(p, a, ap);
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  double q[3];
  // Evaluates the point a + s * ab + t * ac; each region below only has to supply its s and t.
  auto at = [&](double s, double t) {
    for (int i = 0; i < 3; ++i) q[i] = a[i] + s * ab[i] + t * ac[i];
    double d[3];
    Sub(p, q, d);
    return Dot(d, d);
  };
  if (d1 <= 0 && d2 <= 0) return at(0, 0);
  double bp[3];
  Sub(p, b, bp);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(1, 0);
  const double vc = d1 * d4 - d3 * d2;
  // Closest to edge ab. With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4 and d3
  // = -12, so s = 4 / 16 = 0.25: the point (1,0,0), at squared distance 4.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  double cp[3];
  Sub(p, c, cp);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(0, 1);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  // Only points that project inside the triangle get here, as the corner and edge regions have
  // returned. The three areas, divided by their sum, are the weights of a, b and c.
  const double denom = 1.0 / (va + vb + vc);
  return at(vb * denom, vc * denom);
}

}  // namespace

SurfaceDistance::SurfaceDistance(const std::vector<float>& positions,
                                 const std::vector<uint32_t>& triangles)
    : points_(positions.begin(), positions.end()), triangles_(triangles) {
  double high[3];
  for (int k = 0; k < 3; ++k) {
    low_[k] = std::numeric_limits<double>::max();
    high[k] = -std::numeric_limits<double>::max();
  }
  for (size_t i = 0; i < points_.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      low_[k] = std::min(low_[k], points_[i + k]);
      high[k] = std::max(high[k], points_[i + k]);
    }
  }
  double extent[3];
  for (int k = 0; k < 3; ++k) extent[k] = high[k] - low_[k];
  diagonal_ = std::sqrt(Dot(extent, extent));
  double edges = 0;
  for (size_t t = 0; t < triangles_.size(); t += 3) {
    for (int c = 0; c < 3; ++c) {
      double d[3];
      Sub(&points_[3 * triangles_[t + c]], &points_[3 * triangles_[t + (c + 1) % 3]], d);
      edges += std::sqrt(Dot(d, d));
    }
  }
  // The index count equals the number of sides visited, three per triangle; a side shared by two
  // triangles counts twice.
  meanEdge_ = edges / static_cast<double>(triangles_.size());
  // The second term caps the grid at about 201 cells per axis, however fine the mesh. With a
  // diagonal of 10 and a mean edge of 0.01 the cell is 0.05, not 0.02.
  cell_ = std::max(2.0 * meanEdge_, diagonal_ / 200.0);
  // The extra cell takes in points on the upper border and gives a flat mesh, with extent 0, one
  // layer.
  for (int k = 0; k < 3; ++k) dims_[k] = static_cast<int>(extent[k] / cell_) + 1;
  cells_.resize(static_cast<size_t>(dims_[0]) * dims_[1] * dims_[2]);
  for (uint32_t t = 0; t < triangles_.size() / 3; ++t) {
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      double a = std::numeric_limits<double>::max(), b = -a;
      for (int c = 0; c < 3; ++c) {
        a = std::min(a, points_[3 * triangles_[3 * t + c] + k]);
        b = std::max(b, points_[3 * triangles_[3 * t + c] + k]);
      }
      lo[k] = cellOf(a, k);
      hi[k] = cellOf(b, k);
    }
    // A triangle goes into every cell its bounding box touches, so a search may meet it more than
    // once but cannot miss it. The index formula must stay the same as in distanceTo.
    for (int x = lo[0]; x <= hi[0]; ++x)
      for (int y = lo[1]; y <= hi[1]; ++y)
        for (int z = lo[2]; z <= hi[2]; ++z) cells_[(static_cast<size_t>(z) * dims_[1] + y) * dims_[0] + x].push_back(t);
  }
}

int SurfaceDistance::cellOf(double v, int axis) const {
  // Points beyond the grid land in the nearest border cell; distanceTo makes up for this with its
  // outside term.
  const int i = static_cast<int>(std::floor((v - low_[axis]) / cell_));
  return std::clamp(i, 0, dims_[axis] - 1);
}

double SurfaceDistance::triangleDistance(uint32_t t, const double p[3]) const {
  return std::sqrt(PointTriangle2(p, &points_[3 * triangles_[3 * t]], &points_[3 * triangles_[3 * t + 1]],
                                  &points_[3 * triangles_[3 * t + 2]]));
}

double SurfaceDistance::distanceTo(const double p[3]) const {
  int at[3];
  double outside = 0;  // how far p lies beyond the grid
  for (int k = 0; k < 3; ++k) {
    at[k] = cellOf(p[k], k);
    const double lo = low_[k] + at[k] * cell_, hi = lo + cell_;
    outside = std::max({outside, lo - p[k], p[k] - hi});
  }
  double best = std::numeric_limits<double>::max();
  const int maxRing = std::max({dims_[0], dims_[1], dims_[2]});
  // With cells of 0.5, p inside the grid and a best of 0.7, ring 1 guarantees only 0.5 and the
  // search goes on; after ring 2 the bound is 1.0 and it stops.
  for (int r = 0; r <= maxRing; ++r) {
    for (int x = at[0] - r; x <= at[0] + r; ++x) {
      if (x < 0 || x >= dims_[0]) continue;
      for (int y = at[1] - r; y <= at[1] + r; ++y) {
        if (y < 0 || y >= dims_[1]) continue;
        for (int z = at[2] - r; z <= at[2] + r; ++z) {
          if (z < 0 || z >= dims_[2]) continue;
          // Keeps only the shell of the cube, since its inside was searched in earlier rings.
          if (std::max({std::abs(x - at[0]), std::abs(y - at[1]), std::abs(z - at[2])}) != r) continue;
          for (uint32_t t : cells_[(static_cast<size_t>(z) * dims_[1] + y) * dims_[0] + x]) {
            best = std::min(best, triangleDistance(t, p));
          }
        }
      }
    }
    // Every cell not yet seen lies at least r cell widths from p's cell.
    if (best <= r * cell_ - outside) break;
  }
  return best;
}

SurfaceDistance::Result SurfaceDistance::measure(const std::vector<float>& positions,
                                                 const std::vector<uint32_t>& triangles) const {
  Result result;
  double sum = 0;
  for (size_t t = 0; t < triangles.size(); t += 3) {
    double v[3][3];
    double longest = 0;
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) v[c][k] = positions[3 * triangles[t + c] + k];
    }
    for (int c = 0; c < 3; ++c) {
      double d[3];
      Sub(v[c], v[(c + 1) % 3], d);
      longest = std::max(longest, std::sqrt(Dot(d, d)));
    }
    // Rounding up keeps samples along the longest side no further apart than meanEdge_. A side of
    // 2.5 mean edges gives n = 3 and (3 + 1) * (3 + 2) / 2 = 10 samples; the minimum of 1 still
    // samples the corners of a tiny triangle.
    const int n = std::max(1, static_cast<int>(std::ceil(longest / meanEdge_)));
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; i + j <= n; ++j) {
        const double s = static_cast<double>(i) / n, u = static_cast<double>(j) / n;
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = v[0][k] + s * (v[1][k] - v[0][k]) + u * (v[2][k] - v[0][k]);
        const double d = distanceTo(p);
        sum += d;
        result.max = std::max(result.max, d);
        ++result.samples;
      }
    }
  }
  // Each sample has equal weight whatever its triangle's area, and corners shared by triangles are
  // sampled once for each. Without samples the mean stays 0.
  if (result.samples > 0) result.mean = sum / static_cast<double>(result.samples) / diagonal_;
  result.max /= diagonal_;
  return result;
}
