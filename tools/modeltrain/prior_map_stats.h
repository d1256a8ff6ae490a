// The prior maps of the side model file: how often each cell of frame
// level 1 behind and above the face shows hair over the training profiles,
// cut at nine levels of that frequency (map t keeps the cells whose
// frequency reaches (t + 1) / 10 of the highest), each with the first
// column and row of its kept cells as its start offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modeltrain {

class PriorMapStats {
 public:
  PriorMapStats();
  // The hair mask of one frame (frame size squared, row by row).
  void Add(const std::vector<uint8_t>& hairMask, int frameSize);
  // The 9 x 160 x 120 maps (element (map, row, column) at map + 9 (row +
  // 160 column)) and the 18 offsets (x, y of each map). False with a
  // message when no profile showed hair in the maps' area.
  bool Write(std::vector<float>* maps, std::vector<float>* offsets, std::string* error) const;

 private:
  std::vector<double> hair_;  // column-major 120 x 160 counts of hair pixels
  int frames_ = 0;
};

}  // namespace modeltrain
