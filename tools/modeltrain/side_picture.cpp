#include "modeltrain/side_picture.h"

#include <cmath>

#include "modeltrain/training_picture.h"
#include "synthhead/person.h"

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
    const double angle = frame.upright ? 0.0 : std::atan2(bx - ax, by - ay);
    c = std::cos(angle);
    s = std::sin(angle);
    k = std::hypot(bx - ax, by - ay) / kSideFrameDistance;
  }
  void ToPhoto(double fx, double fy, double* x, double* y) const {
    const double u = fx - origin, v = fy - origin;
    *x = cx + k * (c * u + s * v);
    *y = cy + k * (-s * u + c * v);
  }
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
  auto clampInside = [](double v, int32_t size) {
    if (!(v > 0)) return 1;
    if (v >= size - 1) return size - 2;
    return static_cast<int32_t>(v);
  };
  const uint8_t* p = photo.PixelAt(clampInside(x, w), clampInside(y, h));
  return QVPixel{p[0], p[1], p[2]};
}

}  // namespace

SidePicture::SidePicture(uint64_t seed, const SideFrame& frame) {
  const synth::SynthHead head = synth::BuildHead(synth::DrawPerson(seed), TrainingHeadOptions());
  // The turn of the head, the light and the background: their own stream
  // of the seed, apart from the person's and the front picture's.
  synth::Random random(seed ^ 0x51DEF00Dull);
  synth::ViewSpec view;
  view.yaw = 90.0 + random.Range(-6.0, 6.0);
  view.pitch = random.Range(-5.0, 5.0);
  view.roll = random.Range(-5.0, 5.0);
  const synth::Camera camera =
      synth::MakeCamera(480, 600, random.Range(800.0, 1000.0), 60.0, false, view);
  QV_Bitmap photo;
  PicturePoints photoPoints;
  const synth::RenderResult render = RenderTrainingView(head, camera, random, seed, &photo, &photoPoints);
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
      norm.ToPhoto(j, i, &x, &y);
      frame_.SetPixel(j, i, FramePixel(photo, x, y));
      const int32_t px = static_cast<int32_t>(std::floor(x + 0.5));
      const int32_t py = static_cast<int32_t>(std::floor(y + 0.5));
      if (hairMesh >= 0 && px >= 0 && py >= 0 && px < image.width && py < image.height &&
          render.meshIds[static_cast<size_t>(py) * image.width + px] == hairMesh) {
        hair_[static_cast<size_t>(i) * size + j] = 1;
      }
    }
  }
}

void BuildSidePyramid(const QV_Bitmap& frame, QV_GaussianPyramid& pyramid, int levels) {
  pyramid.Release();
  pyramid.SetSourceCopy(frame);
  pyramid.SetMaxLevels(levels);
  const float taps[11] = {0.0051f, 0.0f,    -0.0419f, 0.0f, 0.2885f, 0.4968f,
                          0.2885f, 0.0f,    -0.0419f, 0.0f, 0.0051f};
  pyramid.SetKernel(taps, 11);
  pyramid.BuildLevels(false);
}

}  // namespace modeltrain
