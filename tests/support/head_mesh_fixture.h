// A procedural head-like triangle mesh for tests, benchmarks and sample data.
//
// The surface is a deformed ellipsoid (a nose bump in front, a narrower neck)
// cut open at the bottom: a closed, consistently oriented (outward) surface
// whose only border is the neck ring. It is made of a top vertex and `rings`
// rings of `segments` vertices; the triangles are a fan around the top
// vertex and two triangles per quad between rings: segments x (2 rings - 1)
// triangles, about the requested number.
//
// Attributes: smooth normals (area-weighted), one texture-coordinate layer
// (u around, v down) with a seam at the back of the head where the vertices
// of column 0 carry two wedges (u = 0 and u = 1), bone weights over the bones
// "NECK", "HEAD", "JAW " (at most three influences, normalised), and
// membership weights in the groups "NOSE", "MOUT" and "BACK".
#pragma once

#include <cstdint>

class QVSG_TRIANGLEMESH;

namespace qvzep_test {

struct HeadMeshLayout {
  int32_t segments = 0;  // vertices per ring
  int32_t rings = 0;     // rings below the top vertex; the last is the neck border
  int32_t numVertices() const { return 1 + segments * rings; }
  // One wedge per vertex plus a second one on each seam vertex.
  int32_t numWedges() const { return numVertices() + rings; }
  int32_t numTriangles() const { return segments * (2 * rings - 1); }
  // Index of the vertex of ring k (1 .. rings) and column j (0 .. segments - 1).
  int32_t vertex(int32_t k, int32_t j) const { return 1 + (k - 1) * segments + j; }
};

// The layout for about `triangles` triangles (at least 4 segments, 2 rings).
HeadMeshLayout HeadMeshLayoutFor(int32_t triangles);

// Fills an empty mesh (a mesh of the graph it is to live in, so that the
// weight conversions have their bone and group names) with the head for
// about `triangles` triangles.
void MakeHeadMesh(QVSG_TRIANGLEMESH& mesh, int32_t triangles = 20000);

}  // namespace qvzep_test
