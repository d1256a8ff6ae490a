/*
 * Reads and writes world space placements of groups and of feature points. The group functions
 * each start a walk from the root with a callback that does the work. The point functions instead
 * use the world matrix that a location walk leaves in the user data of the point set.
 * GetFPsWorldLocation expects that walk to have been made by its caller, while SetFPWorldLocation
 * makes its own and follows it with a clean-up walk.
 */
#include "finishing/world_space.h"

#include "finishing/fp_location_callbacks.h"
#include "finishing/group_world_matrix.h"
#include "finishing/world_space_callbacks.h"
#include "finishing/world_space_user_data.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/scene_graph.h"

namespace {

// The record of the last location walk on the named set, or null.
const FPUserData* WorldRecordOfSet(QVSG_SCENEGRAPH& graph, uint32_t setName,
                                   QVSG_FPCOORDS** set) {
  QVSG_NODE* node = graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, setName);
  if (node == nullptr) return nullptr;
  *set = static_cast<QVSG_FPCOORDS*>(node);
  // Yields null both when the node has no user data and when the data is of another type, so
  // callers need just one test. The set pointer is already filled in by then.
  return dynamic_cast<const FPUserData*>(node->userData);
}

// out = m (x, y, z, w), summed in double precision.
void TransformInDouble(const QVSG_MATRIX4X4& m, const float in[4], float out[4]) {
  // The matrix is stored row by row, so element (r, c) is e[4 * r + c]. Only the final sum is
  // rounded to float.
  for (int r = 0; r < 4; ++r) {
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) sum += static_cast<double>(m.e[4 * r + c]) * in[c];
    out[r] = static_cast<float>(sum);
  }
}

}  // namespace

void GetWorldSpaceMatrix(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                         QVSG_MATRIX4X4& out) {
  QVGetWorldSpaceMatrixCallback callback(group, out);
  WalkFromRoot(graph, callback);
}

void GetWorldSpaceLocation(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                           QVSG_VECTOR3& out) {
  QVSG_MATRIX4X4 world;
  GetWorldSpaceMatrix(graph, group, world);
  // Elements 3, 7 and 11 are the last column of the first three rows: the translation, which is
  // where the group's origin ends up.
  out = QVSG_VECTOR3(world.e[3], world.e[7], world.e[11]);
}

void GetWorldSpaceOffset(QVSG_SCENEGRAPH& graph, const QVSG_VECTOR3& point,
                         const QVSG_GROUPINGTRANSFORM* group, QVSG_VECTOR3& out) {
  QVSG_VECTOR3 origin;
  GetWorldSpaceLocation(graph, group, origin);
  out.subtract(origin, point);
}

void SetWorldSpaceMatrix(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                         const QVSG_MATRIX4X4& world) {
  QVSetWorldSpaceMatrixCallback callback(group, world);
  WalkFromRoot(graph, callback);
}

void SetWorldSpaceLocation(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                           const QVSG_VECTOR3& location) {
  QVSetWorldSpaceLocationCallback callback(group, location);
  WalkFromRoot(graph, callback);
}

void SetWorldSpaceLocationOffset(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                                 const QVSG_VECTOR3& base, const QVSG_VECTOR3& offset) {
  SetWorldSpaceLocation(graph, group,
                        QVSG_VECTOR3(base.x + offset.x, base.y + offset.y, base.z + offset.z));
}

// Returns false if the set is not found, has no location record or lacks one of the points.
// Locations before the missing point have been written by then, so the output is only complete on
// true.
bool GetFPsWorldLocation(QVSG_SCENEGRAPH& graph, uint32_t setName, int count,
                         const uint32_t* pointIds, QVSG_VECTOR3* locations) {
  QVSG_FPCOORDS* set = nullptr;
  const FPUserData* record = WorldRecordOfSet(graph, setName, &set);
  if (record == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    float local[4];
    if (!set->getPoint(pointIds[i], &local[0], &local[1], &local[2], &local[3])) return false;
    // The stored w is replaced by 1 so that the matrix's translation applies in full.
    local[3] = 1.0f;
    float world[4];
    TransformInDouble(record->worldMatrix, local, world);
    locations[i] = QVSG_VECTOR3(world[0], world[1], world[2]);
  }
  return true;
}

bool SetFPWorldLocation(QVSG_SCENEGRAPH& graph, uint32_t setName, uint32_t pointId,
                        const QVSG_VECTOR3& location) {
  // This walk has to come first, because the record looked up below carries the world matrix.
  QVFindFPsLocationCallback locate;
  WalkFromRoot(graph, locate);
  bool stored = false;
  QVSG_FPCOORDS* set = nullptr;
  uint32_t index = 0;
  const FPUserData* record = WorldRecordOfSet(graph, setName, &set);
  if (record != nullptr && set->getPointIndex(pointId, &index)) {
    float x, y, z, w = 1.0f;
    set->getPointAt(index, &x, &y, &z, &w);
    QVSG_MATRIX4X4 inverse;
    // The record maps local to world, so its inverse takes the requested location back into the
    // set's own space.
    inverse.invert(record->worldMatrix);
    // The position is taken as (x, y, z, 1), as GetFPsWorldLocation reads
    // it; w is carried along unchanged.
    const float world[4] = {location.x, location.y, location.z, 1.0f};
    float local[4];
    TransformInDouble(inverse, world, local);
    set->setPointAt(index, local[0], local[1], local[2], w);
    stored = true;
  }
  // Reached on failure as well, since nothing above returns early; an early return would skip the
  // clean-up.
  QVFindFPsLocationCleanUpCallback cleanUp;
  WalkFromRoot(graph, cleanUp);
  return stored;
}
