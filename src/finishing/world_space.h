// Reading and setting positions in world space. The scene graph stores only
// local transformations of groups and local coordinates of feature points;
// these operations walk the graph from its root (a graph without root is
// not walked) to convert. Groups are given as nodes, feature-point sets by
// their 4-character names ("FPCO" nodes of the pool).
#pragma once

#include <cstdint>

class QVSG_GROUPINGTRANSFORM;
class QVSG_MATRIX4X4;
class QVSG_SCENEGRAPH;
class QVSG_VECTOR3;

// The group's world matrix; `out` stays as it was when the group is not
// reachable from the root.
void GetWorldSpaceMatrix(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                         QVSG_MATRIX4X4& out);
// The group's world origin (the translation of its world matrix; the
// origin (0, 0, 0) when the group is not reachable).
void GetWorldSpaceLocation(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                           QVSG_VECTOR3& out);
// out = the group's world origin minus point.
void GetWorldSpaceOffset(QVSG_SCENEGRAPH& graph, const QVSG_VECTOR3& point,
                         const QVSG_GROUPINGTRANSFORM* group, QVSG_VECTOR3& out);
// Gives the group the local transformation that makes `world` its world
// matrix.
void SetWorldSpaceMatrix(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                         const QVSG_MATRIX4X4& world);
// Moves the group's world origin to the location, keeping its world
// rotation and scale (at the root only the translation changes).
void SetWorldSpaceLocation(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                           const QVSG_VECTOR3& location);
// SetWorldSpaceLocation to base + offset.
void SetWorldSpaceLocationOffset(QVSG_SCENEGRAPH& graph, const QVSG_GROUPINGTRANSFORM* group,
                                 const QVSG_VECTOR3& base, const QVSG_VECTOR3& offset);

// The world positions of `count` points of the named set, from the matrices
// of the last location walk (QVFindFPsLocationCallback): locations[i] = the
// set's world matrix applied to (x, y, z, 1) of pointIds[i], in double
// precision. False when the set has no record of that walk (no walk since
// the last clean-up, or the set is not reachable from the root), or as soon
// as a point is not in the set's collection or not set; the locations
// already written stay.
bool GetFPsWorldLocation(QVSG_SCENEGRAPH& graph, uint32_t setName, int count,
                         const uint32_t* pointIds, QVSG_VECTOR3* locations);

// Moves one point of the named set so that its world position becomes the
// location; its w stays (1 for a point that was not set). Runs its own
// location walk and always the clean-up walk after it, so no world matrix
// is left on the nodes. False, nothing stored, when the set is missing or
// not reachable from the root, or the id is not in its collection.
bool SetFPWorldLocation(QVSG_SCENEGRAPH& graph, uint32_t setName, uint32_t pointId,
                        const QVSG_VECTOR3& location);
