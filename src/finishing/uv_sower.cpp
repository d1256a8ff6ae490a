/*
 * Rewrites the first texture coordinate set of a progressive mesh in two passes. The first gathers
 * the world box of the vertices, the second projects each wedge through a matrix that scales that
 * box to unit size. The group flags choose the cylindrical projection, the planar one, or neither.
 */
#include "finishing/uv_sower.h"

#include <cmath>

#include "scenegraph/mesh_elements.h"

bool QVUVSOW::MakeHeadProjection(const QVSG_MATRIX4X4& world, const QVSG_BBOX& box,
                                 QV_CYLPROJECTION& projection) {
  const float height = box.ymax - box.ymin;
  // The negated comparison also turns away a NaN height, which would otherwise spread through the
  // matrix.
  if (box.isEmpty() || !(height > 0.0f) || !std::isfinite(height)) return false;
  QVSG_MATRIX4X4 normalise;
  normalise.at(1, 0) = 0.0f;
  normalise.at(1, 1) = 1.0f / height;
  normalise.at(1, 2) = 0.0f;
  // Row 1 becomes (y - ymin) / height: with ymin = 2 and ymax = 6, y = 5 gives 0.75.
  normalise.at(1, 3) = -box.ymin / height;
  projection.matrix.multiply(normalise, world);
  // The v range is given in reverse: the bottom of the box lands at 1 and the top at 0.25, just
  // below the kCylinderTop limit, so projected wedges pass the test in QVUVSOW_WEDGEFN if the mesh
  // is visited again.
  projection.target.set(0.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.0f);
  projection.source = box;
  return true;
}

void QVUVSOW::MakeEyeProjection(const QVSG_MATRIX4X4& world, const QVSG_BBOX& box,
                                QV_PLANARPROJECTION& projection) {
  QVSG_MATRIX4X4 normalise;
  normalise.setZero();
  const float mins[3] = {box.xmin, box.ymin, box.zmin};
  const float maxs[3] = {box.xmax, box.ymax, box.zmax};
  for (int axis = 0; axis < 3; ++axis) {
    const float extent = maxs[axis] - mins[axis];
    if (extent > 0.0f && std::isfinite(extent)) {
      normalise.at(axis, axis) = 1.0f / extent;
      normalise.at(axis, 3) = -mins[axis] / extent;
    }
  }
  normalise.at(3, 3) = 1.0f;
  projection.matrix.multiply(normalise, world);
  projection.target.set(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  projection.source = box;
}

void QVUVSOW::OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh, QVSG_SHAPE*) {
  QVSG_BBOX box;
  // The box has to be complete before any wedge is projected, since the matrix is derived from it.
  QVUVSOW_VERTEXFN boxFunction(box, world);
  mesh->applyVertexFunction(boxFunction);
  if ((groupFlags & kHeadNew) != 0) {
    QV_CYLPROJECTION projection;
    if (MakeHeadProjection(world, box, projection)) {
      QVUVSOW_WEDGEFN function(projection);
      mesh->applyWedgeFunction(function);
    }
  }
  // MakeEyeProjection does not check for an empty box itself, so it is done here.
  if ((groupFlags & (kLeftEye | kRightEye)) != 0 && !box.isEmpty()) {
    QV_PLANARPROJECTION projection;
    MakeEyeProjection(world, box, projection);
    QVUVSOW_WEDGEFN_EYE function(projection);
    mesh->applyWedgeFunction(function);
  }
}

QVSG_WEDGE* QVUVSOW_WEDGEFN::apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex,
                                   const QVSG_WEDGE& in) {
  *out = in;
  if (in.uv[0].v < QVUVSOW::kCylinderTop) return out;
  float u, v;
  projection_.map(vertex.x, vertex.y, vertex.z, 1.0f, &u, &v);
  const float oldU = in.uv[0].u;
  // A wedge that had u = 0.95 and now gets 0.04 is set to 0.96, so its triangle does not stretch
  // across the whole texture.
  if ((u < 0.2f && oldU > 0.8f) || (u > 0.8f && oldU < 0.2f)) u = 1.0f - u;
  out->uv[0].u = u;
  out->uv[0].v = v;
  return out;
}

QVSG_WEDGE* QVUVSOW_WEDGEFN_EYE::apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex,
                                       const QVSG_WEDGE& in) {
  *out = in;
  projection_.map(vertex.x, vertex.y, vertex.z, 1.0f, &out->uv[0].u, &out->uv[0].v);
  return out;
}
