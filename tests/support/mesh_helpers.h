// Small triangle meshes for tests: one wedge per vertex, triangles given by
// their vertex triples.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scenegraph/triangle_mesh.h"

namespace qvzep_test {

using Triple = std::array<int32_t, 3>;

// numVertices vertices at (i, i * i, 0), wedge i on vertex i, and the
// triangles.
inline void FillMesh(QVSG_TRIANGLEMESH& mesh, int32_t numVertices,
                     const std::vector<Triple>& corners) {
  mesh.vertices.resize(numVertices);
  mesh.wedges.resize(numVertices);
  for (int32_t i = 0; i < numVertices; ++i) {
    QVSG_VERTEX v;
    v.x = static_cast<float>(i);
    v.y = static_cast<float>(i * i);
    mesh.vertices.setVertex(i, v);
    QVSG_WEDGE w;
    w.vertex = i;
    mesh.wedges.setWedge(i, w);
  }
  mesh.triangles.resize(static_cast<int32_t>(corners.size()));
  for (size_t t = 0; t < corners.size(); ++t) {
    QVSG_TRIANGLE triangle;
    for (int c = 0; c < 3; ++c) triangle.wedges[c] = corners[t][c];
    mesh.triangles.setTriangle(static_cast<int32_t>(t), triangle);
  }
}

// The n ints of an int vector, in order.
inline std::vector<int32_t> Ints(const QVSG_VECTOR& vector) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < vector.getCount(); ++i) {
    out.push_back(*static_cast<const int32_t*>(vector.get(i)));
  }
  return out;
}

}  // namespace qvzep_test
