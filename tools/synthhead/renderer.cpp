/*
 * Draws triangle meshes into a colour picture along with a depth and a mesh id for each pixel. The
 * background is filled first; the meshes are then rasterised against a depth key, keeping only the
 * colour and normal of the nearest surface, and shading follows in a second pass because ambient
 * occlusion needs the finished depth picture. Blur and noise come last and touch only the colours.
 * The visibility test reads the depth afterwards, so it must be given the same camera as the
 * drawing.
 */
#include "synthhead/renderer.h"

#include <algorithm>
#include <cmath>

#include "synthhead/ambient_occlusion.h"
#include "synthhead/synth_random.h"

namespace synth {

namespace {

// A vertex that is not valid drops every triangle that uses it; triangles are not clipped at the
// camera.
struct ScreenVertex {
  double x = 0;
  double y = 0;
  double z = 0;  // camera depth
  bool valid = false;
};

// The phase is drawn for each kind of background, though only the gradient uses it, so the
// clutter's draws begin after it. Moving that draw would change the clutter of every seed.
void FillBackground(Image& image, const RenderSettings& s) {
  Random random(s.seed * 7919u + 17u);
  const double phase = random.Range(0.0, 2.0 * kPi);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Rgb c = s.backgroundColour;
      if (s.background == Background::kGradient) {
        // The height gives up to 0.8 of the mix and a sideways wave up to 0.2, so t stays within 0
        // to 1.
        const double t = (static_cast<double>(y) / image.height) * 0.8 +
                         0.2 * (0.5 + 0.5 * std::sin(phase + 3.0 * x / image.width));
        c = Mix(s.backgroundColour, s.backgroundColour2, t);
      } else if (s.background == Background::kNoise) {
        // Whole-number division makes blocks of 4 and 23 pixels that share one value each. The
        // second layer uses the next seed so that the two differ.
        const double n = 0.5 * HashUnit(x / 4, y / 4, static_cast<uint32_t>(s.seed)) +
                         0.5 * HashUnit(x / 23, y / 23, static_cast<uint32_t>(s.seed) + 1);
        c = Mix(s.backgroundColour, s.backgroundColour2, n);
      }
      image.Set(x, y, c);
    }
  }
  if (s.background != Background::kClutter) return;
  // Clutter: overlapping boxes and discs of random colours, like a room.
  const int shapes = 14 + random.Below(12);
  for (int i = 0; i < shapes; ++i) {
    const Rgb c{random.Range(0.1, 0.95), random.Range(0.1, 0.95), random.Range(0.1, 0.95)};
    const double cx = random.Range(-0.1, 1.1) * image.width;
    const double cy = random.Range(-0.1, 1.1) * image.height;
    const double rx = random.Range(0.04, 0.3) * image.width;
    const double ry = random.Range(0.04, 0.3) * image.height;
    const bool disc = random.Uniform() < 0.4;
    // The shape's centre may lie outside the picture, so its box is cut to the picture here; a
    // shape wholly outside leaves an empty loop.
    const int x0 = std::max(0, static_cast<int>(cx - rx));
    const int x1 = std::min(image.width - 1, static_cast<int>(cx + rx));
    const int y0 = std::max(0, static_cast<int>(cy - ry));
    const int y1 = std::min(image.height - 1, static_cast<int>(cy + ry));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        if (disc && dx * dx + dy * dy > 1.0) continue;
        // The brightness runs from about 0.7 at the shape's top to 1.0 at its bottom.
        image.Set(x, y, Scale(c, 0.85 + 0.15 * dy));
      }
    }
  }
}

// Texture coordinates outside 0..1 take the nearest edge; one that is not a
// number (a head file may hold any value) takes 0.
double ClampedUnit(double value) { return value > 0.0 ? std::min(value, 1.0) : 0.0; }

