// The walks of the template morph: the visitor that moves mesh vertices and
// feature points through a point morph in world space, the vertex function
// it hands to progressive meshes, and the walk that moves bone origins.
#pragma once

#include <cstdint>

#include "finishing/zep_traverse_callback.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/traverse_callback.h"

class QV_MORPH;
class QVSG_SCENEGRAPH;

// A point of a leaf: local -> world (world matrix) -> morph -> local (the
// inverse, the identity when the world matrix is singular).
class QVMORPHCALLBACK : public ZEP_TRAVERSECALLBACK {
 public:
  explicit QVMORPHCALLBACK(const QV_MORPH* morph) : morph(morph) {}

  // Every vertex of the mesh; bone indices and weights stay.
  void OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                      QVSG_SHAPE* shape) override;
  // The base mesh, every split and the reserved meshes, through
  // QVMORPH_VERTEXFN.
  void OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                         QVSG_SHAPE* shape) override;
  // Every set point as the position (x, y, z, 1); its w stays, so a point
  // with another w is still carried by the group's translation. Unset points
  // are not touched.
  void OnFeaturePoints(const QVSG_MATRIX4X4& world, QVSG_FPCOORDS* points,
                       QVSG_GROUPINGTRANSFORM* group) override;

 private:
  const QV_MORPH* morph;  // not owned
};

class QVMORPH_VERTEXFN : public QVSG_PROGMESH::QVSG_VERTEX_FUNCTION, public PoolObject {
 public:
  // out = in with the position morphed; unchanged when there is no morph.
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override;

  QVSG_MATRIX4X4 world;
  QVSG_MATRIX4X4 inverseWorld;
  const QV_MORPH* morph = nullptr;  // not owned
};

// Whether a group name is a bone (see ZEPBoneTest).
using QVBoneNameTest = bool (*)(const QVSG_SCENEGRAPH& graph, uint32_t groupName);

// Moves the world origin of each bone group through the morph, keeping its
// world rotation and scale; a group that is not a bone keeps its old world
// matrix, also below a bone that moved, so only bones change. Never skips.
class QVMORPHXFORMCALLBACK : public QVSG_TRAVERSECALLBACK, public PoolObject {
 public:
  QVMORPHXFORMCALLBACK(const QV_MORPH* morph, const QVSG_SCENEGRAPH& graph, QVBoneNameTest isBone)
      : morph(morph), graph(graph), isBone(isBone) {}

  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override;
  void postTraverse(QVSG_GROUPINGTRANSFORM* group) override;

 private:
  QVSG_MATRIXSTACK oldWorldStack;
  QVSG_MATRIXSTACK newWorldStack;
  const QV_MORPH* morph;  // not owned
  const QVSG_SCENEGRAPH& graph;
  QVBoneNameTest isBone;
};
