// QVMonoMaskSlicer: finishes a job without profile photos as a mask of the
// face. Every progressive mesh of the head, the hair and the glasses arms is
// cut so that only the part inside a fixed face region of the reference
// texture space remains; a mesh without reference texture coordinates keeps
// the part in front of a plane just behind the ears. Cut meshes are rebuilt
// as progressive meshes with proportionally fewer vertex splits; the node
// pool is then purged and put in writing order.
#pragma once

#include <cstdint>

#include "finishing/mono_mask_knife.h"
#include "foundation/small_block_pool.h"

class QVSG_GROUPINGTRANSFORM;
class QVSG_MATRIX4X4;
class QVSG_PROGMESH;
class QVSG_SCENEGRAPH;

// What the classifier of one mesh works with: the plane (when "EAR4" of
// "MOFP" was found) and the face polygon.
struct QVMonoMaskRegion {
  static constexpr int kPolygonPoints = 12;

  float cutZ = 0.0f;
  bool hasPlane = false;  // without it, edges that need the plane are kept
  float polygon[kPolygonPoints][2];

  QVMonoMaskRegion();
};

// The classifier of the slicer: the plane test when one of the four
// reference coordinates is below -0.1, else the polygon test on (u, v)
// with negative coordinates taken as 0.
int ClassifyEdge(const void* region, const QVKnifeVertex& a, const QVKnifeVertex& b, float* t);

class QVMonoMaskSlicer : public PoolObject {
 public:
  enum class Outcome { kRemoved, kUnchanged, kNew };

  QVMonoMaskSlicer() = default;
  virtual ~QVMonoMaskSlicer() = default;
  QVMonoMaskSlicer(const QVMonoMaskSlicer&) = delete;
  QVMonoMaskSlicer& operator=(const QVMonoMaskSlicer&) = delete;

  // The whole cut, then purge and writing order of the pool.
  void Slice(QVSG_SCENEGRAPH& sceneGraph);

  // The world position of a point of the named feature-point sets below the
  // group (children first, the last match wins); false when none holds it.
  static bool FindPointWorld(QVSG_GROUPINGTRANSFORM* group, const QVSG_MATRIX4X4* parentWorld,
                             uint32_t setName, uint32_t pointId, float* x, float* y, float* z);
  // Cuts the progressive meshes below the group (children first).
  void SliceGroup(QVSG_SCENEGRAPH& graph, QVSG_GROUPINGTRANSFORM* group,
                  const QVSG_MATRIX4X4* parentWorld);
  // The cut of a progressive mesh with its reserved meshes and curves; a
  // new mesh is in the pool and returned in *result.
  Outcome SliceProgMesh(QVSG_SCENEGRAPH& graph, QVSG_PROGMESH* prog, const QVSG_MATRIX4X4& world,
                        QVSG_PROGMESH** result);
  // The cut of one progressive mesh at full detail; a new mesh (not in the
  // pool) in *result; after and before: the triangle counts.
  Outcome SliceMesh(QVSG_SCENEGRAPH& graph, QVSG_PROGMESH* prog, const QVSG_MATRIX4X4& world,
                    QVSG_PROGMESH** result, int32_t* after, int32_t* before);

  float cutZ = 0.0f;  // world z of the cut plane, set by Slice
  bool hasPlane = false;
};
