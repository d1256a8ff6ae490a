/*
 * Builds a head-shaped mesh from formulas alone, so equal triangle counts give the same layout.
 * HeadMeshLayoutFor turns the requested count into rings and segments, and MakeHeadMesh uses the
 * layout's index arithmetic for each later step: positions, faces, normals summed per vertex,
 * wedges, triangles and weights. Wedge i belongs to vertex i and the extra seam wedges follow in
 * ring order, so the loop that writes them and the seamWedge lookup must agree on that order.
 * Weights are gathered in local nodes and handed to the mesh last.
 */
#include "support/head_mesh_fixture.h"

#include <cmath>
#include <vector>

#include "scenegraph/bone_weight_array.h"
#include "scenegraph/membership_weight_array.h"
#include "scenegraph/tag.h"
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
  // The radius scales only x and z, so height depends on theta alone and each ring stays level.
  double radius = 1.0;
  const double noseTheta = theta - 0.55 * kPi;
  const double nosePhi = phi - kPi;
  // The bump adds 0.18 at its centre; 0.2 radians away the factor is exp(-2), about 0.14, which
  // leaves about 0.024.
  radius += 0.18 * std::exp(-(noseTheta * noseTheta + nosePhi * nosePhi) / 0.02);
  // The narrowing is zero at 0.7 pi, so the surface has no step there, and grows to 0.35 at the
  // neck cut.
  if (theta > 0.7 * kPi) radius -= 0.35 * (theta - 0.7 * kPi) / (kNeckAngle - 0.7 * kPi);
  const double s = std::sin(theta);
  return {0.075 * radius * s * std::sin(phi), 0.11 * std::cos(theta) + 0.02,
          -0.09 * radius * s * std::cos(phi)};
}

// Reads exactly four characters, so shorter names must be padded with spaces, as "JAW " is.
uint32_t NameOf(const char* text) {
  char name[5] = {text[0], text[1], text[2], text[3], 0};
  return MakeTag(name);
}

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

}  // namespace

// Solves segments x (2 rings - 1) = triangles with about as many bands as columns. For 20000 the
// root rounds to 141 segments and (20000 / 141 + 1) / 2 to 71 rings, giving 141 x 141 = 19881
// triangles. A count of 0 gives the minimum, 12 triangles; a negative count has no square root and
// must not be passed.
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
    // The modulo joins the last column back to column 0. The corner order makes the face point
    // outward; swapping two corners would also turn the normals computed from it.
    faces.push_back({{0, layout.vertex(1, (j + 1) % S), layout.vertex(1, j)}, j});
  }
  for (int32_t k = 1; k < R; ++k) {
    for (int32_t j = 0; j < S; ++j) {
      const int32_t u0 = layout.vertex(k, j), u1 = layout.vertex(k, (j + 1) % S);
      const int32_t l0 = layout.vertex(k + 1, j), l1 = layout.vertex(k + 1, (j + 1) % S);
      // Both halves of the quad run along the diagonal u0 to l1 in opposite directions, which
      // keeps their orientation consistent.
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
    // The cross product is twice the triangle's area long, so summing it without normalising gives
    // larger faces more influence.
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
    // Normals are summed per vertex, so both wedges of a seam vertex get the same normal and
    // shading shows no seam.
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
    // Same position and v as the ring's column 0 wedge, but with u = 1. Ring k lands at
    // numVertices + k - 1.
    mesh.wedges.setWedge(numVertices + k - 1,
                         makeWedge(layout.vertex(k, 0), 1.0, static_cast<double>(k) / R));
  }
  auto seamWedge = [&](int32_t vertex) {
    // Vertices of column 0 (other than the top) use their u = 1 wedge in
    // the last column.
    const int32_t k = (vertex - 1) / S + 1;
    // With 4 segments and 2 rings there are 9 vertices; vertex 5 starts ring 2, so its seam wedge
    // is 10, the last of 11.
    return numVertices + k - 1;
  };
  mesh.triangles.resize(static_cast<int32_t>(faces.size()));
  for (size_t t = 0; t < faces.size(); ++t) {
    QVSG_TRIANGLE triangle;
    for (int c = 0; c < 3; ++c) {
      const int32_t v = faces[t].v[c];
      // Without this switch the last column would run from u = (S - 1) / S back to 0 and squeeze
      // the whole texture into one strip.
      const bool onSeam = v != 0 && (v - 1) % S == 0;
      triangle.wedges[c] = onSeam && faces[t].column == S - 1 ? seamWedge(v) : v;
    }
    mesh.triangles.setTriangle(static_cast<int32_t>(t), triangle);
  }

  // Bone influences by height and by the jaw region in front, given as a
  // bone-weight node the way the finishing stage hands them over.
  QVSG_BONEWEIGHTARRAY bones;
  bones.setNumBones(3);
  const char* boneNames[3] = {"NECK", "HEAD", "JAW "};
  for (int b = 0; b < 3; ++b) bones.getBone(b)->name = NameOf(boneNames[b]);
  QVSG_MEMBERSHIPWEIGHTARRAY groups;
  groups.setNumGroups(3);
  const char* groupNames[3] = {"NOSE", "MOUT", "BACK"};
  for (int g = 0; g < 3; ++g) groups.getGroup(g)->name = NameOf(groupNames[g]);
  std::vector<int32_t> groupVertices[3];
  std::vector<float> groupWeights[3];
  for (int32_t i = 0; i < numVertices; ++i) {
    const Point& p = points[i];
    const double head = Clamp01((p.y + 0.06) / 0.08);
    const double jaw = p.z > 0.0 ? Clamp01((0.02 - p.y) / 0.06) * Clamp01(p.z / 0.05) : 0.0;
    // Neck and head sum to 1 and the jaw comes on top. At y = -0.01 and z = 0.05 or more, the
    // weights are 0.375, 0.625 and 0.5.
    const double weights[3] = {1.0 - head, head, jaw};
    for (int b = 0; b < 3; ++b) {
      if (weights[b] > 0.0) bones.getBone(b)->addWeight(i, static_cast<float>(weights[b]));
    }
    // Falls from 1 at the centre to 0 at a distance of 0.03 in x and y; the z test keeps out
    // vertices at the same height on the back of the head.
    const double nose = Clamp01(1.0 - std::hypot(p.x, p.y + 0.014) / 0.03) * (p.z > 0.06 ? 1 : 0);
    const double mouth = Clamp01(1.0 - std::hypot(p.x, p.y + 0.045) / 0.03) * (p.z > 0.03 ? 1 : 0);
    const double back = Clamp01(-p.z / 0.09);
    const double memberships[3] = {nose, mouth, back};
    for (int g = 0; g < 3; ++g) {
      if (memberships[g] <= 0.0) continue;
      groupVertices[g].push_back(i);
      groupWeights[g].push_back(static_cast<float>(memberships[g]));
    }
  }
  // A group is allocated at its final size, so the members are collected first and copied here, in
  // ascending vertex order.
  for (int g = 0; g < 3; ++g) {
    QVSG_GROUPWEIGHTS* group = groups.getGroup(g);
    group->allocate(static_cast<int32_t>(groupVertices[g].size()));
    for (size_t k = 0; k < groupVertices[g].size(); ++k) {
      group->vertices[k] = groupVertices[g][k];
      group->weights[k] = groupWeights[g][k];
    }
  }
  mesh.hasBones = 1;
  mesh.takeBoneWeights(bones);
  mesh.hasMembership = 1;
  mesh.takeMembershipWeights(groups);
}

}  // namespace qvzep_test
