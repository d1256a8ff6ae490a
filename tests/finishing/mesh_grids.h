// Grid meshes for the finishing tests: a (columns x rows) vertex grid whose
// positions come from a function of the grid's unit coordinates (u, v),
// with one wedge per vertex holding the normal (0, 0, 1), the texture
// coordinates (u, v) and, when asked, the reference coordinates (u, v);
// and progressive meshes built from such grids.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scenegraph/grouping_transform.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/triangle_mesh.h"
#include "support/scene_nodes.h"

namespace finishing_test {

struct GridPoint {
  float x, y, z;
};
using GridFunction = std::function<GridPoint(float u, float v)>;

inline void FillGrid(QVSG_TRIANGLEMESH& mesh, int columns, int rows, const GridFunction& at,
                     bool reference) {
  mesh.hasNormals = 1;
  mesh.uvLayers = 1;
  mesh.hasRefTexCoords = reference ? 1 : 0;
  const int32_t n = columns * rows;
  mesh.vertices.resize(n);
  mesh.wedges.resize(n);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const float u = static_cast<float>(c) / static_cast<float>(columns - 1);
      const float v = static_cast<float>(r) / static_cast<float>(rows - 1);
      const GridPoint p = at(u, v);
      QVSG_VERTEX vertex;
      vertex.x = p.x;
      vertex.y = p.y;
      vertex.z = p.z;
      const int32_t i = r * columns + c;
      mesh.vertices.setVertex(i, vertex);
      QVSG_WEDGE wedge;
      wedge.vertex = i;
      wedge.nz = 1.0f;
      wedge.uv[0].u = u;
      wedge.uv[0].v = v;
      wedge.refU = u;
      wedge.refV = v;
      mesh.wedges.setWedge(i, wedge);
    }
  }
  mesh.triangles.resize(2 * (columns - 1) * (rows - 1));
  int32_t t = 0;
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      const int32_t a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      QVSG_TRIANGLE first;
      first.wedges[0] = a;
      first.wedges[1] = b;
      first.wedges[2] = e;
      mesh.triangles.setTriangle(t++, first);
      QVSG_TRIANGLE second;
      second.wedges[0] = a;
      second.wedges[1] = e;
      second.wedges[2] = d;
      mesh.triangles.setTriangle(t++, second);
    }
  }
  mesh.updateTriangleVertices();
}

// A progressive mesh of the grid, bound to the graph (in its pool when
// pooled), with at most maxCollapses collapses.
inline QVSG_PROGMESH* BuildGridProgMesh(QVSG_SCENEGRAPH& graph, const char* name, int columns,
                                        int rows, const GridFunction& at, bool reference,
                                        int maxCollapses, bool pooled) {
  QVSG_TRIANGLEMESH source;
  source.setSceneGraph(&graph);
  FillGrid(source, columns, rows, at, reference);
  auto* prog = new QVSG_PROGMESH;
  prog->setSceneGraph(&graph);
  prog->name = qvzep_test::Name(name);
  if (pooled) graph.getNodePool().addNode(prog);
  QVSG_QUADRIC_POINT point;
  QVSG_QUADRIC_ERROR cost;
  cost.setVertexStrategy(&point);
  prog->setStrategies(&point, &cost);
  prog->build(&source, maxCollapses);
  prog->setStrategies(nullptr, nullptr);
  if (prog->getBaseMesh() != nullptr) prog->getBaseMesh()->name = prog->name;
  return prog;
}

// A shape with the progressive mesh as geometry, appended to the group.
inline QVSG_SHAPE* AddProgShape(QVSG_SCENEGRAPH& graph, QVSG_GROUPINGTRANSFORM* group,
                                QVSG_PROGMESH* prog) {
  auto* shape = qvzep_test::AddNode<QVSG_SHAPE>(graph, "SHPE");
  shape->setGeometry(prog);
  group->addLeaf(shape);
  return shape;
}

// The vertex positions of the progressive mesh at full detail.
inline std::vector<GridPoint> FullDetailPositions(QVSG_PROGMESH* prog) {
  QVSG_PMESHITER full(prog);
  std::vector<GridPoint> out;
  for (int32_t i = 0; i < full.vertices.getNumVertices(); ++i) {
    QVSG_VERTEX v;
    full.vertices.getVertex(&v, i);
    out.push_back({v.x, v.y, v.z});
  }
  return out;
}

}  // namespace finishing_test
