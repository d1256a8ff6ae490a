/*
 * Draws one head three times with the same camera distance and focal length and pastes the panels
 * into one white picture, after an optional photo. The head's bounds are measured first, because
 * they give the point the cameras aim at and the focal length that makes the head fit. The photo
 * is scaled next, since its width decides where the first panel starts and how wide the picture
 * becomes. Each panel is then rendered separately and copied to its place.
 */
#include "three_views.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/bitmap.h"
#include "foundation/jpeg_memory.h"
#include "synthhead/camera.h"
#include "synthhead/image_io.h"

namespace render_head {
namespace {

// Degrees, in the order of the panels from left to right; the loop below and the width of the
// picture both count on three entries.
constexpr double kViewYaws[] = {0, 90, 45};
constexpr double kDistance = 60;  // cm, as render-head's default camera
constexpr double kFill = 0.9;

// The centre of the bounding box of the head's largest mesh (the skin; the
// teeth, eyes and accessories lie inside or near it) and half its longest
// side.
bool Bounds(const synth::HeadScene& scene, synth::Vec3* centre, double* radius) {
  const synth::RenderMesh* largest = nullptr;
  for (const synth::RenderMesh& mesh : scene.meshes) {
    // Size is judged by the number of triangles; among equals the first mesh stays.
    if (largest == nullptr || mesh.triangles.size() > largest->triangles.size()) largest = &mesh;
  }
  if (largest == nullptr) return false;
  // The box starts inside out, so the first finite vertex sets all its limits.
  synth::Vec3 low{1e300, 1e300, 1e300};
  synth::Vec3 high{-1e300, -1e300, -1e300};
  bool any = false;
  {
    for (const synth::Vec3& p : largest->positions) {
      // One infinite or NaN coordinate would spoil the box, so such a vertex is left out.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
      any = true;
    }
  }
  if (!any) return false;
  *centre = (low + high) * 0.5;
  // The radius has a floor of 1e-3 because the focal length is divided by it; a mesh shrunk to one
  // point would otherwise divide by zero.
  const synth::Vec3 size = high - low;
  *radius = std::max(0.5 * std::max({size.x, size.y, size.z}), 1e-3);
  return true;
}

// Clips at the right and lower edges of the target. The left offset must not be negative, and an
// empty source copies nothing.
void Paste(const synth::Image& from, int left, synth::Image* to) {
  for (int y = 0; y < from.height && y < to->height; ++y) {
    for (int x = 0; x < from.width && left + x < to->width; ++x) {
      std::copy_n(from.At(x, y), 3, to->At(left + x, y));
    }
  }
}

// The decoded photo (bitmap bytes blue, green, red) resampled bilinearly to
// the given height, in the image's red, green, blue order.
bool ReadPhoto(const std::string& path, int height, synth::Image* photo, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!synth::ReadHeadFileBytes(path, &bytes, error)) return false;
  QV_Bitmap bitmap;
  if (!DecodeJPEGBuffer(&bitmap, bytes.data(), bytes.size()) || bitmap.width < 1 ||
      bitmap.height < 1) {
    *error = path + ": not a colour JPEG photo";
    return false;
  }
  // Source pixels per target pixel, used for both axes to keep the proportions: a 600 x 800 photo
  // at height 400 has scale 2 and becomes 300 wide.
  const double scale = static_cast<double>(bitmap.height) / height;
  const int width = std::max(1, static_cast<int>(std::lround(bitmap.width / scale)));
  *photo = synth::Image(width, height);
  for (int y = 0; y < height; ++y) {
    // Pixel centres are matched: at scale 2 row 0 falls on 0.5, midway between source rows 0 and
    // 1. When enlarging, the first position would be negative, hence the clamp.
    const double sy = std::clamp((y + 0.5) * scale - 0.5, 0.0, bitmap.height - 1.0);
    const int y0 = static_cast<int>(sy);
    const int y1 = std::min(y0 + 1, bitmap.height - 1);
    const double fy = sy - y0;
    for (int x = 0; x < width; ++x) {
      const double sx = std::clamp((x + 0.5) * scale - 0.5, 0.0, bitmap.width - 1.0);
      const int x0 = static_cast<int>(sx);
      const int x1 = std::min(x0 + 1, bitmap.width - 1);
      const double fx = sx - x0;
      for (int c = 0; c < 3; ++c) {
        const int b = 2 - c;
        const double top = bitmap.PixelAt(x0, y0)[b] * (1 - fx) + bitmap.PixelAt(x1, y0)[b] * fx;
        const double bottom = bitmap.PixelAt(x0, y1)[b] * (1 - fx) + bitmap.PixelAt(x1, y1)[b] * fx;
        photo->At(x, y)[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
  return true;
}

}  // namespace

bool RenderThreeViews(const synth::HeadScene& scene, int panelWidth, int panelHeight, int gap,
                      const synth::RenderSettings& settings, const std::string& photoPath,
                      synth::Image* out, std::string* error) {
  synth::Vec3 centre;
  double radius = 0;
  if (!Bounds(scene, &centre, &radius)) {
    *error = "the head has no vertex to frame";
    return false;
  }
  synth::Image photo;
  // A failure up to this point leaves *out untouched.
  if (!photoPath.empty() && !ReadPhoto(photoPath, panelHeight, &photo, error)) return false;
  // A photo 300 wide with a gap of 10 puts the first panel at 310; without a photo it starts at 0.
  const int first = photo.width > 0 ? photo.width + gap : 0;
  *out = synth::Image(first + 3 * panelWidth + 2 * gap, panelHeight);
  // What no paste covers stays white, which makes the gaps.
  std::fill(out->rgb.begin(), out->rgb.end(), uint8_t{255});
  Paste(photo, 0, out);
  // The bounding sphere fills kFill of the panel's shorter side.
  const double focal = kFill * std::min(panelWidth, panelHeight) * kDistance / (2 * radius);
  for (int i = 0; i < 3; ++i) {
    synth::ViewSpec view;
    view.yaw = kViewYaws[i];
    view.target = centre;
    // For a radius of 12 and a 600 x 800 panel the focal length is 0.9 * 600 * 60 / 24 = 1350, and
    // 24 cm at a distance of 60 then span 540 pixels, nine tenths of 600.
    const synth::Camera camera =
        synth::MakeCamera(panelWidth, panelHeight, focal, kDistance, false, view);
    Paste(synth::Render(scene.meshes, camera, settings).image, first + i * (panelWidth + gap), out);
  }
  return true;
}

}  // namespace render_head
