/*
 * Builds a view of a target and maps world points to pixels with it. MakeCamera sets a rotation
 * whose rows are the picture's right, down and forward axes, plus a translation; the projecting
 * methods read these together with the focal length and centre. Project and Matrix must encode the
 * same mapping, so a change to one belongs in the other. Centre and ViewDirection invert the pose
 * and rely on the rotation being orthonormal.
 */
#include "synthhead/camera.h"

namespace synth {

Vec3 Camera::ToCamera(Vec3 w) const {
  const auto& r = rotation;
  return {r[0][0] * w.x + r[0][1] * w.y + r[0][2] * w.z + translation.x,
          r[1][0] * w.x + r[1][1] * w.y + r[1][2] * w.z + translation.y,
          r[2][0] * w.x + r[2][1] * w.y + r[2][2] * w.z + translation.z};
}

bool Camera::Project(Vec3 world, double* x, double* y, double* depth) const {
  const Vec3 c = ToCamera(world);
  *depth = c.z;
  if (orthographic) {
    // One scale for all depths, equal to the perspective scale at the target: 1250 / 60 gives
    // about 20.8 pixels per cm.
    const double s = focal / distance;
    *x = s * c.x + cx;
    *y = s * c.y + cy;
    return true;
  }
  // Guards the division; on false the depth is already written but x and y are untouched.
  if (c.z <= 1e-6) return false;
  *x = focal * c.x / c.z + cx;
  *y = focal * c.y / c.z + cy;
  return true;
}

std::array<std::array<double, 4>, 3> Camera::Matrix() const {
  std::array<std::array<double, 4>, 3> p{};
  const double t[3] = {translation.x, translation.y, translation.z};
  if (orthographic) {
    const double s = focal / distance;
    for (int c = 0; c < 3; ++c) {
      p[0][c] = s * rotation[0][c];
      p[1][c] = s * rotation[1][c];
    }
    p[0][3] = s * t[0] + cx;
    p[1][3] = s * t[1] + cy;
    p[2][3] = 1.0;
    return p;
  }
  for (int c = 0; c < 3; ++c) {
    // The centre is multiplied by the depth row because dividing by the third coordinate later
    // turns it back into a plain offset.
    p[0][c] = focal * rotation[0][c] + cx * rotation[2][c];
    p[1][c] = focal * rotation[1][c] + cy * rotation[2][c];
    p[2][c] = rotation[2][c];
  }
  p[0][3] = focal * t[0] + cx * t[2];
  p[1][3] = focal * t[1] + cy * t[2];
  p[2][3] = t[2];
  return p;
}

Vec3 Camera::Centre() const {
  // -R^T t
  const auto& r = rotation;
  return {-(r[0][0] * translation.x + r[1][0] * translation.y + r[2][0] * translation.z),
          -(r[0][1] * translation.x + r[1][1] * translation.y + r[2][1] * translation.z),
          -(r[0][2] * translation.x + r[1][2] * translation.y + r[2][2] * translation.z)};
}

Vec3 Camera::ViewDirection(Vec3 world) const {
  if (orthographic) return {-rotation[2][0], -rotation[2][1], -rotation[2][2]};
  return Normalised(Centre() - world);
}

Camera MakeCamera(int width, int height, double focal, double distance, bool orthographic,
                  const ViewSpec& view) {
  Camera camera;
  camera.width = width;
  camera.height = height;
  camera.focal = focal;
  // Pixel centres are integers, so 600 columns span 0 to 599 and the middle is 299.5.
  camera.cx = (width - 1) / 2.0;
  camera.cy = (height - 1) / 2.0;
  camera.orthographic = orthographic;
  camera.distance = distance;
  const double az = Radians(-view.yaw);
  const double el = Radians(view.pitch);
  const Vec3 position = view.target + Vec3{std::sin(az) * std::cos(el) * distance,
                                           std::sin(el) * distance,
                                           std::cos(az) * std::cos(el) * distance};
  const Vec3 forward = Normalised(view.target - position);
  // Needs a pitch short of 90 degrees either way, where forward parallels the up axis and the
  // cross product vanishes.
  Vec3 right = Normalised(Cross(forward, Vec3{0, 1, 0}));
  Vec3 down = Cross(forward, right);
  const double roll = Radians(view.roll);
  const Vec3 r2 = right * std::cos(roll) + down * std::sin(roll);
  const Vec3 d2 = down * std::cos(roll) - right * std::sin(roll);
  right = r2;
  down = d2;
  camera.rotation = {{{right.x, right.y, right.z}, {down.x, down.y, down.z},
                      {forward.x, forward.y, forward.z}}};
  // This is -R times the position, so the target lands at (0, 0, distance) and projects to (cx,
  // cy).
  camera.translation = Vec3{0, 0, 0} - Vec3{Dot(right, position), Dot(down, position), Dot(forward, position)};
  return camera;
}

}  // namespace synth
