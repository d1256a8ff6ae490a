/*
 * Renders a seeded right profile and resamples it into a square frame fixed by two named points,
 * so that pictures of different persons share position, scale and, unless the frame is upright,
 * angle. One mapping serves both directions: its inverse carries the named points into the frame,
 * and its forward form finds the photo colour and hair flag of each frame pixel. The constructor
 * fills photo, points, frame and hair mask together, and the hair colour methods afterwards read
 * them without changing them.
 */
#include "modeltrain/side_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "modeltrain/side_photo.h"

namespace modeltrain {

namespace {

// The two-point normalisation: photo point = centre + k R (frame point -
// origin), R the rotation that takes the frame's +y onto A -> B.
struct SideNormalisation {
  double cx = 0, cy = 0, c = 1, s = 0, k = 1, origin = kSideFrameOrigin;

  SideNormalisation(double ax, double ay, double bx, double by, const SideFrame& frame)
      : origin(frame.origin) {
    cx = ax + (bx - ax) * 0.5;
    cy = ay + (by - ay) * 0.5;
    // The x difference comes first, so the angle is measured from +y. With A (0, 0) and B (30,
    // 40), s = 0.6 and c = 0.8, and the frame point half the frame distance below the origin maps
    // to (15 + 0.6 * 25, 20 + 0.8 * 25) = B. An upright frame keeps the scale but not this
    // alignment.
    const double angle = frame.upright ? 0.0 : std::atan2(bx - ax, by - ay);
    c = std::cos(angle);
    s = std::sin(angle);
    // Photo pixels per frame pixel. ToFrame divides by it, so the two points must not coincide.
    k = std::hypot(bx - ax, by - ay) / kSideFrameDistance;
  }
  void ToPhoto(double fx, double fy, double* x, double* y) const {
    const double u = fx - origin, v = fy - origin;
    *x = cx + k * (c * u + s * v);
    *y = cy + k * (-s * u + c * v);
  }
  // Inverse of ToPhoto by the transposed rotation; a change to one needs the matching change to
  // the other.
  void ToFrame(double x, double y, double* fx, double* fy) const {
    const double dx = x - cx, dy = y - cy;
    *fx = (c * dx - s * dy) / k + origin;
    *fy = (s * dx + c * dy) / k + origin;
  }
};

// The photo pixel a frame pixel takes: bilinear inside, the nearest pixel
// one inside the border outside.
QVPixel FramePixel(const QV_Bitmap& photo, double x, double y) {
  const int32_t w = photo.width, h = photo.height;
  if (x > 0 && x < w - 1 && y > 0 && y < h - 1) {
    return photo.SampleBilinear(static_cast<float>(x), static_cast<float>(y));
  }
  // Reached when at least one coordinate is outside; the other is merely truncated. For a width of
  // 480, -3 gives 1, 500 gives 478 and 12.7 gives 12. The negated test also sends NaN to 1.
  auto clampInside = [](double v, int32_t size) {
    if (!(v > 0)) return 1;
    if (v >= size - 1) return size - 2;
    return static_cast<int32_t>(v);
  };
  const uint8_t* p = photo.PixelAt(clampInside(x, w), clampInside(y, h));
  return QVPixel{p[0], p[1], p[2]};
}

}  // namespace

SidePicture::SidePicture(uint64_t seed, const SideFrame& frame,
                         const synth::Background* background) {
  SideRender side;
  RenderSideProfile(seed, &side, background);
  const synth::SynthHead& head = side.head;
  const synth::RenderResult& render = side.render;
  photo_.Swap(side.photo);
  photoPoints_ = std::move(side.points);
  const QV_Bitmap& photo = photo_;
  const PicturePoints& photoPoints = photoPoints_;
  const synth::Image& image = render.image;
  // The frame of "S8  " and "FB  " (both always on the head).
  const auto a = photoPoints.at("S8");
  const auto b = photoPoints.at("FB");
  const SideNormalisation norm(a.first, a.second, b.first, b.second, frame);
  for (const auto& entry : photoPoints) {
    double fx = 0, fy = 0;
    norm.ToFrame(entry.second.first, entry.second.second, &fx, &fy);
    points_[entry.first] = {fx, fy};
  }
  // Stays -1 for a head without this mesh, which leaves the hair mask all zero.
  int hairMesh = -1;
  for (size_t i = 0; i < head.meshes.size(); ++i) {
    if (head.meshes[i].name == "hgr1") hairMesh = static_cast<int>(i);
  }
  const int32_t size = frame.size;
  frame_.Resize(size, size);
  hair_.assign(static_cast<size_t>(size) * size, 0);
  for (int32_t i = 0; i < size; ++i) {
    for (int32_t j = 0; j < size; ++j) {
      double x = 0, y = 0;
      // Looking back from each frame pixel into the photo leaves no holes in the frame at any
      // scale.
      norm.ToPhoto(j, i, &x, &y);
      frame_.SetPixel(j, i, FramePixel(photo, x, y));
      // Mesh ids are labels and cannot be blended, so the nearest pixel decides. Beyond the image
      // the mask stays 0, although the frame takes a border colour there.
      const int32_t px = static_cast<int32_t>(std::floor(x + 0.5));
      const int32_t py = static_cast<int32_t>(std::floor(y + 0.5));
      if (hairMesh >= 0 && px >= 0 && py >= 0 && px < image.width && py < image.height &&
          render.meshIds[static_cast<size_t>(py) * image.width + px] == hairMesh) {
        hair_[static_cast<size_t>(i) * size + j] = 1;
      }
    }
  }
}

bool SidePicture::HairColour(double rgb[3]) const {
  rgb[0] = rgb[1] = rgb[2] = 0;
  int64_t count = 0;
  for (int32_t y = 0; y < frame_.height; ++y) {
    for (int32_t x = 0; x < frame_.width; ++x) {
      if (hair_[static_cast<size_t>(y) * frame_.width + x] == 0) continue;
      const uint8_t* p = frame_.PixelAt(x, y);
      rgb[0] += p[2];
      rgb[1] += p[1];
      rgb[2] += p[0];
      ++count;
    }
  }
  // Without hair the result is false and rgb holds zeros.
  if (count == 0) return false;
  for (int c = 0; c < 3; ++c) rgb[c] /= static_cast<double>(count);
  return true;
}

void BuildSidePyramid(const QV_Bitmap& frame, QV_GaussianPyramid& pyramid, int levels) {
  pyramid.Release();
  pyramid.SetSourceCopy(frame);
  pyramid.SetMaxLevels(levels);
  // The taps sum to 1.0002, so flat areas keep their brightness from level to level.
  const float taps[11] = {0.0051f, 0.0f,    -0.0419f, 0.0f, 0.2885f, 0.4968f,
                          0.2885f, 0.0f,    -0.0419f, 0.0f, 0.0051f};
  pyramid.SetKernel(taps, 11);
  pyramid.BuildLevels(false);
}

bool SidePicture::HairColourIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               double rgb[3]) const {
  const int32_t w = frame_.width;
  const auto hair = [&](int32_t x, int32_t y) {
    return hair_[static_cast<size_t>(y) * w + x] != 0;
  };
  std::vector<uint8_t> channels[3];
  // The bounds are inclusive, cut one pixel short of the frame's edge so that the four neighbours
  // below can be read.
  for (int32_t y = std::max(y0, 1); y <= std::min(y1, frame_.height - 2); ++y) {
    for (int32_t x = std::max(x0, 1); x <= std::min(x1, w - 2); ++x) {
      // Pixels on the hair's rim are left out, since bilinear sampling may have mixed other
      // colours into them.
      if (!hair(x, y) || !hair(x - 1, y) || !hair(x + 1, y) || !hair(x, y - 1) ||
          !hair(x, y + 1)) {
        continue;
      }
      const uint8_t* p = frame_.PixelAt(x, y);
      for (int c = 0; c < 3; ++c) channels[c].push_back(p[2 - c]);
    }
  }
  if (channels[0].empty()) return false;
  for (int c = 0; c < 3; ++c) {
    std::vector<uint8_t>& v = channels[c];
    // The median is taken per channel, the upper one for an even count: of four values, the third
    // smallest.
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    rgb[c] = v[mid];
  }
  return true;
}

bool SidePicture::HairColourAtSample(double rgb[3]) const {
  double ex, ey, yx, yy, sx, sy, fx, fy;
  if (!Point("EAR1", &ex, &ey) || !Point("EYR3", &yx, &yy) || !Point("S3", &sx, &sy) ||
      !Point("FT", &fx, &fy)) {
    return false;
  }
  // Combines the x of one point with the y of another, in frame pixels.
  const double p0x = ex - 17, p0y = yy - 22;
  const auto low = [](double a, double b, double c) {
    return static_cast<int32_t>(std::floor(std::min({a, b, c})));
  };
  const auto high = [](double a, double b, double c) {
    return static_cast<int32_t>(std::ceil(std::max({a, b, c})));
  };
  // Searches the whole bounding box of the three points, widened to whole pixels: x values 180.2,
  // 200.4 and 230.7 give columns 180 to 231.
  return HairColourIn(low(p0x, sx, fx), low(p0y, sy, fy), high(p0x, sx, fx), high(p0y, sy, fy),
                      rgb);
}

}  // namespace modeltrain
