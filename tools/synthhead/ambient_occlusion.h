// Ambient occlusion estimated from the rendered depth: the ambient light
// that reaches a point falls with the surface standing above its tangent
// plane close by (the eye sockets, the corners of the nose and mouth, under
// the jaw, round the ear), as it does in a photograph under the open sky or
// a room's light. Plain Lambert shading lights those hollows as brightly as
// a cheek.
#pragma once

#include <cstdint>
#include <vector>

#include "synthhead/camera.h"

namespace synth {

struct OcclusionInput {
  const std::vector<float>* depth = nullptr;    // camera z per pixel, 0: nothing drawn
  const std::vector<float>* normals = nullptr;  // camera-space unit normal per pixel (x, y, z)
  const std::vector<uint8_t>* lit = nullptr;    // 1 where a lit surface was drawn
};

// Writes into `access` the share of the ambient light each pixel receives,
// 0 .. 1 (1 where no lit surface was drawn, and everywhere when the input
// does not fit the picture): the surface within `radius` cm above the pixel's
// tangent plane, seen in the depth picture, weighted by how steeply it
// stands over the pixel and how near it is, times `strength`, is taken
// away. The sampling pattern turns from pixel to pixel over 4 x 4 pixels;
// averaging over 4 pixels of the row, then of the column, that show the
// same surface (depths within a tenth of the radius) evens it out.
void AmbientAccess(const OcclusionInput& input, const Camera& camera, double radius, double strength,
                   std::vector<float>* access);

}  // namespace synth
