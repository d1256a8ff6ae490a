/*
 * Builds triangle meshes from formulas: the head surface is a bumpy ellipsoid sampled by angle,
 * while spheres, bands, tubes and discs have formulas of their own. Builders lay down positions
 * and wedges first, then triangles that index the wedges, and call ComputeNormals last, because it
 * reads all three. Triangles are wound so that the cross product of their edges points out of the
 * surface; a change in row or column order would turn the normals inward.
 */
#include "make-sample-data/sample_geometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A Gaussian hill: 1 at (t0, p0), about 0.37 one width away along either angle. phi is not
// wrapped, so 270 and -90 degrees give different values; callers should stay within -180 to 180.
double Bump(double theta, double phi, double t0, double p0, double st, double sp) {
  const double dt = (theta - t0) / st;
  const double dp = (phi - p0) / sp;
  return std::exp(-(dt * dt + dp * dp));
}

// Appends the triangles of a grid of (rows + 1) x (cols + 1) wedges that
// start at `first`, row by row; a triangle's normal is the row direction
// crossed with the column direction.
void GridTriangles(SampleMesh& mesh, int32_t first, int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int32_t a = first + r * (cols + 1) + c;
      const int32_t b = a + 1;
      const int32_t d = a + (cols + 1);
      const int32_t e = d + 1;
      mesh.triangles.push_back({a, d, b});
      mesh.triangles.push_back({b, d, e});
    }
  }
}