// Blends the four texels round the place and gives channels in 0 to 1. The left texel stops one
// short of the edge so that a right neighbour exists: with width 5 and u = 1, fx is 4, x0 is 3 and
// the share is 1, which is the last texel. A texture one texel wide uses column 0 for both.
void SampleTexture(const Image& t, double u, double v, double out[3]) {
  const double fx = ClampedUnit(u) * (t.width - 1);
  const double fy = ClampedUnit(v) * (t.height - 1);
  const int x0 = std::min(static_cast<int>(fx), t.width - 2 < 0 ? 0 : t.width - 2);
  const int y0 = std::min(static_cast<int>(fy), t.height - 2 < 0 ? 0 : t.height - 2);
  const int x1 = std::min(x0 + 1, t.width - 1);
  const int y1 = std::min(y0 + 1, t.height - 1);
  const double ax = fx - x0;
  const double ay = fy - y0;
  const uint8_t* p00 = t.At(x0, y0);
  const uint8_t* p01 = t.At(x1, y0);
  const uint8_t* p10 = t.At(x0, y1);
  const uint8_t* p11 = t.At(x1, y1);
  for (int c = 0; c < 3; ++c) {
    const double top = p00[c] + (p01[c] - p00[c]) * ax;
    const double bottom = p10[c] + (p11[c] - p10[c]) * ax;
    out[c] = (top + (bottom - top) * ay) / 255.0;
  }
}

// A pixel on an edge belongs to the triangle when the edge is a top or a
// left edge (for the winding the renderer keeps).
bool OwnsEdge(double ex, double ey) { return ey > 0 || (ey == 0 && ex < 0); }

// Blurs along the rows and then along the columns, which equals a full two-dimensional Gaussian at
// far less work. The window reaches three sigmas: sigma 1.5 gives radius 5 and 11 weights. Beyond
// the border the edge pixel is repeated. sigma must be above 0.
void GaussianBlur(Image& image, double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0)));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = std::exp(-0.5 * (i / sigma) * (i / sigma));
    sum += kernel[i + radius];
  }
  // The weights must add up to 1, or the blur would change the picture's brightness.
  for (double& k : kernel) k /= sum;
  const int w = image.width;
  const int h = image.height;
  // The first pass is kept in doubles, so values are rounded to bytes just once, at the end.
  std::vector<double> tmp(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        double acc = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int xx = std::min(std::max(x + i, 0), w - 1);
          acc += kernel[i + radius] * image.At(xx, y)[c];
        }
        tmp[(static_cast<size_t>(y) * w + x) * 3 + c] = acc;
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        double acc = 0;
        for (int i = -radius; i <= radius; ++i) {
          const int yy = std::min(std::max(y + i, 0), h - 1);
          acc += kernel[i + radius] * tmp[(static_cast<size_t>(yy) * w + x) * 3 + c];
        }
        image.At(x, y)[c] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, acc + 0.5)));
      }
    }
  }
}

// Each colour byte gets its own draw, so the grain is coloured, not grey. The value is clamped
// before the cast because a byte would not hold results below 0 or above 255.
void AddNoise(Image& image, double sigma, uint64_t seed) {
  Random random(seed * 104729u + 5u);
  for (uint8_t& b : image.rgb) {
    const double v = b + sigma * random.Bell();
    b = static_cast<uint8_t>(std::min(255.0, std::max(0.0, v + 0.5)));
  }
}

// The pixel columns (or rows) first..last of a picture `size` wide that a
// span from `low` to `high` covers, found before any value becomes an int: a
// triangle may reach far beyond the picture. False when it covers none.
bool CoveredPixels(double low, double high, int size, int* first, int* last) {
  // Only pixel centres, at whole numbers, count: 2.3 to 5.7 covers 3 to 5, while 2.3 to 2.8 covers
  // none, as 3 is greater than 2.
  const double from = std::max(0.0, std::ceil(low));
  const double to = std::min(static_cast<double>(size - 1), std::floor(high));
  if (!(from <= to)) return false;
  *first = static_cast<int>(from);
  *last = static_cast<int>(to);
  return true;
}

}  // namespace

