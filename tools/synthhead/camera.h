// The camera of a synthetic picture: a pinhole (perspective) or a scaled
// orthographic projection of world points (centimetres) to pixels. Pixel
// (x, y) is centred on the integer coordinates (x, y), x to the right and y
// down from the top-left pixel.
//
// Camera coordinates: x to the right, y down, z forward (away from the
// camera). A world point X has camera coordinates R X + t; the perspective
// projection is x = f Xc / Zc + cx, y = f Yc / Zc + cy; the scaled
// orthographic one x = s Xc + cx, y = s Yc + cy with s = f / distance.
#pragma once

#include <array>

#include "synthhead/synth_types.h"

namespace synth {

struct Camera {
  int width = 600;
  int height = 800;
  double focal = 1250.0;  // pixels
  double cx = 299.5;
  double cy = 399.5;
  bool orthographic = false;
  double distance = 60.0;  // of the camera from the target, cm
  std::array<std::array<double, 3>, 3> rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3 translation;

  Vec3 ToCamera(Vec3 world) const;
  // False when the point lies behind the camera (perspective).
  bool Project(Vec3 world, double* x, double* y, double* depth) const;
  // The 3 x 4 projection matrix P: (x, y, 1) ~ P (X, 1) (for the scaled
  // orthographic camera the last row is (0, 0, 0, 1)).
  std::array<std::array<double, 4>, 3> Matrix() const;
  // The camera's centre in world coordinates (perspective) or, for the
  // orthographic camera, the place it looks from.
  Vec3 Centre() const;
  // Direction from a world point toward the camera.
  Vec3 ViewDirection(Vec3 world) const;
};

struct ViewSpec {
  double yaw = 0;    // degrees; positive shows more of the person's right side (90: right profile)
  double pitch = 0;  // degrees; positive looks from above
  double roll = 0;   // degrees; positive turns the picture clockwise
  Vec3 target{0, 0.5, 0};
};

// A camera at `distance` from the target looking at it with the view's
// angles, the target at the picture's centre.
Camera MakeCamera(int width, int height, double focal, double distance, bool orthographic,
                  const ViewSpec& view);

}  // namespace synth
