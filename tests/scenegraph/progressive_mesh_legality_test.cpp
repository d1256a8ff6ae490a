// The legality rules of the progressive-mesh build, one small mesh each: a
// full build of the mesh keeps what the rule protects, and would lose it if
// the rule were missing.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "scenegraph/vsplit_list.h"
#include "support/pmesh_builders.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::WedgeSpec;
using Point = std::array<float, 3>;
using Triple = std::array<int32_t, 3>;

// The octahedron; faces 0 to 3 meet at its top vertex 4.
const std::vector<Point> kOctahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                        {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const std::vector<Triple> kOctahedronFaces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                              {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};

// One wedge per vertex, told apart by nz = the vertex's z; faces given by
// wedge indices, so that extra wedges can be appended.
std::vector<WedgeSpec> WedgePerVertex(const std::vector<Point>& points) {
  std::vector<WedgeSpec> wedges;
  for (size_t i = 0; i < points.size(); ++i) wedges.push_back({static_cast<int32_t>(i), points[i][2]});
  return wedges;
}

struct Built {
  QVSG_SCENEGRAPH graph;
  QVSG_PROGMESH* mesh = nullptr;
  int collapses = -1;
  const QVSG_TRIANGLEMESH& base() const { return *mesh->getBaseMesh(); }
};

// As many collapses as the rules allow.
void BuildFully(Built& out, const std::vector<Point>& points, const std::vector<WedgeSpec>& wedges,
                const std::vector<Triple>& faces) {
  QVSG_TRIANGLEMESH* source = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(out.graph, "SRC");
  qvzep_test::FillBaseMesh(*source, points, wedges, faces);
  out.mesh = qvzep_test::BuildProgressiveMesh(out.graph, *source, 1 << 20, &out.collapses);
  ASSERT_EQ(out.mesh->errorCode, 0);
  ASSERT_NE(out.mesh->getBaseMesh(), nullptr);
}

// The normals (nz) of the base mesh's wedges at the given position.
std::set<float> WedgesAt(const QVSG_TRIANGLEMESH& base, const Point& at) {
  std::set<float> found;
  for (int32_t i = 0; i < base.wedges.getNumWedges(); ++i) {
    const QVSG_WEDGE* w = base.wedges.at(i);
    const QVSG_VERTEX& v = base.vertices.getData()[w->vertex];
    if (v.x == at[0] && v.y == at[1] && v.z == at[2]) found.insert(w->nz);
  }
  return found;
}

// Rule 1: a collapse may not leave an interior wing vertex of three edges
// with two. Every edge of a tetrahedron has two such wings, so nothing goes.
TEST(ProgressiveMeshLegalityTest, InteriorWingOfThreeEdgesStopsTheCollapse) {
  const std::vector<Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Built built;
  BuildFully(built, points, WedgePerVertex(points), {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
  EXPECT_EQ(built.collapses, 0);
  EXPECT_EQ(built.base().triangles.getNumTriangles(), 4);
}

// Rule 2: an edge with two triangles between two border vertices stays, so
// a strip of squares loses only border edges. Such an edge is also refused
// by the seam rules (a border vertex lies on two border edges, which count
// as seams), so this mesh shows the refusal, not the rule alone.
TEST(ProgressiveMeshLegalityTest, InnerEdgeBetweenBorderVerticesStays) {
  std::vector<Point> points;
  for (int r = 0; r <= 1; ++r) {
    for (int c = 0; c <= 4; ++c) points.push_back({static_cast<float>(c), static_cast<float>(r), 0});
  }
  std::vector<Triple> faces;
  for (int32_t c = 0; c < 4; ++c) {
    faces.push_back({c, c + 1, c + 6});
    faces.push_back({c, c + 6, c + 5});
  }
  Built built;
  BuildFully(built, points, WedgePerVertex(points), faces);
  EXPECT_GT(built.collapses, 0);
  const QVSG_VSPLIT_LIST& splits = built.mesh->getSplits();
  for (QVSG_LISTNODE* node = splits.begin(0); node != splits.begin(1); node = node->next) {
    EXPECT_LE(QVSG_VSPLIT_LIST::splitAt(node)->offset, 0) << "an inner edge collapsed";
  }
}

// Rule 4: a triangle whose corners carry wedges of their own (a decal) has
// seams on all three edges; an edge whose triangle has seams on both other
// edges stays, so the decal outlives the build. The seam counts allow the
// collapse (two seams at each end).
TEST(ProgressiveMeshLegalityTest, TriangleWithSeamsAllRoundStays) {
  std::vector<WedgeSpec> wedges = WedgePerVertex(kOctahedron);
  wedges.push_back({0, 9});
  wedges.push_back({2, 9});
  wedges.push_back({4, 9});
  std::vector<Triple> faces = kOctahedronFaces;
  faces[0] = {6, 7, 8};
  Built built;
  BuildFully(built, kOctahedron, wedges, faces);
  EXPECT_EQ(built.collapses, 2);
  bool decal = false;
  const QVSG_TRIANGLEMESH& base = built.base();
  for (int32_t t = 0; t < base.triangles.getNumTriangles(); ++t) {
    QVSG_TRIANGLE triangle;
    base.triangles.getTriangle(&triangle, t);
    bool all = true;
    for (int c = 0; c < 3; ++c) all = all && base.wedges.at(triangle.wedges[c])->nz == 9.0f;
    decal = decal || all;
  }
  EXPECT_TRUE(decal);
  EXPECT_EQ(WedgesAt(base, {0, 0, 1}), (std::set<float>{9.0f, 1.0f}));
}

// Rule 6: a seam edge from a vertex on one seam edge to a vertex on three
// stays. The top vertex's fan is cut into three wedge sectors (nz 7, 8 and
// its own 1) by the edges to vertices 2, 1 and 0; vertex 2 is pulled up,
// which without the rule brings its seam edge to the top into the build.
// The top vertex, kept by every other collapse at it, outlives the build
// with its three wedges.
TEST(ProgressiveMeshLegalityTest, SeamEdgeFromASeamEndToASeamJunctionStays) {
  std::vector<Point> points = kOctahedron;
  points[2] = {0, 0.5f, 0.5f};
  std::vector<WedgeSpec> wedges = WedgePerVertex(points);
  wedges.push_back({4, 7});
  wedges.push_back({4, 8});
  std::vector<Triple> faces = kOctahedronFaces;
  faces[0] = {0, 2, 6};
  faces[1] = {2, 1, 7};
  Built built;
  BuildFully(built, points, wedges, faces);
  EXPECT_EQ(built.collapses, 2);
  EXPECT_EQ(WedgesAt(built.base(), {0, 0, 1}), (std::set<float>{1.0f, 7.0f, 8.0f}));
  EXPECT_EQ(WedgesAt(built.base(), {0, 0.5f, 0.5f}).size(), 1u);
}

}  // namespace
