#include "synthhead/head_builder.h"

#include "synthhead/ear_mesh.h"

#include <algorithm>

#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "synthhead/feature_directions.h"
#include "synthhead/synth_random.h"

namespace synth {

namespace {

double Gauss(double d) { return std::exp(-d * d); }

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// 0 outside, 1 inside, a soft edge of `soft` around the boundary where
// `signedInside` (positive inside) crosses 0.
double Soft(double signedInside, double soft) { return Clamp01(0.5 + signedInside / soft); }

uint32_t PaddedTag(const std::string& id) {
  char padded[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < id.size() && i < 4; ++i) padded[i] = id[i];
  return MakeTag(padded);
}

std::string Unpadded(uint32_t tag) {
  std::string id(reinterpret_cast<const char*>(&tag), 4);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  return id;
}

// Piecewise-linear function of |phi| through the knots.
double Knots(const double (*knots)[2], int count, double ap) {
  if (ap <= knots[0][0]) return knots[0][1];
  for (int i = 1; i < count; ++i) {
    if (ap <= knots[i][0]) {
      const double t = (ap - knots[i - 1][0]) / (knots[i][0] - knots[i - 1][0]);
      return knots[i - 1][1] + (knots[i][1] - knots[i - 1][1]) * t;
    }
  }
  return knots[count - 1][1];
}

// The eye's lids at canonical |phi| (11 .. 29 degrees; t = 0 at the outer
// corner).
double UpperLid(double ap) { return 73.0 - 3.5 * std::sin(kPi * (29.0 - ap) / 18.0); }
double LowerLid(double ap) { return 73.0 + 2.5 * std::sin(kPi * (29.0 - ap) / 18.0); }

// The mouth line and the lips' outer edges; the mouth is 14 degrees wide to
// each side.
double MouthLine(double ap) { return 105.5 + 0.004 * ap * ap; }

Rgb EyePaint(const Person& person, double theta, double ap, Rgb skin) {
  if (ap < 9.0 || ap > 31.0 || theta < 62.0 || theta > 80.0) return skin;
  Rgb c = skin;
  // Shadow of the socket, darker toward the nose.
  c = Scale(c, 1.0 - 0.10 * Gauss((theta - 72.0) / 5.0) * Gauss((ap - 18.0) / 9.0));
  if (ap <= 11.0 || ap >= 29.0) return c;
  const double upper = UpperLid(ap);
  const double lower = LowerLid(ap);
  // Lid crease above the upper lid.
  c = Scale(c, 1.0 - 0.12 * Gauss((theta - (upper - 2.4)) / 0.45));
  if (theta < upper - 1.0 || theta > lower + 0.8) return c;
  // Lashes along the upper lid, a darker rim along the lower one.
  const double lash = Soft(theta - (upper - 0.9), 0.4) * Soft(upper + 0.25 - theta, 0.3);
  const double lowerRim = Soft(theta - (lower - 0.2), 0.3) * Soft(lower + 0.6 - theta, 0.3);
  if (theta > upper + 0.2 && theta < lower - 0.15) {
    // The open eye: white, iris, pupil, a highlight.
    const double d = std::sqrt(((theta - 72.6) / 2.9) * ((theta - 72.6) / 2.9) +
                               ((ap - 20.0) / 4.2) * ((ap - 20.0) / 4.2));
    Rgb eye = Mix(Rgb{0.93, 0.90, 0.87}, Rgb{0.85, 0.62, 0.58},
                  0.35 * Gauss((ap - 12.0) / 1.5) + 0.2 * Gauss((ap - 28.0) / 1.5));
    if (d < 1.0) {
      const double streak = 0.85 + 0.3 * HashUnit(static_cast<int32_t>(std::atan2(theta - 72.6, ap - 20.0) * 20.0), 7, person.textureSeed);
      Rgb iris = Scale(person.iris, streak * (0.75 + 0.35 * d));
      iris = Mix(iris, Rgb{0.05, 0.04, 0.04}, Soft(d - 0.86, 0.1));
      eye = Mix(iris, Rgb{0.03, 0.03, 0.03}, Soft(0.40 - d, 0.06));
      const double glint = std::sqrt(((theta - 71.6) / 0.5) * ((theta - 71.6) / 0.5) +
                                     ((ap - 19.0) / 0.7) * ((ap - 19.0) / 0.7));
      eye = Mix(eye, Rgb{0.97, 0.97, 0.97}, Soft(1.0 - glint, 0.4));
    } else {
      eye = Mix(eye, Scale(eye, 0.7), Soft(1.2 - d, 0.3) * 0.5);
    }
    // The upper lid shades the top of the eye.
    eye = Scale(eye, 0.65 + 0.35 * Clamp01((theta - upper) / 1.6));
    c = Mix(c, eye, Soft(theta - (upper + 0.2), 0.3) * Soft(lower - 0.15 - theta, 0.3));
  }
  c = Mix(c, Rgb{0.05, 0.04, 0.04}, 0.92 * lash);
  c = Mix(c, Scale(c, 0.55), lowerRim);
  return c;
}

Rgb BrowPaint(const Person& person, double theta, double ap, Rgb c) {
  if (ap < 7.0 || ap > 34.0) return c;
  const double t = (ap - 9.0) / 22.0;  // 0 inner .. 1 outer
  const double centre = 64.0 - 3.2 * std::sin(kPi * Clamp01(t) * 0.85);
  const double half = (1.1 - 0.45 * Clamp01(t)) * person.browThickness;
  const double across = std::fabs(theta - centre) / half;
  const double along = Soft(ap - 9.0, 1.2) * Soft(31.5 - ap, 1.5);
  const double hairs =
      0.75 + 0.25 * HashUnit(static_cast<int32_t>(ap * 6.0), static_cast<int32_t>(theta * 2.0), person.textureSeed + 11);
  const double density = Soft(1.0 - across, 0.35) * along * hairs;
  return Mix(c, person.brow, 0.9 * density);
}

Rgb MouthPaint(const Person& person, double theta, double ap, Rgb c) {
  if (ap > 17.0 || theta < 99.0 || theta > 112.0) return c;
  const double line = MouthLine(ap);
  const double width = Soft(14.0 - ap, 0.8);
  const double taper = std::sqrt(Clamp01(1.0 - (ap / 14.5) * (ap / 14.5)));
  const double cupid = 0.7 * Gauss((ap - 2.6) / 2.2) - 0.5 * Gauss(ap / 1.2);
  const double top = line - (2.9 + cupid) * taper - 0.15;
  const double bottom = line + 3.9 * taper + 0.1;
  const double inLip = Soft(theta - top, 0.35) * Soft(bottom - theta, 0.45) * width;
  Rgb lip = person.lip;
  // The lower lip is lighter in its middle, the upper one darker.
  lip = theta < line ? Scale(lip, 0.88) : Scale(lip, 1.0 + 0.08 * Gauss((theta - (line + 2.0)) / 1.2));
  c = Mix(c, lip, inLip);
  // The shadow under the lower lip.
  c = Scale(c, 1.0 - 0.10 * Gauss((theta - (bottom + 0.9)) / 0.9) * Soft(12.0 - ap, 2.0));
  // The dark mouth line.
  const double mouth = Soft(0.45 * (0.4 + 0.6 * taper) - std::fabs(theta - line), 0.25) *
                       Soft(14.5 - ap, 0.6);
  return Mix(c, Rgb{0.16, 0.07, 0.07}, 0.95 * mouth);
}

Rgb NosePaint(double theta, double ap, Rgb c) {
  if (theta < 84.0 || theta > 98.0 || ap > 14.0) return c;
  // Nostrils.
  const double nostril = std::sqrt(((theta - 93.6) / 1.0) * ((theta - 93.6) / 1.0) +
                                   ((ap - 4.6) / 1.9) * ((ap - 4.6) / 1.9));
  c = Mix(c, Scale(Mix(c, Rgb{0.25, 0.10, 0.08}, 0.5), 0.35), Soft(1.0 - nostril, 0.35));
  // The crease round the wing.
  const double crease = std::sqrt(((theta - 91.0) / 3.6) * ((theta - 91.0) / 3.6) +
                                  ((ap - 8.5) / 4.2) * ((ap - 8.5) / 4.2));
  c = Scale(c, 1.0 - 0.22 * Gauss((crease - 1.0) / 0.12) * (theta < 95.0 ? 1.0 : 0.3));
  return c;
}

Rgb EarPaint(double theta, double ap, Rgb c) {
  const double d = EarDistance(theta, ap);
  if (d > 1.4) return c;
  // The ear a little redder, the lobe more.
  c = Mix(c, Rgb{0.75, 0.40, 0.38},
          (0.10 + 0.08 * Gauss((theta - 93.0) / 3.0)) * Soft(1.0 - d, 0.1));
  // The bowl in front of the middle, toward the face, darker; the fold
  // inside the rim follows the rim round the top, the back and the lobe and
  // fades out toward the face, where the ear joins the cheek: seen from the
  // side the ear is a C open to the front, not rings. A shadow where the
  // rim meets the head goes all round: it is the ear's outline.
  const double down = (theta - kEarTheta) / kEarRadiusTheta;
  const double back = (ap - kEarPhi) / kEarRadiusPhi;
  const double bowl = std::sqrt(((down - 0.1) / 0.45) * ((down - 0.1) / 0.45) +
                                ((back + 0.2) / 0.4) * ((back + 0.2) / 0.4));
  c = Scale(c, 1.0 - 0.25 * Soft(1.0 - bowl, 0.5));
  const double rim = d > 1e-6 ? Clamp01(0.3 + 0.7 * back / d) : 0.3;
  c = Scale(c, 1.0 - 0.18 * rim * Gauss((d - 0.75) / 0.12));
  return Scale(c, 1.0 - 0.35 * Gauss((d - 1.0) / 0.07));
}

}  // namespace

double JawLine(double phi) {
  // Through "FB  " (128 at the middle) and "JW22"/"JW23" (116 at 50
  // degrees), rising under the ears.
  const double knots[][2] = {{0, 128}, {22, 125}, {40, 120.5}, {50, 116}, {72, 110}, {90, 102}, {110, 96}};
  return Knots(knots, 7, std::fabs(phi));
}

double HairBottom(const Person& person, double phi) {
  const double front = 41.0 + person.hairline;
  const double ap = std::fabs(phi);
  if (person.hairStyle == HairStyle::kShort) {
    const double knots[][2] = {{0, front}, {35, front + 2}, {55, front + 4}, {68, 62},
                               {80, 78}, {90, 71}, {108, 96}, {180, 114}};
    return Knots(knots, 8, ap);
  }
  if (person.hairStyle == HairStyle::kLong) {
    // Long hair is tucked behind the ears: from the temple it runs back
    // across the ear (which stands out through it) and down behind it, so
    // that from the side the cheek shows up to the ear, as on most
    // long-haired people's profiles.
    const double knots[][2] = {{0, front},  {32, front + 3}, {55, front + 5}, {68, 66},
                               {84, 72},    {106, 126},      {180, 140}};
    return Knots(knots, 7, ap);
  }
  return 0.0;
}

Rgb SkinPaint(const Person& person, double theta, double phi, bool scalp) {
  const double ap = std::fabs(phi);
  Rgb c = person.skin;
  // Redder cheeks, nose tip and ears; a darker neck under the jaw.
  c = Mix(c, Rgb{0.80, 0.38, 0.36}, 0.10 * Gauss((theta - 92.0) / 8.0) * Gauss((ap - 35.0) / 10.0));
  c = Mix(c, Rgb{0.80, 0.38, 0.36}, 0.07 * Gauss((theta - 88.0) / 3.0) * Gauss(phi / 4.0));
  c = Scale(c, 1.0 - 0.12 * Clamp01((theta - 124.0) / 10.0) * (0.6 + 0.4 * std::cos(Radians(phi))));
  // The jaw's shadow on the neck: a clear line under the chin and the jaw.
  // It ends under the ear, where the jaw turns up: behind it the neck is
  // lit like the cheek (seen from the side a shadow running on round the
  // back of the head reads as a band across the nape).
  const double underTheJaw = Clamp01((100.0 - ap) / 10.0);
  c = Scale(c, 1.0 - 0.20 * underTheJaw * Soft(theta - JawLine(phi), 0.8));
  // Shadows under the eyes and along the creases from the nose to the mouth.
  c = Scale(c, 1.0 - 0.06 * Gauss((theta - 78.0) / 1.8) * Gauss((ap - 20.0) / 7.0));
  {
    const double t = Clamp01((theta - 92.0) / 18.0);
    const double crease = 13.0 + 13.0 * t;
    c = Scale(c, 1.0 - 0.09 * Gauss((ap - crease) / 0.9) * (theta > 92.0 && theta < 112.0 ? 1.0 : 0.0));
  }
  c = EyePaint(person, theta, ap, c);
  c = BrowPaint(person, theta, ap, c);
  c = NosePaint(theta, ap, c);
  c = MouthPaint(person, theta, ap, c);
  c = EarPaint(theta, ap, c);
  // The scalp under the hair.
  if (scalp && person.hairStyle != HairStyle::kNone) {
    const double bottom = HairBottom(person, phi);
    c = Mix(c, Scale(person.hair, 0.8), 0.9 * Soft(bottom - 0.5 - theta, 2.0));
  }
  return c;
}

const NamedPoint* SynthHead::Find(const std::string& id) const {
  for (const NamedPoint& p : points) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const std::vector<NamedPoint>& FundDirections() {
  static const std::vector<NamedPoint> directions = [] {
    QVSG_FPCOORDS right;
    right.setCollection(MakeTag("FUND"));
    for (const FeaturePointDirection& d : RightAndMiddleFeaturePoints()) {
      right.setPoint(PaddedTag(d.id), static_cast<float>(d.theta), static_cast<float>(d.phi), 0.0f, 1.0f);
    }
    QVSG_FPCOORDS mirrored;
    mirrored.copyMirrored(right);
    std::vector<NamedPoint> out;
    for (int32_t i = 0; i < right.getNumPoints(); ++i) {
      float t, p, z, w;
      NamedPoint n;
      n.id = Unpadded(right.getPointId(static_cast<uint32_t>(i)));
      if (right.getPointAt(static_cast<uint32_t>(i), &t, &p, &z, &w)) {
        n.theta = t;
        n.phi = p;
      } else if (mirrored.getPointAt(static_cast<uint32_t>(i), &t, &p, &z, &w)) {
        n.theta = t;
        n.phi = -p;
      } else {
        continue;  // a point without a place stays out; the tests count them
      }
      out.push_back(n);
    }
    return out;
  }();
  return directions;
}

void GridTriangles(RenderMesh& mesh, int segments, int rows, bool poleAtTop) {
  const int columns = segments + 1;
  for (int k = 0; k < rows; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int32_t p00 = k * columns + j;
      const int32_t p01 = p00 + 1;
      const int32_t p10 = p00 + columns;
      const int32_t p11 = p10 + 1;
      // With a pole, row 0 is the top: one triangle per cell fans round it.
      // The cells' diagonals mirror at the middle line, so the mesh is
      // symmetric.
      if (k == 0 && poleAtTop) {
        mesh.triangles.push_back({p00, p10, p11});
      } else if (2 * j < segments) {
        mesh.triangles.push_back({p00, p10, p11});
        mesh.triangles.push_back({p00, p11, p01});
      } else {
        mesh.triangles.push_back({p00, p10, p01});
        mesh.triangles.push_back({p01, p10, p11});
      }
    }
  }
}

RenderMesh SurfaceGrid(const HeadSurface& surface, int segments, int rings, int neckRings) {
  RenderMesh mesh;
  for (int k = 0; k <= rings + neckRings; ++k) {
    const double theta = kNeckTheta * k / rings;
    for (int j = 0; j <= segments; ++j) {
      const double phi = -180.0 + 360.0 * j / segments;
      mesh.positions.push_back(surface.At(theta, phi));
      mesh.normals.push_back(surface.NormalAt(theta, phi));
      mesh.uvs.push_back({CylinderU(phi), CylinderV(theta)});
    }
  }
  GridTriangles(mesh, segments, rings + neckRings, true);
  return mesh;
}

Vec3 PointOnGrid(const RenderMesh& grid, int segments, int rings, double theta, double phi) {
  const double fk = std::min(std::max(theta / kNeckTheta * rings, 0.0), rings - 1e-9);
  const double fj = std::min(std::max((phi + 180.0) / 360.0 * segments, 0.0), segments - 1e-9);
  const int k = static_cast<int>(fk);
  const int j = static_cast<int>(fj);
  const double b = fk - k;
  const double a = fj - j;
  const int columns = segments + 1;
  const Vec3 p00 = grid.positions[k * columns + j];
  const Vec3 p01 = grid.positions[k * columns + j + 1];
  const Vec3 p10 = grid.positions[(k + 1) * columns + j];
  const Vec3 p11 = grid.positions[(k + 1) * columns + j + 1];
  if (2 * j < segments) {
    if (b >= a) return p00 + (p10 - p00) * b + (p11 - p10) * a;
    return p00 + (p01 - p00) * a + (p11 - p01) * b;
  }
  if (a + b <= 1.0) return p00 + (p01 - p00) * a + (p10 - p00) * b;
  return p11 + (p10 - p11) * (1.0 - a) + (p01 - p11) * (1.0 - b);
}

namespace {

std::shared_ptr<Image> PaintSkin(const Person& person, int size, bool scalp) {
  auto image = std::make_shared<Image>(size, size);
  const double topRow = kCylinderTopRow / 511.0 * (size - 1);
  for (int y = 0; y < size; ++y) {
    const double v = static_cast<double>(y) / (size - 1);
    const double theta = (v * 511.0 - kCylinderTopRow) / (511.0 - kCylinderTopRow) * kNeckTheta;
    for (int x = 0; x < size; ++x) {
      const double phi = (static_cast<double>(x) / (size - 1) - 0.5) * 360.0;
      Rgb c = y < topRow ? person.skin : SkinPaint(person, std::max(theta, 0.0), phi, scalp);
      // Fine grain and a slow mottle.
      const double grain = 0.97 + 0.06 * HashUnit(x, y, person.textureSeed);
      image->Set(x, y, Scale(c, grain));
    }
  }
  return image;
}

std::shared_ptr<Image> PaintHair(const Person& person, int size) {
  auto image = std::make_shared<Image>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Strands run down the head: long streaks of varying brightness.
      const double strand = HashUnit(x, y / 9, person.textureSeed + 5);
      const double strand2 = HashUnit(x / 3, y / 23, person.textureSeed + 6);
      const double shine = 0.70 + 0.30 * strand + 0.25 * strand2;
      image->Set(x, y, Scale(person.hair, shine));
    }
  }
  return image;
}

}  // namespace

