// The software rasteriser: a z-buffer, perspective-correct texturing with
// bilinear filtering and Lambert shading (ambient light, occluded by the
// surface round each point, plus directional lights that stay fixed to the
// camera, mirrored for a face that looks to the picture's right), over a
// background, with optional blur and sensor noise. Pixels are sampled at their centres (integer coordinates,
// see camera.h); a triangle owns the pixels strictly inside it and those on
// its top or left edges, so that neighbouring triangles share no pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "synthhead/camera.h"
#include "synthhead/synth_types.h"

namespace synth {

enum class Background : int { kFlat, kGradient, kNoise, kClutter };
// The kinds of background, numbered from 0: a photo's is drawn among them.
constexpr int kBackgroundKinds = 4;
// Their names in the tools' tables, in the order of Background.
constexpr const char* kBackgroundNames[kBackgroundKinds] = {"flat", "gradient", "noise", "clutter"};

struct Light {
  Vec3 direction;  // toward the light, in camera coordinates (x right, y down, z forward)
  double intensity = 0.6;
};

// The lights are set as a photographer sets them for a face that looks at
// the camera or to the picture's left: the key light above and on the
// picture's left, toward the camera, the fill light on the other side. When
// the face looks to the picture's right (turned more than 45 degrees, a
// right profile) the renderer mirrors them left to right, so that the key
// light falls on the face and not on the back of the head.
struct RenderSettings {
  Background background = Background::kFlat;
  Rgb backgroundColour{0.80, 0.82, 0.85};
  Rgb backgroundColour2{0.45, 0.50, 0.58};
  double ambient = 0.38;
  std::vector<Light> lights{{{-0.45, -0.55, -0.70}, 0.55}, {{0.6, -0.1, -0.8}, 0.18}};
  // Ambient occlusion (ambient_occlusion.h): how strongly nearby surface
  // standing over a point takes its ambient light, and how near it counts
  // (cm); 0 strength: none.
  double occlusionStrength = 3.0;
  double occlusionRadius = 1.5;
  double blur = 0;          // Gaussian sigma in pixels, 0: none
  double noise = 0;         // sensor noise, standard deviation in grey levels
  uint64_t seed = 1;        // of the background and the noise
};

struct RenderResult {
  Image image;
  std::vector<float> depth;      // camera z per pixel; 0 where nothing was drawn
  std::vector<int16_t> meshIds;  // index of the mesh that drew the pixel, -1 for none
};

// True when the camera sees the head's face looking to the picture's right
// (turned more than 45 degrees): the lights are then mirrored.
bool FacesPictureRight(const Camera& camera);

RenderResult Render(const std::vector<RenderMesh>& meshes, const Camera& camera,
                    const RenderSettings& settings);

// True when the point is seen by the camera: it projects into the picture
// and no drawn surface lies nearer than `tolerance` cm in front of it.
bool IsVisible(const RenderResult& result, const Camera& camera, Vec3 world, double tolerance);

}  // namespace synth
