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
  // A background given replaces the one drawn for the seed (the person,
  // turn and light stay those of the seed).
  explicit SidePicture(uint64_t seed, const SideFrame& frame = SideFrame(),
                       const synth::Background* background = nullptr);

  const QV_Bitmap& Frame() const { return frame_; }
  // The rendered photo (480 x 600) and the positions of the named points in
  // it.
  const QV_Bitmap& Photo() const { return photo_; }
  const PicturePoints& PhotoPoints() const { return photoPoints_; }
  // 1 where the frame pixel (x, y) shows the hair, else 0 (row by row).
  const std::vector<uint8_t>& HairMask() const { return hair_; }
  // The mean colour (R, G, B) of the frame pixels that show the hair; false
  // for a person rendered without hair.
  bool HairColour(double rgb[3]) const;
  // The per-channel median colour (R, G, B) of the interior hair pixels
  // (hair pixels whose four neighbours show hair too, so no pixel blended
  // with the background or the skin at the hair's edge) inside the frame
  // rectangle [x0, x1] x [y0, y1]; false when it holds none.
  bool HairColourIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double rgb[3]) const;
  // The rendered hair colour where the side analysis samples the hair: the
  // HairColourIn of the rectangle its quadrilateral spans, from
  // P0 = ("EAR1".x - 17, "EYR3".y - 22) to "S3  " and "FT  " (true points).
  // The sample is a median over that place at the top of the head, which
  // the renderer's light from above makes brighter than the hair as a whole
  // (the shaded back of the head, edge pixels blended with the background),
  // so the mean of every hair pixel (HairColour) is no measure of it.
  bool HairColourAtSample(double rgb[3]) const;

 private:
  QV_Bitmap frame_;
  std::vector<uint8_t> hair_;
  QV_Bitmap photo_;
  PicturePoints photoPoints_;
};

// The frame pyramid of the side analysis: 5 levels (the guide points'
// frame; 6 in a profile candidate's), the 11-tap filter.
void BuildSidePyramid(const QV_Bitmap& frame, QV_GaussianPyramid& pyramid, int levels = 5);

}  // namespace modeltrain