double HairLift(const Person& person, double theta) {
  return person.hairStyle == HairStyle::kLong ? 0.55 + 1.1 * (theta / 140.0) * (theta / 140.0)
                                              : 0.35 + 0.3 * theta / 110.0;
}

namespace {

RenderMesh HairMesh(const HeadSurface& surface, const Person& person, int segments, int rings) {
  RenderMesh mesh;
  mesh.name = "hgr1";
  for (int k = 0; k <= rings; ++k) {
    for (int j = 0; j <= segments; ++j) {
      const double phi = -180.0 + 360.0 * j / segments;
      const double theta = HairBottom(person, phi) * k / rings;
      const double lift = HairLift(person, theta);
      const Vec3 n = surface.NormalAt(theta, phi);
      mesh.positions.push_back(surface.At(theta, phi) + n * lift);
      mesh.normals.push_back(n);
      mesh.uvs.push_back({CylinderU(phi), CylinderV(theta)});
    }
  }
  GridTriangles(mesh, segments, rings, true);
  return mesh;
}

RenderMesh EyeballMesh(const HeadSurface& surface, double side, int segments, int rings) {
  RenderMesh mesh;
  mesh.name = side > 0 ? "eylw" : "eyrw";
  const Vec3 centre = surface.EyeCentre(side);
  const double r = HeadSurface::kEyeRadius;
  const int columns = segments + 1;
  for (int k = 0; k <= rings; ++k) {
    const double a = kPi * k / rings;  // 0 at the front pole
    for (int j = 0; j <= segments; ++j) {
      const double b = 2.0 * kPi * j / segments;
      const Vec3 n{std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a)};
      mesh.positions.push_back(centre + n * r);
      mesh.normals.push_back(n);
      // The iris picture in the corner of the map above the head's rows.
      const double rr = 0.5 * a / kPi;
      mesh.uvs.push_back({0.12 + 0.22 * rr * std::cos(b), 0.12 + 0.22 * rr * std::sin(b)});
    }
  }
  for (int k = 0; k < rings; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int32_t p00 = k * columns + j;
      const int32_t p10 = p00 + columns;
      // Outward: from the front pole down the rings, around by b.
      mesh.triangles.push_back({p00, p10 + 1, p00 + 1});
      mesh.triangles.push_back({p00, p10, p10 + 1});
    }
  }
  return mesh;
}

