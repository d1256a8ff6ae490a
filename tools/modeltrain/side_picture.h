// A side training or evaluation picture: a synthetic person rendered as a
// right profile with a small random turn of the head, resampled into the
// normalised side frame of the side analysis ("S8  " and "FB  " 125 pixels
// apart on a vertical line, their midpoint at (300, 300), 418 x 418
// pixels), with the exact frame positions of the head's named points and
// the frame pixels that show hair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/training_picture.h"

namespace modeltrain {

constexpr int kSideFrameSize = 418;
constexpr double kSideFrameOrigin = 300.0;
constexpr double kSideFrameDistance = 125.0;

// A frame of "S8  " and "FB  " kSideFrameDistance apart: its size, the
// position of their midpoint (origin, origin), and whether A -> B is turned
// onto the frame's +y (the analyses' frame of the guide points) or the
// photo's axes are kept (the frame of a profile candidate, whose two
// points lie on a vertical line).
struct SideFrame {
  int size = kSideFrameSize;
  double origin = kSideFrameOrigin;
  bool upright = false;
};

// Its named points (PicturePointSet) are frame positions.
class SidePicture : public PicturePointSet {
 public:
  // Renders the person of the seed; the same seed gives the same picture.
  explicit SidePicture(uint64_t seed, const SideFrame& frame = SideFrame());

  const QV_Bitmap& Frame() const { return frame_; }
  // 1 where the frame pixel (x, y) shows the hair, else 0 (row by row).
  const std::vector<uint8_t>& HairMask() const { return hair_; }

 private:
  QV_Bitmap frame_;
  std::vector<uint8_t> hair_;
};

// The frame pyramid of the side analysis: 5 levels (the guide points'
// frame; 6 in a profile candidate's), the 11-tap filter.
void BuildSidePyramid(const QV_Bitmap& frame, QV_GaussianPyramid& pyramid, int levels = 5);

}  // namespace modeltrain
