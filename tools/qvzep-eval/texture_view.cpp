/*
 * Redraws a head in the front photo's own pixel layout by projecting each vertex through the kept
 * camera and warp, then handing the renderer positions that are already in pixels. The constructor
 * makes the record that Draw reads.
 */
#include "texture_view.h"

#include <cmath>

namespace qvzep_eval {

FrontTextureView::FrontTextureView(const ZEPPhotoInfo& front) : record_(std::make_unique<ZEPPhotoInfo>()) {
  ZEPPhotoInfo& r = *record_;
  r.viewKind = front.viewKind;
  // Only the size is carried over, not the photo's pixels.
  r.photo = QV_Bitmap(front.photo.width, front.photo.height);
  r.cameraMatrix = front.cameraMatrix;
  r.warpEnabled = front.warpEnabled;
  if (r.warpEnabled != 0) {
    r.texturePoints.copy(front.texturePoints);
    r.reconProjection.copy(front.reconProjection);
    // The fit comes after both point sets are copied, as it works from them.
    r.FitFrontWarp();
  }
}

synth::RenderResult FrontTextureView::Draw(const synth::HeadScene& head) const {
  const ZEPPhotoInfo& r = *record_;
  // Depth along the camera's axis: the cross product of its two rows,
  // pointing away from the camera (image y runs down).
  double axis[3] = {r.cameraMatrix(0, 1) * r.cameraMatrix(1, 2) - r.cameraMatrix(0, 2) * r.cameraMatrix(1, 1),
                    r.cameraMatrix(0, 2) * r.cameraMatrix(1, 0) - r.cameraMatrix(0, 0) * r.cameraMatrix(1, 2),
                    r.cameraMatrix(0, 0) * r.cameraMatrix(1, 1) - r.cameraMatrix(0, 1) * r.cameraMatrix(1, 0)};
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // A degenerate camera gives a zero axis instead of a division by zero; all depths are then
  // equal.
  for (double& a : axis) a = length > 0 ? a / length : 0;
  // A camera that shows (x, y, depth) at pixel (x, y).
  synth::Camera flat;
  flat.width = r.photo.width;
  flat.height = r.photo.height;
  flat.orthographic = true;
  flat.focal = 1;
  flat.distance = 1;
  flat.cx = 0;
  flat.cy = 0;
  // A copy, since the positions are overwritten below.
  std::vector<synth::RenderMesh> meshes = head.meshes;
  const float w1 = static_cast<float>(r.photo.width - 1), h1 = static_cast<float>(r.photo.height - 1);
  for (synth::RenderMesh& mesh : meshes) {
    for (synth::Vec3& p : mesh.positions) {
      float u = 0, v = 0, unused = 0;
      r.ProjectPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), &u, &v, &unused);
      // The constant shifts all depths alike, so their order is unchanged.
      const double depth = 1000.0 + axis[0] * p.x + axis[1] * p.y + axis[2] * p.z;
      // Projected fractions become pixels: 0.5 in a photo 101 wide is 50.
      p = {u * w1, v * h1, depth};
    }
    mesh.lit = false;
  }
  synth::RenderSettings settings;
  settings.noise = 0;
  return synth::Render(meshes, flat, settings);
}

}  // namespace qvzep_eval
