/*
 * Sums hair coverage per cell over many frames and turns the sums into nested thresholded maps
 * with start offsets. Add must have seen hair in at least one frame before Write can succeed;
 * Write leaves the sums untouched, so frames may still be added afterwards. Both index the cells
 * column by column.
 */
#include "modeltrain/prior_map_stats.h"

#include <algorithm>

#include "modeltrain/side_models.h"

namespace modeltrain {

PriorMapStats::PriorMapStats()
    : hair_(static_cast<size_t>(kPriorMapRows) * kPriorMapColumns, 0.0) {}

void PriorMapStats::Add(const std::vector<uint8_t>& hairMask, int frameSize) {
  // Cell (c, r) is level-1 pixel (c + 25, r + 25): the 2 x 2 frame pixels
  // from (2 (c + 25), 2 (r + 25)).
  for (int c = 0; c < kPriorMapColumns; ++c) {
    for (int r = 0; r < kPriorMapRows; ++r) {
      int count = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int x = 2 * (c + kPriorMapMargin) + dx;
          const int y = 2 * (r + kPriorMapMargin) + dy;
          // Pixels beyond the frame count as no hair: the divisor stays 4, so with a 0/1 mask a
          // cell half outside adds at most 0.5.
          if (x < frameSize && y < frameSize) {
            count += hairMask[static_cast<size_t>(y) * frameSize + x];
          }
        }
      }
      hair_[static_cast<size_t>(r) + kPriorMapRows * static_cast<size_t>(c)] += count / 4.0;
    }
  }
  ++frames_;
}

bool PriorMapStats::Write(std::vector<float>* maps, std::vector<float>* offsets,
                          std::string* error) const {
  const double highest = *std::max_element(hair_.begin(), hair_.end());
  // A positive highest value also ensures that each map keeps at least the peak cell, so the
  // offsets never stay at their out-of-range start values.
  if (frames_ == 0 || !(highest > 0.0)) {
    *error = "no training profile shows hair behind the face: the prior maps would be empty";
    return false;
  }
  const size_t cells = hair_.size();
  maps->assign(cells * kPriorMapCount, 0.0f);
  offsets->assign(2 * kPriorMapCount, 0.0f);
  for (int m = 0; m < kPriorMapCount; ++m) {
    // The cut is relative to the peak, the stored value to the frame count: a peak sum of 40 over
    // 50 frames cuts map 8 at 36, and a cell of 36 is stored there as 0.72.
    const double cut = highest * (m + 1) / 10.0;
    int firstColumn = kPriorMapColumns, firstRow = kPriorMapRows;
    for (int c = 0; c < kPriorMapColumns; ++c) {
      for (int r = 0; r < kPriorMapRows; ++r) {
        const size_t cell = static_cast<size_t>(r) + kPriorMapRows * static_cast<size_t>(c);
        if (hair_[cell] < cut) continue;
        (*maps)[static_cast<size_t>(m) + kPriorMapCount * cell] =
            static_cast<float>(hair_[cell] / frames_);
        firstColumn = std::min(firstColumn, c);
        firstRow = std::min(firstRow, r);
      }
    }
    (*offsets)[static_cast<size_t>(2 * m)] = static_cast<float>(firstColumn);
    (*offsets)[static_cast<size_t>(2 * m + 1)] = static_cast<float>(firstRow);
  }
  return true;
}

}  // namespace modeltrain
