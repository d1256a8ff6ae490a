/*
 * Applies a morph defined in world space to scene data stored in local coordinates. Vertices and
 * feature points go through MorphPosition, for progressive meshes by way of a vertex function
 * object. Bone groups instead get a new local transform during the traversal, which keeps one
 * stack of world matrices from before the morph and one from after it.
 */
#include "finishing/morph_callbacks.h"

#include "finishing/group_world_matrix.h"
#include "foundation/morph.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// The inverse of the world matrix, the identity when it is singular.
QVSG_MATRIX4X4 InverseOrIdentity(const QVSG_MATRIX4X4& world) {
  QVSG_MATRIX4X4 inverse;
  inverse.invert(world);
  return inverse;
}

// Local position -> world -> morph -> local, in place.
void MorphPosition(const QV_MORPH& morph, const QVSG_MATRIX4X4& world,
                   const QVSG_MATRIX4X4& inverse, float& x, float& y, float& z) {
  const float local[4] = {x, y, z, 1.0f};
  float p[4];
  world.transform(local, p);
  // MapPoint fills only the first three values; w stays 1 so that the inverse applies its
  // translation. With a world shift of 10 in x and a morph that adds 1, x goes 2, 12, 13, 3.
  float moved[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  morph.MapPoint(p[0], p[1], p[2], &moved[0], &moved[1], &moved[2]);
  float q[4];
  inverse.transform(moved, q);
  x = q[0];
  y = q[1];
  z = q[2];
}

}  // namespace

void QVMORPHCALLBACK::OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                                     QVSG_SHAPE*) {
  if (morph == nullptr || mesh == nullptr) return;
  const QVSG_MATRIX4X4 inverse = InverseOrIdentity(world);
  QVSG_VERTEX* vertices = mesh->vertices.getData();
  const int32_t n = mesh->vertices.getNumVertices();
  for (int32_t i = 0; i < n; ++i) {
    MorphPosition(*morph, world, inverse, vertices[i].x, vertices[i].y, vertices[i].z);
  }
}

void QVMORPHCALLBACK::OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                                        QVSG_SHAPE*) {
  if (mesh == nullptr) return;
  QVMORPH_VERTEXFN function;
  function.world.assign(world);
  function.inverseWorld = InverseOrIdentity(world);
  // A null morph needs no check here, because apply then returns plain copies.
  function.morph = morph;
  mesh->applyVertexFunction(function);
}

void QVMORPHCALLBACK::OnFeaturePoints(const QVSG_MATRIX4X4& world, QVSG_FPCOORDS* points,
                                      QVSG_GROUPINGTRANSFORM*) {
  if (morph == nullptr || points == nullptr) return;
  const QVSG_MATRIX4X4 inverse = InverseOrIdentity(world);
  const int32_t n = points->getNumPoints();
  for (int32_t i = 0; i < n; ++i) {
    const auto index = static_cast<uint32_t>(i);
    float x, y, z, w;
    if (!points->getPointAt(index, &x, &y, &z, &w)) continue;
    MorphPosition(*morph, world, inverse, x, y, z);
    // The stored w is written back as read; MorphPosition computes with a w of 1.
    points->setPointAt(index, x, y, z, w);
  }
}

QVSG_VERTEX* QVMORPH_VERTEXFN::apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) {
  *out = in;
  if (morph == nullptr) return out;
  MorphPosition(*morph, world, inverseWorld, out->x, out->y, out->z);
  return out;
}

bool QVMORPHXFORMCALLBACK::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  // Must be computed before setFromMatrix below overwrites the group's transform.
  QVSG_MATRIX4X4 oldWorld;
  ComputeGroupWorldMatrix(oldWorldStack, *group, oldWorld);
  QVSG_MATRIX4X4 newWorld = oldWorld;
  if (morph != nullptr && isBone != nullptr && isBone(graph, group->getName())) {
    QVSG_MATRIX4X4 inverseNewParent;
    if (const QVSG_MATRIX4X4* parent = newWorldStack.top()) inverseNewParent.invert(*parent);
    float x, y, z;
    // Only the bone's origin, column 3, is morphed; its axes keep their old world directions and
    // scale.
    morph->MapPoint(oldWorld.at(0, 3), oldWorld.at(1, 3), oldWorld.at(2, 3), &x, &y, &z);
    newWorld.at(0, 3) = x;
    newWorld.at(1, 3) = y;
    newWorld.at(2, 3) = z;
    QVSG_MATRIX4X4 local;
    // Expresses the new world matrix relative to the parent's new one. With pure shifts, a parent
    // at x = 5 and a bone at x = 8 give a local x of 3.
    local.multiply(inverseNewParent, newWorld);
    group->getTransformation()->setFromMatrix(local);
  }
  if (oldWorldStack.push(oldWorld) == nullptr) return true;
  if (newWorldStack.push(newWorld) == nullptr) {
    // Undoes the first push so that both stacks keep the same depth, as the paired pops in
    // postTraverse require.
    PopAndDelete(oldWorldStack);
    return true;
  }
  return false;
}

void QVMORPHXFORMCALLBACK::postTraverse(QVSG_GROUPINGTRANSFORM*) {
  PopAndDelete(oldWorldStack);
  PopAndDelete(newWorldStack);
}
