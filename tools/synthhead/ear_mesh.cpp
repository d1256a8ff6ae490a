#include "synthhead/ear_mesh.h"

#include <cmath>
#include <memory>

#include "synthhead/head_builder.h"

namespace synth {

namespace {

constexpr int kGrid = 16;          // cells across the ear each way
constexpr int kTextureSize = 160;  // texels across the ear's box each way

// The place on the head of the point (a, b) of the square [-1, 1]^2 mapped
// onto the ear's ellipse (a along +phi, b down); sign is that of phi (-1
// for the right ear).
void EarPlace(double a, double b, double sign, double* theta, double* phi) {
  const double u = a * std::sqrt(1.0 - 0.5 * b * b);
  const double v = b * std::sqrt(1.0 - 0.5 * a * a);
  *theta = kEarTheta + kEarRadiusTheta * kEarEdge * v;
  *phi = sign * kEarPhi + kEarRadiusPhi * kEarEdge * u;
}

// The skin of one ear without the scalp, texel (x, y) at the square's
// (a, b).
std::shared_ptr<Image> PaintEar(const Person& person, double sign) {
  auto image = std::make_shared<Image>(kTextureSize, kTextureSize);
  for (int y = 0; y < kTextureSize; ++y) {
    const double b = 2.0 * y / (kTextureSize - 1) - 1.0;
    for (int x = 0; x < kTextureSize; ++x) {
      const double a = 2.0 * x / (kTextureSize - 1) - 1.0;
      double theta, phi;
      EarPlace(a, b, sign, &theta, &phi);
      image->Set(x, y, SkinPaint(person, theta, phi, false));
    }
  }
  return image;
}

}  // namespace

double EarDistance(double theta, double ap) {
  const double t = (theta - kEarTheta) / kEarRadiusTheta;
  const double p = (ap - kEarPhi) / kEarRadiusPhi;
  return std::sqrt(t * t + p * p);
}

bool EarsThroughHair(const Person& person) { return person.hairStyle == HairStyle::kLong; }

double EarLift(const Person& person, double theta) { return HairLift(person, theta) + 0.25; }

std::vector<RenderMesh> EarMeshes(const HeadSurface& surface, const Person& person) {
  std::vector<RenderMesh> ears;
  for (const double sign : {-1.0, 1.0}) {
    RenderMesh mesh;
    mesh.name = sign < 0 ? "earr" : "earl";
    // Rows run down (theta grows) and columns toward +phi, as on the head,
    // so the triangles face outward.
    for (int k = 0; k <= kGrid; ++k) {
      const double b = 2.0 * k / kGrid - 1.0;
      for (int j = 0; j <= kGrid; ++j) {
        const double a = 2.0 * j / kGrid - 1.0;
        double theta, phi;
        EarPlace(a, b, sign, &theta, &phi);
        const Vec3 n = surface.NormalAt(theta, phi);
        mesh.positions.push_back(surface.At(theta, phi) + n * EarLift(person, theta));
        mesh.normals.push_back(n);
        mesh.uvs.push_back({0.5 + 0.5 * a, 0.5 + 0.5 * b});
      }
    }
    GridTriangles(mesh, kGrid, kGrid, false);
    mesh.texture = PaintEar(person, sign);
    mesh.colour = person.skin;
    ears.push_back(std::move(mesh));
  }
  return ears;
}

}  // namespace synth
