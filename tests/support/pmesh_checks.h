// Checks for progressive meshes in tests: building one with the quadric
// strategies, and comparing and inspecting the meshes an iterator shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenegraph/mesh_elements.h"

class QVSG_PROGMESH;
class QVSG_SCENEGRAPH;
class QVSG_TRIANGLEMESH;

namespace qvzep_test {

// A new progressive mesh in graph, built from source with a quadric point
// and a quadric error strategy; *collapses receives build's result.
QVSG_PROGMESH* BuildProgressiveMesh(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH& source,
                                    int maxCollapses, int* collapses = nullptr);

// Compares two meshes up to the numbering of vertices, wedges and
// triangles: vertices are matched by position (the nearest within
// positionTolerance in every coordinate, one to one), then every triangle of
// `actual` must be a triangle of `expected` with the same orientation, and
// the wedge attributes (normal, layer-0 and reference coordinates) at its
// corners must agree within attributeTolerance. "" when they agree, else a
// description of the first difference.
std::string CompareMeshes(const QVSG_TRIANGLEMESH& expected, const QVSG_TRIANGLEMESH& actual,
                          float positionTolerance, float attributeTolerance);

// "" when the mesh's first `triangles` triangles form an edge-manifold,
// consistently oriented surface whose fans are single chains, else what is
// wrong.
std::string CheckSurface(const QVSG_TRIANGLEMESH& mesh, int32_t triangles);

// The number of triangles among the first `triangles` whose normal points
// towards `center` (the head is star-shaped about it, so every outward
// triangle points away), or that have no area.
int32_t CountFoldOvers(const QVSG_TRIANGLEMESH& mesh, int32_t triangles, const float center[3]);

// The split list of a progressive mesh as plain numbers, for comparing two
// builds: per split face, offset, code, corner, both vertex deltas and the
// wedge deltas.
std::vector<float> SplitListNumbers(const QVSG_PROGMESH& mesh);

}  // namespace qvzep_test
