/*
 * Turns colour values of 0 .. 1 into image bytes and gives a mesh smooth vertex normals from its
 * triangles.
 */
#include "synthhead/synth_types.h"

namespace synth {

namespace {

uint8_t Byte(double v) {
  const double scaled = v * 255.0 + 0.5;
  return static_cast<uint8_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled));
}

}  // namespace

void Image::Set(int32_t x, int32_t y, Rgb c) {
  uint8_t* p = At(x, y);
  p[0] = Byte(c.r);
  p[1] = Byte(c.g);
  p[2] = Byte(c.b);
}

void ComputeVertexNormals(RenderMesh& mesh) {
  std::vector<Vec3> sums(mesh.positions.size());
  for (const auto& t : mesh.triangles) {
    const Vec3 a = mesh.positions[t[0]];
    // Left unnormalised: the cross product is twice the triangle's area long, which weights the
    // sum by area.
    const Vec3 n = Cross(mesh.positions[t[1]] - a, mesh.positions[t[2]] - a);
    for (int32_t v : t) sums[v] = sums[v] + n;
  }
  mesh.normals.resize(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) mesh.normals[i] = Normalised(sums[i]);
}

}  // namespace synth
