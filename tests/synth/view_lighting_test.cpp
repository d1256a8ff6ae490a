// The lights follow the face: the key light falls on the side the face
// looks to, from the front and in both profiles, so a right profile is not
// lit from behind the head.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "synthhead/camera.h"
#include "synthhead/renderer.h"
#include "synthhead/synth_types.h"

namespace {

// A flat square of 2 cm round `centre` whose normal is `normal`, drawn
// from both sides (the normal is given, so either winding shades alike).
synth::RenderMesh Square(synth::Vec3 centre, synth::Vec3 normal) {
  normal = synth::Normalised(normal);
  const synth::Vec3 u = synth::Normalised(synth::Cross(normal, synth::Vec3{0, 1, 0}));
  const synth::Vec3 v = synth::Cross(normal, u);
  synth::RenderMesh mesh;
  mesh.positions = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
  mesh.normals.assign(4, normal);
  mesh.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
  mesh.colour = {0.8, 0.8, 0.8};
  return mesh;
}

// The grey of the pixel at a world point.
int GreyAt(const synth::RenderResult& render, const synth::Camera& camera, synth::Vec3 world) {
  double x, y, depth;
  if (!camera.Project(world, &x, &y, &depth)) return -1;
  const uint8_t* rgb = render.image.At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  return rgb[0] + rgb[1] + rgb[2];
}

TEST(ViewLighting, KeyLightFallsOnTheSideTheFaceLooksTo) {
  const struct {
    double yaw;
    bool facesRight;   // the face looks to the picture's right
    bool rightBright;  // the square turned to the picture's right is the brighter
  } cases[] = {
      {0.0, false, false},    // front: the key light on the picture's left, as set
      {30.0, false, false},   // a three-quarter view keeps the lights as set
      {-90.0, false, false},  // left profile: the face looks left, into the key light
      {90.0, true, true},     // right profile: the lights are mirrored onto the face
      {85.0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    synth::ViewSpec view;
    view.yaw = c.yaw;
    const synth::Camera camera = synth::MakeCamera(200, 200, 400.0, 60.0, false, view);
    EXPECT_EQ(synth::FacesPictureRight(camera), c.facesRight);
    const auto& r = camera.rotation;
    const synth::Vec3 pictureRight{r[0][0], r[0][1], r[0][2]};
    const synth::Vec3 towardCamera{-r[2][0], -r[2][1], -r[2][2]};
    const synth::Vec3 rightCentre = view.target + pictureRight * 3.0;
    const synth::Vec3 leftCentre = view.target - pictureRight * 3.0;
    const std::vector<synth::RenderMesh> meshes = {Square(rightCentre, towardCamera + pictureRight * 0.8),
                                                   Square(leftCentre, towardCamera - pictureRight * 0.8)};
    const synth::RenderResult render = synth::Render(meshes, camera, synth::RenderSettings());
    const int right = GreyAt(render, camera, rightCentre);
    const int left = GreyAt(render, camera, leftCentre);
    ASSERT_GT(right, 0);
    ASSERT_GT(left, 0);
    if (c.rightBright) {
      EXPECT_GT(right, left + 60);
    } else {
      EXPECT_GT(left, right + 60);
    }
  }
}

}  // namespace
