// QVUVSOW: gives the head mesh ("henw") its cylindrical and the eye meshes
// their planar texture coordinates, by projecting the world position of
// every vertex of every level of the progressive mesh.
#pragma once

#include "finishing/head_region_map.h"
#include "finishing/texture_projection.h"
#include "finishing/zep_traverse_callback.h"

class QVUVSOW : public ZEP_TRAVERSECALLBACK {
 public:
  // Head wedges above this v keep their coordinates: those texture areas
  // lie above the head's cylinder map (121 / 512).
  static constexpr float kCylinderTop = 0.236328125f;

  QVUVSOW() = default;
  void OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                         QVSG_SHAPE* shape) override;

  // The head's projection for a world box: heights normalised to 0 .. 1,
  // v' = 1 - 0.75 v. False for a box without height.
  static bool MakeHeadProjection(const QVSG_MATRIX4X4& world, const QVSG_BBOX& box,
                                 QV_CYLPROJECTION& projection);
  // The eye's projection: x, y and z each scaled and shifted to 0 .. 1 over
  // the box (an axis without extent maps to 0).
  static void MakeEyeProjection(const QVSG_MATRIX4X4& world, const QVSG_BBOX& box,
                                QV_PLANARPROJECTION& projection);
};

// The world box of every vertex of every level.
class QVUVSOW_VERTEXFN : public QV_BOXCB_VERTEXFN {
 public:
  using QV_BOXCB_VERTEXFN::QV_BOXCB_VERTEXFN;
};

// Head wedges: projected unless above the cylinder map; a wedge whose u
// jumps across the seam at the back is mirrored back to its old side.
class QVUVSOW_WEDGEFN : public QVSG_PROGMESH::QVSG_WEDGE_FUNCTION, public PoolObject {
 public:
  explicit QVUVSOW_WEDGEFN(const QV_PROJECTION& projection) : projection_(projection) {}
  QVSG_WEDGE* apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex, const QVSG_WEDGE& in) override;

 private:
  const QV_PROJECTION& projection_;
};

// Eye wedges: every wedge projected.
class QVUVSOW_WEDGEFN_EYE : public QVSG_PROGMESH::QVSG_WEDGE_FUNCTION, public PoolObject {
 public:
  explicit QVUVSOW_WEDGEFN_EYE(const QV_PROJECTION& projection) : projection_(projection) {}
  QVSG_WEDGE* apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex, const QVSG_WEDGE& in) override;

 private:
  const QV_PROJECTION& projection_;
};
