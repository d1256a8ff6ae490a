// Checks for progressive meshes in tests: building one with the quadric
// strategies, and comparing and inspecting the meshes an iterator shows.
#pragma once

#include <cstdint>
#include <initializer_list>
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
// corners must agree within attributeTolerance, as must the bone weights
// (with the same bones) when `expected` has bones. "" when they agree, else a
// description of the first difference.
std::string CompareMeshes(const QVSG_TRIANGLEMESH& expected, const QVSG_TRIANGLEMESH& actual,
                          float positionTolerance, float attributeTolerance);

// "" when the mesh's first `triangles` triangles form an edge-manifold,
// consistently oriented surface whose fans are single chains, else what is
// wrong.
std::string CheckSurface(const QVSG_TRIANGLEMESH& mesh, int32_t triangles);

// "" when the neighbour entries of the first `triangles` triangles agree
// with one another: every neighbour across a corner's opposite edge names
// this triangle back across the same edge, run the other way.
// With `only`, just those triangles are checked.
std::string CheckNeighbours(const QVSG_TRIANGLEMESH& mesh, int32_t triangles,
                            const std::vector<int32_t>* only = nullptr);

// The number of triangles among the first `triangles` whose normal points
// towards `center` (the head is star-shaped about it, so every outward
// triangle points away), or that have no area.
// With `only`, just those triangles are counted.
int32_t CountFoldOvers(const QVSG_TRIANGLEMESH& mesh, int32_t triangles, const float center[3],
                       const std::vector<int32_t>* only = nullptr);

// The triangles among the first `triangles` that have one of the vertices.
std::vector<int32_t> TrianglesAround(const QVSG_TRIANGLEMESH& mesh, int32_t triangles,
                                     std::initializer_list<int32_t> vertices);

// The split list of a progressive mesh as plain numbers, for comparing two
// builds: per split face, offset, code, corner, both vertex deltas and the
// wedge deltas.
std::vector<float> SplitListNumbers(const QVSG_PROGMESH& mesh);

// A 64-bit FNV-1a digest of a built progressive mesh: the counts at full
// detail, every split field by field (face, offset, code, corner, both
// vertex deltas, the wedge deltas) and the base mesh's vertices, wedges and
// triangles, floats by their bits. Two builds with the same digest made the
// same splits and the same base mesh, bit for bit.
uint64_t ProgressiveMeshDigest(const QVSG_PROGMESH& mesh);

}  // namespace qvzep_test