// Adds one position with one wedge on it and returns the wedge index, which is what triangles
// store. Points added twice stay separate vertices, so ComputeNormals does not smooth between
// them.
int32_t AddVertex(SampleMesh& mesh, Vec3 p, double u, double v) {
  mesh.positions.push_back(p);
  SampleWedge w;
  w.vertex = static_cast<int32_t>(mesh.positions.size() - 1);
  w.u = u;
  w.v = v;
  mesh.wedges.push_back(w);
  return static_cast<int32_t>(mesh.wedges.size() - 1);
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 Normalised(Vec3 a) {
  const double length = std::sqrt(Dot(a, a));
  return length > 0 ? a * (1.0 / length) : a;
}

// Two offsets are needed because wedges index positions while triangles index wedges, and the
// counts differ in a mesh with seam wedges. Both are taken before anything is added.
void SampleMesh::Append(const SampleMesh& other) {
  const int32_t vertexBase = static_cast<int32_t>(positions.size());
  const int32_t wedgeBase = static_cast<int32_t>(wedges.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  for (SampleWedge w : other.wedges) {
    w.vertex += vertexBase;
    wedges.push_back(w);
  }
  for (const auto& t : other.triangles) {
    triangles.push_back({t[0] + wedgeBase, t[1] + wedgeBase, t[2] + wedgeBase});
  }
}

void SampleMesh::ComputeNormals() {
  std::vector<Vec3> normals(positions.size());
  for (const auto& t : triangles) {
    const Vec3 a = positions[wedges[t[0]].vertex];
    const Vec3 b = positions[wedges[t[1]].vertex];
    const Vec3 c = positions[wedges[t[2]].vertex];
    // Left unnormalised: its length is twice the triangle's area, which gives the area weighting,
    // and a triangle without area adds nothing.
    const Vec3 n = Cross(b - a, c - a);
    for (int32_t corner : t) {
      // Summed per position, not per wedge, so the two wedges of a seam vertex get the same normal
      // and the seam does not show in the shading.
      Vec3& sum = normals[wedges[corner].vertex];
      sum = sum + n;
    }
  }
  for (SampleWedge& w : wedges) w.normal = Normalised(normals[w.vertex]);
}

double HeadSurface::Radius(double theta, double phi) const {
  double r = 1.0;
  // Nose: a ridge from the brow to a tip, largest at the tip.
  r += 0.23 * shape_.nose * Bump(theta, phi, 86.0, 0.0, 7.0, 6.0);
  r += 0.08 * shape_.nose * Bump(theta, phi, 76.0, 0.0, 8.0, 5.0);
  // Brow ridge, eye sockets, cheeks, lips, chin, ears.
  r += 0.03 * (Bump(theta, phi, 63.0, -20.0, 5.0, 14.0) + Bump(theta, phi, 63.0, 20.0, 5.0, 14.0));
  r -= 0.03 * (Bump(theta, phi, 72.0, -20.0, 5.0, 8.0) + Bump(theta, phi, 72.0, 20.0, 5.0, 8.0));
  r += 0.02 * (Bump(theta, phi, 92.0, -38.0, 8.0, 12.0) + Bump(theta, phi, 92.0, 38.0, 8.0, 12.0));
  r += 0.05 * Bump(theta, phi, 105.0, 0.0, 4.0, 14.0);
  r += 0.07 * shape_.chin * Bump(theta, phi, 121.0, 0.0, 6.0, 16.0);
  r += 0.08 * (Bump(theta, phi, 83.0, -95.0, 7.0, 5.0) + Bump(theta, phi, 83.0, 95.0, 7.0, 5.0));
  // The jaw line draws in below the mouth, the neck is narrower.
  if (theta > 112.0) {
    const double front = 0.5 + 0.5 * std::cos(Radians(phi));
    // Grows from 0 at theta 112 to its full size at the neck, so the surface has no step. Halfway,
    // at 133.5, the front loses 0.20 and the back 0.15.
    r -= (0.30 + 0.10 * front) * std::min(1.0, (theta - 112.0) / (kNeckTheta - 112.0));
    // A second chin bump on top of the first, faded in over 8 degrees so that it too starts from 0
    // at theta 112.
    r += 0.07 * shape_.chin * Bump(theta, phi, 121.0, 0.0, 6.0, 16.0) *
         std::min(1.0, (theta - 112.0) / 8.0);
  }
  return r;
}

// The radius scales x and z only; height depends on theta alone, so bumps push outward without
// moving up or down. At theta 0 the sine is 0 and every phi gives the same point.
Vec3 HeadSurface::At(double theta, double phi) const {
  const double t = Radians(theta);
  const double p = Radians(phi);
  const double r = Radius(theta, phi);
  return {shape_.halfWidth * r * std::sin(t) * std::sin(p),
          shape_.halfHeight * std::cos(t) + shape_.centreY,
          shape_.halfDepth * r * std::sin(t) * std::cos(p)};
}

Vec3 HeadSurface::NormalAt(double theta, double phi) const {
  const double d = 0.25;
  // At the very top a step in phi moves nowhere and the cross product would vanish, so the normal
  // is taken at least 0.25 degrees down.
  const double t = std::max(theta, d);
  const Vec3 dt = At(t + d, phi) - At(t - d, phi);
  const Vec3 dp = At(t, phi + d) - At(t, phi - d);
  return Normalised(Cross(dt, dp));  // down x left: outward
}

SampleMesh CapMesh(const HeadSurface& surface, double lift, double (*bottomTheta)(double phiDeg),
                   int segments, int rings) {
  SampleMesh mesh;
  const auto point = [&](double theta, double phi) {
    return surface.At(theta, phi) + surface.NormalAt(theta, phi) * lift;
  };
  // Vertices: the top, then ring by ring; each ring's column 0 (the back,
  // phi -180) has a second wedge with u = 1 for the seam.
  mesh.positions.push_back(point(0.0, 0.0));
  for (int k = 1; k <= rings; ++k) {
    for (int j = 0; j < segments; ++j) {
      const double phi = -180.0 + 360.0 * j / segments;
      mesh.positions.push_back(point(bottomTheta(phi) * k / rings, phi));
    }
  }
  // Ring k starts at 1 + (k - 1) * segments, after the single top vertex. With 8 segments, (2, 0)
  // is vertex 9.
  const auto vertex = [segments](int k, int j) { return 1 + (k - 1) * segments + j; };
  // Wedges: one per vertex, then the seam wedges.
  mesh.wedges.resize(mesh.positions.size());
  mesh.wedges[0] = {0, {}, 0.5, 0.0};
  for (int k = 1; k <= rings; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int32_t v = vertex(k, j);
      mesh.wedges[v] = {v, {}, static_cast<double>(j) / segments, static_cast<double>(k) / rings};
    }
  }
  // The first wedges have the same indices as their vertices; the seam wedges follow, one per
  // ring. With 8 segments and 3 rings there are 25 vertices, and the seam wedges are 25 to 27.
  const int32_t seamBase = static_cast<int32_t>(mesh.wedges.size());
  for (int k = 1; k <= rings; ++k) {
    mesh.wedges.push_back({vertex(k, 0), {}, 1.0, static_cast<double>(k) / rings});
  }
  // The wedge of (k, j) as seen from column `column`: the seam wedge when
  // the last column closes the ring.
  const auto wedge = [&](int k, int j, int column) {
    if (j == 0 && column == segments - 1) return seamBase + k - 1;
    return vertex(k, j);
  };
  // The top is a fan around wedge 0; the rings below are joined by two triangles per cell.
  for (int j = 0; j < segments; ++j) {
    const int next = (j + 1) % segments;
    mesh.triangles.push_back({0, wedge(1, j, j), wedge(1, next, j)});
  }
  for (int k = 1; k < rings; ++k) {
    for (int j = 0; j < segments; ++j) {
      const int next = (j + 1) % segments;
      mesh.triangles.push_back({wedge(k, j, j), wedge(k + 1, j, j), wedge(k + 1, next, j)});
      mesh.triangles.push_back({wedge(k, j, j), wedge(k + 1, next, j), wedge(k, next, j)});
    }
  }
  mesh.ComputeNormals();
  return mesh;
}

// With no lift and a constant lower edge this is the plain head, so a CapMesh of equal segments
// and rings has its vertices in the same order.
SampleMesh HeadMesh(const HeadSurface& surface, int segments, int rings) {
  return CapMesh(surface, 0.0, [](double) { return HeadSurface::kNeckTheta; }, segments, rings);
}

// Each column runs from the common top angle to its own bottom: from 10 to 70 degrees in 3 rings
// gives rows at 10, 30, 50 and 70. phiTo must exceed phiFrom and the bottom must lie below the top
// for the normals to point outward.
SampleMesh SurfacePatch(const HeadSurface& surface, double lift, double thetaTopDeg,
                        double (*thetaBottomDeg)(double phiDeg), double phiFrom, double phiTo,
                        int segments, int rings) {
  SampleMesh mesh;
  for (int k = 0; k <= rings; ++k) {
    for (int j = 0; j <= segments; ++j) {
      const double phi = phiFrom + (phiTo - phiFrom) * j / segments;
      const double bottom = thetaBottomDeg(phi);
      const double theta = thetaTopDeg + (bottom - thetaTopDeg) * k / rings;
      const Vec3 p = surface.At(theta, phi) + surface.NormalAt(theta, phi) * lift;
      AddVertex(mesh, p, static_cast<double>(j) / segments, static_cast<double>(k) / rings);
    }
  }
  GridTriangles(mesh, 0, rings, segments);
  mesh.ComputeNormals();
  return mesh;
}

SampleMesh Sphere(Vec3 centre, double radius, int segments, int rings) {
  SampleMesh mesh;
  for (int k = 0; k <= rings; ++k) {
    const double t = kPi * k / rings;
    // Column `segments` repeats the place of column 0 with u = 1, so the texture closes without
    // running backwards.
    for (int j = 0; j <= segments; ++j) {
      const double p = 2.0 * kPi * j / segments;
      const Vec3 d{std::sin(t) * std::sin(p), std::cos(t), std::sin(t) * std::cos(p)};
      AddVertex(mesh, centre + d * radius, static_cast<double>(j) / segments,
                static_cast<double>(k) / rings);
    }
  }
  GridTriangles(mesh, 0, rings, segments);
  mesh.ComputeNormals();
  return mesh;
}

// Needs at least two points, as u divides by n - 1. `across` should have unit length for `width`
// to be the true width, and the band faces across x the direction of the points.
SampleMesh Band(const std::vector<Vec3>& points, Vec3 across, double width) {
  SampleMesh mesh;
  const int n = static_cast<int>(points.size());
  for (int row = 0; row <= 1; ++row) {
    for (int i = 0; i < n; ++i) {
      AddVertex(mesh, points[i] + across * (width * row), static_cast<double>(i) / (n - 1), row);
    }
  }
  GridTriangles(mesh, 0, 1, n - 1);
  mesh.ComputeNormals();
  return mesh;
}

SampleMesh Tube(const std::vector<Vec3>& points, double radius, int sides, bool closed) {
  SampleMesh mesh;
  const int n = static_cast<int>(points.size());
  // A closed tube repeats its first point as a last ring of its own, so that v reaches 1 there.
  const int count = closed ? n + 1 : n;
  for (int i = 0; i < count; ++i) {
    const Vec3 p = points[i % n];
    // The direction comes from both neighbours. An open tube's ends use the point itself for the
    // one they lack; a closed one wraps round: with 4 points, ring 4 uses points 3 and 1, just as
    // ring 0 does.
    const Vec3 next = points[std::min(i + 1, closed ? i + 1 : n - 1) % n];
    const Vec3 prev = points[closed ? (i + n - 1) % n : std::max(i - 1, 0)];
    const Vec3 along = Normalised(next - prev);
    Vec3 side = Cross(along, Vec3{0, 1, 0});
    // A stretch along the y axis has no cross product with it, so the x axis stands in.
    if (Dot(side, side) < 1e-8) side = Cross(along, Vec3{1, 0, 0});
    side = Normalised(side);
    const Vec3 up = Normalised(Cross(side, along));
    for (int s = 0; s <= sides; ++s) {
      const double a = 2.0 * kPi * s / sides;
      AddVertex(mesh, p + (side * std::cos(a) + up * std::sin(a)) * radius,
                static_cast<double>(s) / sides, static_cast<double>(i) / (count - 1));
    }
  }
  // Only the wall is made; the ends of an open tube stay open.
  GridTriangles(mesh, 0, count - 1, sides);
  mesh.ComputeNormals();
  return mesh;
}

SampleMesh Disc(Vec3 centre, Vec3 right, Vec3 up, double halfWidth, double halfHeight,
                int segments) {
  SampleMesh mesh;
  const int32_t middle = AddVertex(mesh, centre, 0.5, 0.5);
  for (int s = 0; s < segments; ++s) {
    const double a = 2.0 * kPi * s / segments;
    // v is flipped so that the `up` side of the ellipse has v = 0.
    AddVertex(mesh, centre + right * (halfWidth * std::cos(a)) + up * (halfHeight * std::sin(a)),
              0.5 + 0.5 * std::cos(a), 0.5 - 0.5 * std::sin(a));
  }
  for (int s = 0; s < segments; ++s) {
    // The modulo closes the fan: with 8 segments the last triangle is {0, 8, 1}.
    mesh.triangles.push_back({middle, 1 + s, 1 + (s + 1) % segments});
  }
  mesh.ComputeNormals();
  return mesh;
}