// The top of the body: rings of ellipses from inside the neck's lower end
// out to the shoulders and down, centred a little behind the neck.
RenderMesh ShouldersMesh(const Person& person, double neckBottom) {
  RenderMesh mesh;
  mesh.name = "body";
  mesh.colour = person.clothing;
  const double rings[][3] = {{neckBottom + 1.0, 4.9, 5.2}, {neckBottom - 1.0, 8.0, 6.5},
                             {neckBottom - 3.0, 14.0, 9.0}, {neckBottom - 5.0, 18.0, 10.5},
                             {neckBottom - 9.0, 20.0, 11.0}, {neckBottom - 40.0, 20.5, 11.2}};
  const int segments = 48;
  for (const auto& ring : rings) {
    for (int j = 0; j <= segments; ++j) {
      const double a = Radians(-180.0 + 360.0 * j / segments);
      mesh.positions.push_back({ring[1] * std::sin(a), ring[0], -1.2 + ring[2] * std::cos(a)});
    }
  }
  GridTriangles(mesh, segments, 5, false);
  ComputeVertexNormals(mesh);
  return mesh;
}

void PaintIris(const Person& person, Image& image) {
  const int size = image.width;
  for (int y = 0; y < size / 4; ++y) {
    for (int x = 0; x < size / 4; ++x) {
      const double dx = (static_cast<double>(x) / (size - 1) - 0.12) / 0.11;
      const double dy = (static_cast<double>(y) / (size - 1) - 0.12) / 0.11;
      const double d = std::sqrt(dx * dx + dy * dy);
      Rgb c{0.93, 0.90, 0.87};
      if (d < 0.48) c = Scale(person.iris, 0.8 + 0.4 * d);
      if (d < 0.2) c = Rgb{0.03, 0.03, 0.03};
      image.Set(x, y, c);
    }
  }
}

}  // namespace

