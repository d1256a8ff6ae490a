// Ambient occlusion: a hollow loses ambient light, open ground and a ridge
// keep all of it, surfaces drawn unlit keep their colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "synthhead/ambient_occlusion.h"
#include "synthhead/camera.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_types.h"

namespace {

// Twenty pixels a centimetre at the target, the target at the picture's
// centre.
synth::Camera FrontCamera(bool orthographic = false) {
  return synth::MakeCamera(240, 240, 1200.0, 60.0, orthographic, synth::ViewSpec());
}

struct Axes {
  synth::Vec3 right, down, toward;  // the picture's right and down, toward the camera
};

Axes AxesOf(const synth::Camera& camera) {
  const auto& r = camera.rotation;
  return {{r[0][0], r[0][1], r[0][2]}, {r[1][0], r[1][1], r[1][2]}, {-r[2][0], -r[2][1], -r[2][2]}};
}

// A flat quadrilateral a, b, c, d seen from the camera, shaded with the
// normal of its plane that faces the camera.
synth::RenderMesh Quad(synth::Vec3 a, synth::Vec3 b, synth::Vec3 c, synth::Vec3 d, synth::Vec3 toward) {
  synth::RenderMesh mesh;
  mesh.positions = {a, b, c, d};
  synth::Vec3 normal = synth::Normalised(synth::Cross(b - a, d - a));
  if (synth::Dot(normal, toward) < 0) normal = normal * -1.0;
  mesh.normals.assign(4, normal);
  mesh.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
  mesh.colour = {0.8, 0.8, 0.8};
  return mesh;
}

// Ambient light only, full strength: a pixel's grey is its colour times
// the ambient light it receives.
synth::RenderSettings AmbientOnly(double strength) {
  synth::RenderSettings settings;
  settings.lights.clear();
  settings.ambient = 1.0;
  settings.occlusionStrength = strength;
  return settings;
}

int GreyAt(const synth::RenderResult& render, const synth::Camera& camera, synth::Vec3 world) {
  double x, y, depth;
  EXPECT_TRUE(camera.Project(world, &x, &y, &depth));
  return render.image.At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)))[1];
}

// Ground facing the camera, 8 cm square round the target, with a ramp
// rising from it toward the camera: its foot 0.5 cm right of the target,
// 1.5 cm high 1.5 cm further right. The corner between them is a hollow.
std::vector<synth::RenderMesh> GroundAndRamp(const synth::Camera& camera) {
  const Axes x = AxesOf(camera);
  const synth::Vec3 o = synth::ViewSpec().target;
  const synth::Vec3 foot = o + x.right * 0.5;
  const synth::Vec3 top = foot + x.right * 1.5 + x.toward * 1.5;
  return {Quad(o - x.right * 4 - x.down * 4, o + x.right * 4 - x.down * 4, o + x.right * 4 + x.down * 4,
               o - x.right * 4 + x.down * 4, x.toward),
          Quad(foot - x.down * 4, top - x.down * 4, top + x.down * 4, foot + x.down * 4, x.toward)};
}

TEST(AmbientOcclusion, HollowLosesAmbientLightOpenGroundKeepsIt) {
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic);
    const synth::Camera camera = FrontCamera(orthographic);
    const Axes x = AxesOf(camera);
    const synth::Vec3 o = synth::ViewSpec().target;
    const std::vector<synth::RenderMesh> scene = GroundAndRamp(camera);
    const synth::RenderResult plain = synth::Render(scene, camera, AmbientOnly(0.0));
    const synth::RenderResult occluded = synth::Render(scene, camera, AmbientOnly(3.0));
    const int full = static_cast<int>(std::lround(0.8 * 255));
    // Without occlusion the ambient light is the same everywhere.
    EXPECT_EQ(GreyAt(plain, camera, o + x.right * 0.3), full);
    EXPECT_EQ(GreyAt(plain, camera, o - x.right * 3.5), full);
    // The ground beside the ramp's foot, and the ramp's foot itself, lie in
    // the hollow; the ground 4 cm from the foot is beyond its reach.
    EXPECT_LT(GreyAt(occluded, camera, o + x.right * 0.3), full - 25);
    EXPECT_LT(GreyAt(occluded, camera, o + x.right * 0.7 + x.toward * 0.2), full - 25);
    EXPECT_EQ(GreyAt(occluded, camera, o - x.right * 3.5), full);
    // Deeper in the hollow, darker.
    EXPECT_LT(GreyAt(occluded, camera, o + x.right * 0.3), GreyAt(occluded, camera, o - x.right * 1.0));
    // The background keeps its colour.
    const uint8_t* corner = occluded.image.At(0, 0);
    const uint8_t* plainCorner = plain.image.At(0, 0);
    EXPECT_EQ(corner[0], plainCorner[0]);
  }
}

TEST(AmbientOcclusion, RidgeAndSlopesKeepTheirAmbientLight) {
  // A ridge toward the camera: each slope falls away below the other's
  // tangent plane, so nothing on it is hidden (an estimate from depth alone
  // would darken every slope).
  const synth::Camera camera = FrontCamera();
  const Axes x = AxesOf(camera);
  const synth::Vec3 o = synth::ViewSpec().target;
  const synth::Vec3 crest = o + x.toward * 1.5;
  const std::vector<synth::RenderMesh> ridge = {
      Quad(o - x.right * 3 - x.down * 4, crest - x.down * 4, crest + x.down * 4, o - x.right * 3 + x.down * 4,
           x.toward),
      Quad(crest - x.down * 4, o + x.right * 3 - x.down * 4, o + x.right * 3 + x.down * 4, crest + x.down * 4,
           x.toward)};
  const synth::RenderResult plain = synth::Render(ridge, camera, AmbientOnly(0.0));
  const synth::RenderResult occluded = synth::Render(ridge, camera, AmbientOnly(3.0));
  for (double along : {-2.5, -1.0, -0.2, 0.2, 1.0, 2.5}) {
    SCOPED_TRACE(along);
    const synth::Vec3 at = o + x.right * along + x.toward * (1.5 * (1.0 - std::fabs(along) / 3.0));
    EXPECT_EQ(GreyAt(occluded, camera, at), GreyAt(plain, camera, at));
  }
}

TEST(AmbientOcclusion, UnlitSurfacesAndBrokenInputAreLeftAsTheyAre) {
  const synth::Camera camera = FrontCamera();
  const Axes x = AxesOf(camera);
  const synth::Vec3 o = synth::ViewSpec().target;
  std::vector<synth::RenderMesh> scene = GroundAndRamp(camera);
  scene[0].lit = false;  // the ground drawn in its colour, as a marker is
  const synth::RenderResult occluded = synth::Render(scene, camera, AmbientOnly(3.0));
  EXPECT_EQ(GreyAt(occluded, camera, o + x.right * 0.3), static_cast<int>(std::lround(0.8 * 255)));

  // Buffers that do not fit the picture: every pixel keeps all its light.
  const std::vector<float> depth(10, 60.0f), normals(30, 0.0f);
  const std::vector<uint8_t> lit(10, 1);
  synth::OcclusionInput input;
  input.depth = &depth;
  input.normals = &normals;
  input.lit = &lit;
  std::vector<float> access;
  synth::AmbientAccess(input, camera, 1.5, 3.0, &access);
  ASSERT_EQ(access.size(), static_cast<size_t>(camera.width) * camera.height);
  for (float a : access) ASSERT_EQ(a, 1.0f);
}

}  // namespace
