// Hand-made progressive meshes for tests: a base mesh given by its corners'
// wedges, and splits given field by field.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/vertex_split.h"

namespace qvzep_test {

struct WedgeSpec {
  int32_t vertex;
  float nz;  // the normal is (0, 0, nz); enough to tell wedges apart
};

// Fills a mesh: vertices at the given positions, the wedges, and triangles
// given by their corners' wedge indices. hasNormals is set.
inline void FillBaseMesh(QVSG_TRIANGLEMESH& mesh, const std::vector<std::array<float, 3>>& points,
                         const std::vector<WedgeSpec>& wedges,
                         const std::vector<std::array<int32_t, 3>>& triangles) {
  mesh.hasNormals = 1;
  mesh.vertices.resize(static_cast<int32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    QVSG_VERTEX v;
    v.x = points[i][0];
    v.y = points[i][1];
    v.z = points[i][2];
    mesh.vertices.setVertex(static_cast<int32_t>(i), v);
  }
  mesh.wedges.resize(static_cast<int32_t>(wedges.size()));
  for (size_t i = 0; i < wedges.size(); ++i) {
    QVSG_WEDGE w;
    w.vertex = wedges[i].vertex;
    w.nz = wedges[i].nz;
    mesh.wedges.setWedge(static_cast<int32_t>(i), w);
  }
  mesh.triangles.resize(static_cast<int32_t>(triangles.size()));
  for (size_t t = 0; t < triangles.size(); ++t) {
    QVSG_TRIANGLE triangle;
    for (int c = 0; c < 3; ++c) triangle.wedges[c] = triangles[t][c];
    mesh.triangles.setTriangle(static_cast<int32_t>(t), triangle);
  }
  mesh.updateTriangleVertices();
}

// A split with the given fields, its wedge-delta array sized for its slots
// and filled with zero deltas.
inline QVSG_VSPLIT* MakeSplit(int32_t face, int corner, int offset, uint16_t code) {
  QVSG_VSPLIT* split = new QVSG_VSPLIT;
  split->face = static_cast<uint16_t>(face);
  split->corner = static_cast<uint8_t>(corner);
  split->offset = static_cast<int16_t>(offset);
  split->code = code;
  split->setNumWedgeDeltas(split->getNumWedgeDeltas());
  return split;
}

// A progressive mesh in graph over a new base mesh (also in graph); the
// counts at full detail follow from the splits appended later
// (SetFullDetailCounts).
inline QVSG_PROGMESH* NewProgressiveMesh(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH** baseOut) {
  QVSG_TRIANGLEMESH* base = new QVSG_TRIANGLEMESH;
  base->setSceneGraph(&graph);
  graph.getNodePool().addNode(base);
  QVSG_PROGMESH* mesh = new QVSG_PROGMESH;
  mesh->setSceneGraph(&graph);
  graph.getNodePool().addNode(mesh);
  mesh->setBaseMesh(base);
  if (baseOut != nullptr) *baseOut = base;
  return mesh;
}

// numVertices, numWedges and numTriangles from the base mesh and the splits.
inline void SetFullDetailCounts(QVSG_PROGMESH& mesh) {
  const QVSG_TRIANGLEMESH* base = mesh.getBaseMesh();
  int32_t v = base->vertices.getNumVertices();
  int32_t w = base->wedges.getNumWedges();
  int32_t t = base->triangles.getNumTriangles();
  const QVSG_VSPLIT_LIST& splits = mesh.getSplits();
  for (QVSG_LISTNODE* node = splits.begin(0); node != splits.begin(1); node = node->next) {
    const QVSG_VSPLIT& s = *QVSG_VSPLIT_LIST::splitAt(node);
    v += 1;
    w += QVSG_VSPLIT::CountNewWedges(s.code, s.offset);
    t += s.offset > 0 ? 2 : 1;
  }
  mesh.numVertices = v;
  mesh.numWedges = w;
  mesh.numTriangles = t;
}

}  // namespace qvzep_test
