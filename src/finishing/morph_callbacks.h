// The walks of the template morph: the visitor that moves mesh vertices and
// feature points through a point morph in world space, the vertex function
// it hands to progressive meshes, and the walk that moves bone origins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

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
  // A progressive mesh hands the same position over several times (a
  // split's kept vertex before the split is a position already seen); each
  // position is morphed once and remembered, so world, inverseWorld and
  // morph are set before the first apply and kept.
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override;

  QVSG_MATRIX4X4 world;
  QVSG_MATRIX4X4 inverseWorld;
  const QV_MORPH* morph = nullptr;  // not owned

 private:
  struct Position {
    float x, y, z;
  };
  struct PositionBits {
    uint32_t x, y, z;
    bool operator==(const PositionBits& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct PositionHash {
    size_t operator()(const PositionBits& p) const {
      uint64_t h = p.x * 0x9E3779B97F4A7C15ull;
      h ^= (h >> 29) ^ p.y * 0xC2B2AE3D27D4EB4Full;
      h ^= (h >> 31) ^ p.z * 0x165667B19E3779F9ull;
      return static_cast<size_t>(h ^ (h >> 32));
    }
  };
  std::unordered_map<PositionBits, Position, PositionHash> morphed_;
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