bool FacesPictureRight(const Camera& camera) {
  // The picture's x axis in world coordinates against the head's forward
  // direction (+z): above cos 45 degrees the face looks to the right.
  return camera.rotation[0][2] > 0.7071;
}

RenderResult Render(const std::vector<RenderMesh>& meshes, const Camera& camera,
                    const RenderSettings& settings) {
  RenderResult result;
  const int w = camera.width;
  const int h = camera.height;
  result.image = Image(w, h);
  FillBackground(result.image, settings);
  // Depth 0 and mesh id -1 mark pixels where no surface was drawn; the shading pass and the
  // visibility test rely on these marks.
  result.depth.assign(static_cast<size_t>(w) * h, 0.0f);
  result.meshIds.assign(static_cast<size_t>(w) * h, -1);
  // Nearer is larger: 1 / z for the pinhole, -z for the orthographic camera.
  thread_local std::vector<double> key;
  key.assign(static_cast<size_t>(w) * h, -1e30);
  // The lights in camera coordinates, mirrored for a right profile.
  std::vector<Vec3> lights;
  const bool mirrorLights = FacesPictureRight(camera);
  for (const Light& l : settings.lights) {
    Vec3 d = Normalised(l.direction);
    if (mirrorLights) d.x = -d.x;
    lights.push_back(d);
  }
  // The surface each pixel shows, shaded once the picture is drawn (the
  // ambient occlusion needs the whole depth picture): its colour, its
  // normal in camera coordinates and whether it is lit. Kept per thread
  // from picture to picture: a fresh picture's worth of memory costs more
  // than the drawing.
  thread_local std::vector<float> surfaceColours, surfaceNormals, ambientAccess;
  thread_local std::vector<uint8_t> litPixels;
  const size_t pixels = static_cast<size_t>(w) * h;
  // Colours and normals keep leftovers from the thread's previous picture. That does no harm in
  // the shading pass, which reads colours only where a mesh id was set and normals only where the
  // pixel is lit; the lit flags are therefore cleared each time.
  surfaceColours.resize(pixels * 3);
  surfaceNormals.resize(pixels * 3);
  litPixels.assign(pixels, 0);
  std::vector<ScreenVertex> screen;
  for (size_t m = 0; m < meshes.size(); ++m) {
    const RenderMesh& mesh = meshes[m];
    // Texture coordinates and normals are used only if there is one for each position; otherwise
    // the mesh's plain colour or the triangle's flat normal stands in.
    const bool hasUv = mesh.texture != nullptr && mesh.uvs.size() == mesh.positions.size();
    const bool hasNormals = mesh.normals.size() == mesh.positions.size();
    screen.assign(mesh.positions.size(), ScreenVertex());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      ScreenVertex& s = screen[i];
      s.valid = camera.Project(mesh.positions[i], &s.x, &s.y, &s.z) && s.z > 0.5 &&
                std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
    }
    for (const auto& tri : mesh.triangles) {
      const ScreenVertex& a = screen[tri[0]];
      const ScreenVertex& b = screen[tri[1]];
      const ScreenVertex& c = screen[tri[2]];
      if (!a.valid || !b.valid || !c.valid) continue;
      // Twice the signed area. With y pointing down, the corners (0,0), (0,4), (4,0) give -16 and
      // are drawn; the reverse order gives 16 and is skipped.
      const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (area >= 0) continue;  // seen from behind, or degenerate
      int x0, x1, y0, y1;
      if (!CoveredPixels(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), w, &x0, &x1) ||
          !CoveredPixels(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), h, &y0, &y1)) {
        continue;
      }
      // Edge functions, each positive inside (area < 0 flips them).
      const ScreenVertex* v[3] = {&a, &b, &c};
      double ex[3], ey[3];
      bool owns[3];
      // Edge e lies opposite corner e, so its function becomes that corner's weight. The
      // directions are negated for the ownership test to suit the negative winding. Two triangles
      // sharing an edge run along it in opposite directions, so a pixel exactly on it goes to one
      // of them, without a gap or a double draw.
      for (int e = 0; e < 3; ++e) {
        const ScreenVertex& p = *v[(e + 1) % 3];
        const ScreenVertex& q = *v[(e + 2) % 3];
        ex[e] = q.x - p.x;
        ey[e] = q.y - p.y;
        owns[e] = OwnsEdge(-ex[e], -ey[e]);
      }
      const double inverseArea = 1.0 / -area;
      const double iz[3] = {1.0 / a.z, 1.0 / b.z, 1.0 / c.z};
      const Vec3 n[3] = {hasNormals ? mesh.normals[tri[0]] : Vec3{},
                         hasNormals ? mesh.normals[tri[1]] : Vec3{},
                         hasNormals ? mesh.normals[tri[2]] : Vec3{}};
      Vec3 flat{};
      if (!hasNormals) {
        flat = Normalised(Cross(mesh.positions[tri[1]] - mesh.positions[tri[0]],
                                mesh.positions[tri[2]] - mesh.positions[tri[0]]));
      }
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          double bary[3];
          bool inside = true;
          for (int e = 0; e < 3; ++e) {
            const ScreenVertex& p = *v[(e + 1) % 3];
            // Cross of the edge with the pixel: negative inside for area < 0.
            const double f = -(ex[e] * (y - p.y) - ey[e] * (x - p.x));
            if (f < 0 || (f == 0 && !owns[e])) {
              inside = false;
              break;
            }
            // For the corners (0,0), (0,4), (4,0) and pixel (1,1) the functions are 8, 4 and 4;
            // divided by 16 they give the weights 0.5, 0.25 and 0.25.
            bary[e] = f * inverseArea;
          }
          if (!inside) continue;
          double weights[3];
          double z;
          if (camera.orthographic) {
            for (int e = 0; e < 3; ++e) weights[e] = bary[e];
            z = bary[0] * a.z + bary[1] * b.z + bary[2] * c.z;
          } else {
            // In perspective 1 / z, not z, changes evenly across the picture. Halfway between
            // depths 50 and 100 it is 0.015, so z is about 66.7 and the nearer corner weighs two
            // thirds. Plain screen weights would make textures swim.
            const double sum = bary[0] * iz[0] + bary[1] * iz[1] + bary[2] * iz[2];
            for (int e = 0; e < 3; ++e) weights[e] = bary[e] * iz[e] / sum;
            z = 1.0 / sum;
          }
          const size_t at = static_cast<size_t>(y) * w + x;
          // A bias larger than the depth still draws the mesh in front.
          const double biased = std::max(z - mesh.depthBias, 0.01);
          const double k = camera.orthographic ? -biased : 1.0 / biased;
          // On equal keys the surface drawn first stays, so the order of the meshes matters where
          // they coincide.
          if (k <= key[at]) continue;
          key[at] = k;
          // The true depth is stored, not the biased one: the bias decides only which mesh wins,
          // and occlusion and visibility work with real distances.
          result.depth[at] = static_cast<float>(z);
          // The id is the mesh's index in 16 bits with the negative values kept for the
          // background, so indices must not exceed 32767.
          result.meshIds[at] = static_cast<int16_t>(m);
          double colour[3] = {mesh.colour.r, mesh.colour.g, mesh.colour.b};
          if (hasUv) {
            double u = 0, vv = 0;
            for (int e = 0; e < 3; ++e) {
              u += weights[e] * mesh.uvs[tri[e]][0];
              vv += weights[e] * mesh.uvs[tri[e]][1];
            }
            SampleTexture(*mesh.texture, u, vv, colour);
          }
          for (int c = 0; c < 3; ++c) surfaceColours[at * 3 + c] = static_cast<float>(colour[c]);
          litPixels[at] = mesh.lit ? 1 : 0;
          if (mesh.lit) {
            const Vec3 normal = hasNormals ? n[0] * weights[0] + n[1] * weights[1] + n[2] * weights[2] : flat;
            const auto& r = camera.rotation;
            // The normal is turned into camera coordinates, where the lights are, and scaled to
            // length 1, since a blend of unit normals is usually shorter.
            const Vec3 seen = Normalised(Vec3{r[0][0] * normal.x + r[0][1] * normal.y + r[0][2] * normal.z,
                                              r[1][0] * normal.x + r[1][1] * normal.y + r[1][2] * normal.z,
                                              r[2][0] * normal.x + r[2][1] * normal.y + r[2][2] * normal.z});
            surfaceNormals[at * 3] = static_cast<float>(seen.x);
            surfaceNormals[at * 3 + 1] = static_cast<float>(seen.y);
            surfaceNormals[at * 3 + 2] = static_cast<float>(seen.z);
          }
        }
      }
    }
  }
  const bool occlusion = settings.occlusionStrength > 0;
  if (occlusion) {
    OcclusionInput input;
    input.depth = &result.depth;
    input.normals = &surfaceNormals;
    input.lit = &litPixels;
    AmbientAccess(input, camera, settings.occlusionRadius, settings.occlusionStrength, &ambientAccess);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y) * w + x;
      if (result.meshIds[at] < 0) continue;
      double shade = 1.0;
      if (litPixels[at]) {
        const Vec3 normal{surfaceNormals[at * 3], surfaceNormals[at * 3 + 1], surfaceNormals[at * 3 + 2]};
        // Occlusion dims only the ambient part. With ambient 0.3, access 0.5 and one light of
        // intensity 0.6 at d = 0.8, the shade is 0.15 + 0.48 = 0.63. Unlit pixels keep shade 1 and
        // so their own colour.
        shade = settings.ambient * (occlusion ? ambientAccess[at] : 1.0);
        // The turned lights were stored in the order of settings.lights, so one index serves
        // direction and intensity. A light behind the surface adds nothing rather than taking
        // light away.
        for (size_t l = 0; l < lights.size(); ++l) {
          const double d = Dot(normal, lights[l]);
          if (d > 0) shade += d * settings.lights[l].intensity;
        }
      }
      const float* colour = &surfaceColours[at * 3];
      result.image.Set(x, y, Rgb{colour[0] * shade, colour[1] * shade, colour[2] * shade});
    }
  }
  // Blur runs before noise; the other way round it would smooth the grain away.
  if (settings.blur > 0) GaussianBlur(result.image, settings.blur);
  if (settings.noise > 0) AddNoise(result.image, settings.noise, settings.seed);
  return result;
}

