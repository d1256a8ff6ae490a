// Procedural geometry of the sample templates, in centimetres with y up,
// the face toward +z and the origin inside the head. Plain meshes of
// positions, wedges (corner attributes) and triangles, made without the
// scene graph; sample_templates.cpp turns them into triangle meshes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalised(Vec3 a);

struct SampleWedge {
  int32_t vertex = 0;
  Vec3 normal;
  double u = 0;
  double v = 0;
};

struct SampleMesh {
  std::vector<Vec3> positions;
  std::vector<SampleWedge> wedges;
  std::vector<std::array<int32_t, 3>> triangles;  // wedge indices, counter-clockwise outside

  // Appends another mesh.
  void Append(const SampleMesh& other);
  // Sets every wedge's normal to the area-weighted normal of its vertex.
  void ComputeNormals();
};

// The proportions of a head template.
struct HeadShape {
  double halfWidth;   // x
  double halfHeight;  // y
  double halfDepth;   // z
  double centreY;     // height of the ellipsoid's centre above the origin
  double nose;        // size of the nose, relative
  double chin;        // size of the chin, relative
};

// The head surface: theta in degrees from the top (0) down to the neck
// (kNeckTheta), phi in degrees around, 0 in front (+z), positive toward the
// head's left side (+x; the right side of the person lies at x < 0).
class HeadSurface {
 public:
  static constexpr double kNeckTheta = 155.0;

  explicit HeadSurface(const HeadShape& shape) : shape_(shape) {}
  Vec3 At(double theta, double phi) const;
  // The outward normal there, from the surface's own differences.
  Vec3 NormalAt(double theta, double phi) const;
  const HeadShape& Shape() const { return shape_; }

 private:
  double Radius(double theta, double phi) const;
  HeadShape shape_;
};

// The head and neck: a top vertex and `rings` rings of `segments` vertices,
// open at the neck; texture coordinates around (u) and down (v), with a
// seam at the back.
SampleMesh HeadMesh(const HeadSurface& surface, int segments, int rings);
// The head surface from the top down to bottomTheta (phi), lifted by
// `lift` centimetres along its normal: a top vertex and `rings` rings of
// `segments` vertices, seamed at the back like the head.
SampleMesh CapMesh(const HeadSurface& surface, double lift, double (*bottomTheta)(double phiDeg),
                   int segments, int rings);
// A part of the head surface lifted by `lift` centimetres along its normal,
// over the theta range at each phi given by the callback (a cap of hair).
SampleMesh SurfacePatch(const HeadSurface& surface, double lift, double thetaTopDeg,
                        double (*thetaBottomDeg)(double phiDeg), double phiFrom, double phiTo,
                        int segments, int rings);
SampleMesh Sphere(Vec3 centre, double radius, int segments, int rings);
// A band through the points, `width` wide toward `across`.
SampleMesh Band(const std::vector<Vec3>& points, Vec3 across, double width);
// A tube of the given radius along the points (closed when asked).
SampleMesh Tube(const std::vector<Vec3>& points, double radius, int sides, bool closed);
// A flat disc of an ellipse in the plane of `right` and `up` at `centre`,
// facing right x up.
SampleMesh Disc(Vec3 centre, Vec3 right, Vec3 up, double halfWidth, double halfHeight,
                int segments);
