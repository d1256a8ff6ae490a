// Small types of the synthetic-head library: a double vector, an RGB image
// and a renderable mesh with its texture.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) { return degrees * (kPi / 180.0); }

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalised(Vec3 a) {
  const double length = Length(a);
  return length > 0 ? a * (1.0 / length) : a;
}

struct Rgb {
  double r = 0;  // 0 .. 1 each
  double g = 0;
  double b = 0;
};

inline Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
// The brightness a grey picture gives the colour (ITU-R BT.601 weights).
inline double Luminance(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Rows top down, red, green, blue bytes per pixel.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;

  Image() = default;
  Image(int32_t w, int32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
  uint8_t* At(int32_t x, int32_t y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* At(int32_t x, int32_t y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
  void Set(int32_t x, int32_t y, Rgb c);
};

// A mesh ready for the renderer: per-vertex positions, normals and texture
// coordinates (u to the right, v down the image, both 0 .. 1), triangles
// counter-clockwise seen from outside. Without texture the mesh has the
// flat colour.
struct RenderMesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::array<double, 2>> uvs;
  std::vector<std::array<int32_t, 3>> triangles;
  std::shared_ptr<const Image> texture;
  Rgb colour{0.8, 0.8, 0.8};
  bool lit = true;          // false: drawn in its colour (or texture) alone
  bool isSkin = false;      // counts for the face outlines
  // cm: drawn over any surface up to this much nearer the camera than the
  // mesh, as a mark lying on a curved surface must be (0: plain depth test).
  double depthBias = 0;
};

// Per-vertex normals, area weighted.
void ComputeVertexNormals(RenderMesh& mesh);

}  // namespace synth