// Compares the point's own depth with what was drawn around its pixel. A point that fails to
// project or falls outside the picture is not visible.
bool IsVisible(const RenderResult& result, const Camera& camera, Vec3 world, double tolerance) {
  double x, y, z;
  if (!camera.Project(world, &x, &y, &z)) return false;
  const double nearestX = std::floor(x + 0.5);
  const double nearestY = std::floor(y + 0.5);
  // The range is tested on doubles before the casts, as a far-off value may not fit an int;
  // written as a negation, the test also turns away values that are not numbers.
  if (!(nearestX >= 0 && nearestY >= 0 && nearestX < camera.width && nearestY < camera.height)) {
    return false;
  }
  const int px = static_cast<int>(nearestX);
  const int py = static_cast<int>(nearestY);
  // The nearest depth round the point: the surface that holds it may have
  // drawn a neighbouring pixel only.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int qx = std::min(std::max(px + dx, 0), camera.width - 1);
      const int qy = std::min(std::max(py + dy, 0), camera.height - 1);
      const float d = result.depth[static_cast<size_t>(qy) * camera.width + qx];
      // One fitting pixel of the nine is enough, and a pixel without a surface counts as a clear
      // view. With tolerance 0.15 and the point at 60, a surface at 59.9 lets it show, while nine
      // pixels at 59.8 hide it.
      if (d == 0.0f || d >= z - tolerance) return true;
    }
  }
  return false;
}

}  // namespace synth
