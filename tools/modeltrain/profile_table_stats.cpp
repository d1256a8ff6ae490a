/*
 * Gathers sums of sampled values per table cell and turns them into means, standard deviations or
 * covariances on request. In both classes the constructor fixes the extents and zeroes the sums,
 * Add feeds one sample into the cell that Index picks, and the result methods derive tables from
 * the sums without changing them, so more samples may be added afterwards. The raw samples are not
 * kept. Chromaticity turns a colour into the pair that a chromaticity cell can take.
 */
#include "modeltrain/profile_table_stats.h"

#include <cmath>

namespace modeltrain {

ProfileTableStats::ProfileTableStats(int levels, int rows, int width, int length)
    : levels_(levels), rows_(rows), width_(width), length_(length) {
  const size_t size = static_cast<size_t>(levels) * rows * width * length;
  count_.assign(size, 0.0);
  sum_.assign(size, 0.0);
  squares_.assign(size, 0.0);
}

// The level varies fastest and the sample slowest, the order of the written tables. With 2 levels,
// 3 rows and width 4, (1, 2, 3, 0) gives 1 + 2 * (2 + 3 * 3) = 23, the last cell of sample 0.
// Arguments are not range-checked.
int ProfileTableStats::Index(int level, int row, int slot, int sample) const {
  return level + levels_ * (row + rows_ * (slot + width_ * sample));
}

void ProfileTableStats::Add(int level, int row, int slot, int sample, double value) {
  const size_t i = static_cast<size_t>(Index(level, row, slot, sample));
  count_[i] += 1.0;
  sum_[i] += value;
  squares_[i] += value * value;
}

std::vector<float> ProfileTableStats::Means() const {
  std::vector<float> out(count_.size(), 0.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    if (count_[i] > 0) out[i] = static_cast<float>(sum_[i] / count_[i]);
  }
  return out;
}

std::vector<float> ProfileTableStats::Deviations() const {
  std::vector<float> out(count_.size(), 0.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    if (count_[i] <= 0) continue;
    const double mean = sum_[i] / count_[i];
    // Mean of squares minus squared mean: for the values 1 and 3 that is 10 / 2 - 4 = 1. Rounding
    // can take it slightly below zero for nearly equal values, and fmax then keeps the root from
    // giving NaN.
    out[i] = static_cast<float>(std::sqrt(std::fmax(0.0, squares_[i] / count_[i] - mean * mean)));
  }
  return out;
}

ChromaCellStats::ChromaCellStats(int levels, int rows, int width, int samples)
    : cells_(levels * rows * width * samples),
      levels_(levels),
      rows_(rows),
      width_(width),
      samples_(samples) {
  for (std::vector<double>* v : {&count_, &r_, &g_, &rr_, &rg_, &gg_}) {
    v->assign(static_cast<size_t>(cells_), 0.0);
  }
}

int ChromaCellStats::Index(int level, int row, int slot, int sample) const {
  return level + levels_ * (row + rows_ * (slot + width_ * sample));
}

void ChromaCellStats::Add(int level, int row, int slot, int sample, double r, double g) {
  const size_t i = static_cast<size_t>(Index(level, row, slot, sample));
  count_[i] += 1.0;
  r_[i] += r;
  g_[i] += g;
  rr_[i] += r * r;
  rg_[i] += r * g;
  gg_[i] += g * g;
}

std::vector<float> ChromaCellStats::Means() const {
  std::vector<float> out(static_cast<size_t>(2 * cells_), 0.0f);
  for (int i = 0; i < cells_; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (count_[at] <= 0) continue;
    out[at] = static_cast<float>(r_[at] / count_[at]);
    // The g plane follows the complete r plane, because the (r, g) index is the last and slowest
    // extent.
    out[at + static_cast<size_t>(cells_)] = static_cast<float>(g_[at] / count_[at]);
  }
  return out;
}

std::vector<float> ChromaCellStats::Covariances() const {
  std::vector<float> out(static_cast<size_t>(4 * cells_), 0.0f);
  const size_t stride = static_cast<size_t>(cells_);
  for (int i = 0; i < cells_; ++i) {
    const size_t at = static_cast<size_t>(i);
    // Only a cell without values keeps these variances of 0.01 squared. A single value already
    // replaces them, with zero spread.
    double vr = 1e-4, vg = 1e-4, c = 0.0;
    if (count_[at] > 0) {
      const double n = count_[at];
      const double mr = r_[at] / n, mg = g_[at] / n;
      vr = rr_[at] / n - mr * mr;
      vg = gg_[at] / n - mg * mg;
      c = rg_[at] / n - mr * mg;
    }
    // Element (row k, column j) at cell + cells * (k + 2 j).
    out[at] = static_cast<float>(vr);
    out[at + stride] = static_cast<float>(c);
    out[at + 2 * stride] = static_cast<float>(c);
    out[at + 3 * stride] = static_cast<float>(vg);
  }
  return out;
}

// Blue needs no output, as its share is 1 - r - g: (50, 100, 50) gives r = 0.25 and g = 0.5.
void Chromaticity(double red, double green, double blue, double* r, double* g) {
  const double sum = red + green + blue;
  *r = sum != 0.0 ? red / sum : 0.0;
  *g = sum != 0.0 ? green / sum : 0.0;
}

}  // namespace modeltrain
