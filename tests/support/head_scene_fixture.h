// A head model as the pipeline writes it, for tests, benchmarks, fuzz seeds
// and sample data: a root group "ROOT" with the nested groups "NECK" and
// "HEAD" (and below it "JAW "); in "HEAD" a shape "HEAD" holding the
// procedural head mesh (head_mesh_fixture.h) with an appearance "SKIN"
// (material, and a 32 x 32 texture with alpha), and a feature-point set
// "FPTS" of the "FUND" collection; a rig of the poses "REST" and "OPEN" over
// the targets "HEAD" and "JAW "; the pool sorted for writing.
#pragma once

#include <cstdint>
#include <string>

class QVSG_SCENEGRAPH;
class QVSG_TRIANGLEMESH;

namespace qvzep_test {

// Fills an empty graph; the head mesh gets about `triangles` triangles.
// Returns the head mesh.
QVSG_TRIANGLEMESH* BuildHeadScene(QVSG_SCENEGRAPH& graph, int32_t triangles = 20000);

// One line per non-null pool entry in pool order (class tag, name, id; the
// child and leaf ids of a group; the geometry and appearance ids of a shape;
// the element counts and flags of a triangle mesh) and the root's id: equal
// descriptions mean equal ids, names, tree and counts.
std::string DescribeScene(const QVSG_SCENEGRAPH& graph);

}  // namespace qvzep_test
