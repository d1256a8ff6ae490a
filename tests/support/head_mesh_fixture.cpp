#include "support/head_mesh_fixture.h"

#include <cmath>
#include <vector>

#include "scenegraph/triangle_mesh.h"

namespace qvzep_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Angle from the top at which the neck is cut open.
constexpr double kNeckAngle = 0.86 * kPi;

struct Point {
  double x, y, z;
};

// The surface at angle theta from the top and phi around (phi = pi faces
// forward, +z): an ellipsoid with a nose bump and a narrower neck.
Point Surface(double theta, double phi) {
  double radius = 1.0;
  const double noseTheta = theta - 0.55 * kPi;
  const double nosePhi = phi - kPi;
  radius += 0.18 * std::exp(-(noseTheta * noseTheta + nosePhi * nosePhi) / 0.02);
  if (theta > 0.7 * kPi) radius -= 0.35 * (theta - 0.7 * kPi) / (kNeckAngle - 0.7 * kPi);
  const double s = std::sin(theta);
  return {0.075 * radius * s * std::sin(phi), 0.11 * std::cos(theta) + 0.02,
          -0.09 * radius * s * std::cos(phi)};
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

}  // namespace

HeadMeshLayout HeadMeshLayoutFor(int32_t triangles) {
  HeadMeshLayout layout;
  int32_t segments = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(triangles))));
  if (segments < 4) segments = 4;
  int32_t rings = static_cast<int32_t>(std::lround((triangles / static_cast<double>(segments) + 1) / 2));
  if (rings < 2) rings = 2;
  layout.segments = segments;
  layout.rings = rings;
  return layout;
}

void MakeHeadMesh(QVSG_TRIANGLEMESH& mesh, int32_t triangles) {
  const HeadMeshLayout layout = HeadMeshLayoutFor(triangles);
  const int32_t S = layout.segments;
  const int32_t R = layout.rings;
  const int32_t numVertices = layout.numVertices();

  // Positions.
  std::vector<Point> points(static_cast<size_t>(numVertices));
  points[0] = Surface(0.0, 0.0);
  for (int32_t k = 1; k <= R; ++k) {
    const double theta = kNeckAngle * k / R;
    for (int32_t j = 0; j < S; ++j) points[layout.vertex(k, j)] = Surface(theta, 2 * kPi * j / S);
  }

  // Triangles by vertex, with the column each belongs to (-1: the top fan
  // has its own column too).
  struct Face {
    int32_t v[3];
    int32_t column;
  };
  std::vector<Face> faces;
  faces.reserve(static_cast<size_t>(layout.numTriangles()));
  for (int32_t j = 0; j < S; ++j) {
    faces.push_back({{0, layout.vertex(1, (j + 1) % S), layout.vertex(1, j)}, j});
  }
  for (int32_t k = 1; k < R; ++k) {
    for (int32_t j = 0; j < S; ++j) {
      const int32_t u0 = layout.vertex(k, j), u1 = layout.vertex(k, (j + 1) % S);
      const int32_t l0 = layout.vertex(k + 1, j), l1 = layout.vertex(k + 1, (j + 1) % S);
      faces.push_back({{u0, l1, l0}, j});
      faces.push_back({{u0, u1, l1}, j});
    }
  }

  // Area-weighted vertex normals.
  std::vector<Point> normals(static_cast<size_t>(numVertices), Point{0, 0, 0});
  for (const Face& f : faces) {
    const Point& a = points[f.v[0]];
    const Point& b = points[f.v[1]];
    const Point& c = points[f.v[2]];
    const Point e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Point e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const Point n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    for (int32_t v : f.v) {
      normals[v].x += n.x;
      normals[v].y += n.y;
      normals[v].z += n.z;
    }
  }

  mesh.hasNormals = 1;
  mesh.uvLayers = 1;
  mesh.vertices.resize(numVertices);
  for (int32_t i = 0; i < numVertices; ++i) {
    QVSG_VERTEX v;
    v.x = static_cast<float>(points[i].x);
    v.y = static_cast<float>(points[i].y);
    v.z = static_cast<float>(points[i].z);
    mesh.vertices.setVertex(i, v);
  }

  // Wedges: wedge i for vertex i; the seam wedges (u = 1) of column 0 follow.
  mesh.wedges.resize(layout.numWedges());
  auto makeWedge = [&](int32_t vertex, double u, double v) {
    QVSG_WEDGE w;
    w.vertex = vertex;
    const Point& n = normals[vertex];
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    w.nx = static_cast<float>(n.x / length);
    w.ny = static_cast<float>(n.y / length);
    w.nz = static_cast<float>(n.z / length);
    w.uv[0].u = static_cast<float>(u);
    w.uv[0].v = static_cast<float>(v);
    return w;
  };
  mesh.wedges.setWedge(0, makeWedge(0, 0.5, 0.0));
  for (int32_t k = 1; k <= R; ++k) {
    for (int32_t j = 0; j < S; ++j) {
      const int32_t vertex = layout.vertex(k, j);
      mesh.wedges.setWedge(vertex, makeWedge(vertex, static_cast<double>(j) / S,
                                             static_cast<double>(k) / R));
    }
    mesh.wedges.setWedge(numVertices + k - 1,
                         makeWedge(layout.vertex(k, 0), 1.0, static_cast<double>(k) / R));
  }
  auto seamWedge = [&](int32_t vertex) {
    // Vertices of column 0 (other than the top) use their u = 1 wedge in
    // the last column.
    const int32_t k = (vertex - 1) / S + 1;
    return numVertices + k - 1;
  };
  mesh.triangles.resize(static_cast<int32_t>(faces.size()));
  for (size_t t = 0; t < faces.size(); ++t) {
    QVSG_TRIANGLE triangle;
    for (int c = 0; c < 3; ++c) {
      const int32_t v = faces[t].v[c];
      const bool onSeam = v != 0 && (v - 1) % S == 0;
      triangle.wedges[c] = onSeam && faces[t].column == S - 1 ? seamWedge(v) : v;
    }
    mesh.triangles.setTriangle(static_cast<int32_t>(t), triangle);
  }

  // Bone influences by height and by the jaw region in front.
  for (int32_t i = 0; i < numVertices; ++i) {
    const Point& p = points[i];
    const double head = Clamp01((p.y + 0.06) / 0.08);
    const double jaw = p.z > 0.0 ? Clamp01((0.02 - p.y) / 0.06) * Clamp01(p.z / 0.05) : 0.0;
    QVSG_VERTEX v;
    mesh.vertices.getVertex(&v, i);
    v.setBone(0, 1);  // HEAD
    v.weights[0] = static_cast<float>(head);
    v.setBone(1, 0);  // NECK
    v.weights[1] = static_cast<float>(1.0 - head);
    v.setBone(2, 2);  // JAW
    v.weights[2] = static_cast<float>(jaw);
    v.normalizeWeights();
    mesh.vertices.setVertex(i, v);
  }
}

}  // namespace qvzep_test