SynthHead BuildHead(const Person& person, const HeadOptions& options) {
  SynthHead head;
  head.person = person;
  const HeadSurface surface(person);
  head.skinTexture = PaintSkin(person, options.textureSize, true);
  RenderMesh skin = SurfaceGrid(surface, options.segments, options.rings, options.neckRings);
  skin.name = "henw";
  skin.texture = head.skinTexture;
  skin.colour = person.skin;
  skin.isSkin = true;
  const bool earsOut = EarsThroughHair(person);
  for (const NamedPoint& d : FundDirections()) {
    NamedPoint p = d;
    p.position = PointOnGrid(skin, options.segments, options.rings, d.theta, d.phi);
    p.normal = surface.NormalAt(d.theta, d.phi);
    // Points on a standing-out ear lie on its surface.
    if (earsOut && EarDistance(d.theta, std::fabs(d.phi)) <= kEarEdge) {
      p.position = surface.At(d.theta, d.phi) + p.normal * EarLift(person, d.theta);
    }
    head.points.push_back(p);
  }
  if (options.shoulders && options.neckRings > 0) {
    double neckBottom = 1e9;
    for (const Vec3& p : skin.positions) neckBottom = std::min(neckBottom, p.y);
    head.meshes.push_back(ShouldersMesh(person, neckBottom));
  }
  head.meshes.push_back(std::move(skin));
  if (person.hairStyle != HairStyle::kNone) {
    head.hairTexture = PaintHair(person, 512);
    RenderMesh hair = HairMesh(surface, person, options.segments / 2, options.rings / 2);
    hair.texture = head.hairTexture;
    hair.colour = person.hair;
    head.meshes.push_back(std::move(hair));
  }
  if (earsOut) {
    for (RenderMesh& ear : EarMeshes(surface, person)) head.meshes.push_back(std::move(ear));
  }
  if (options.eyeballs) {
    PaintIris(person, *head.skinTexture);
    for (const double side : {1.0, -1.0}) {
      RenderMesh eye = EyeballMesh(surface, side, 24, 16);
      eye.texture = head.skinTexture;
      eye.colour = Rgb{0.9, 0.9, 0.9};
      head.meshes.push_back(std::move(eye));
    }
  }
  return head;
}

}  // namespace synth
