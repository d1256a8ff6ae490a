// Building progressive meshes: small meshes that show the build's rules and
// failures. The head-like test mesh is built in progressive_mesh_head_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "scenegraph/mesh_iterator.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/pmesh_builders.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::BuildProgressiveMesh;
using qvzep_test::CheckNeighbours;
using qvzep_test::CheckSurface;
using qvzep_test::CompareMeshes;
using Point = std::array<float, 3>;
using Triple = std::array<int32_t, 3>;

// A mesh of the graph with one wedge per vertex (normal = position).
QVSG_TRIANGLEMESH* MakeSource(QVSG_SCENEGRAPH& graph, const std::vector<Point>& points,
                              const std::vector<Triple>& faces) {
  QVSG_TRIANGLEMESH* mesh = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph, "SRC");
  std::vector<qvzep_test::WedgeSpec> wedges;
  // Wedge i belongs to vertex i, so the vertex numbers in the faces serve as wedge numbers too.
  // The spec carries just the z part of the normal; x and y are set on the finished wedges below.
  for (size_t i = 0; i < points.size(); ++i) wedges.push_back({static_cast<int32_t>(i), points[i][2]});
  qvzep_test::FillBaseMesh(*mesh, points, wedges, faces);
  for (size_t i = 0; i < points.size(); ++i) {
    QVSG_WEDGE* w = mesh->wedges.at(static_cast<int32_t>(i));
    w->nx = points[i][0];
    w->ny = points[i][1];
  }
  return mesh;
}

// A closed sphere: the octahedron subdivided `levels` times.
void MakeSphere(std::vector<Point>& points, std::vector<Triple>& faces, int levels) {
  // Each level turns a triangle into four, so the mesh has 8, 32, 128 and 512 triangles for levels
  // 0 to 3. Both lists are overwritten, not extended.
  points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (int level = 0; level < levels; ++level) {
    std::vector<Triple> finer;
    std::vector<std::array<int32_t, 3>> midpoints;  // (a, b, index)
    // Returns the index of the point halfway along an edge and creates it at the first request.
    // The two triangles at an edge name its ends in opposite order, so the ends are sorted before
    // the search; without that each side would get a point of its own and the sphere would come
    // apart along its edges.
    auto midpoint = [&](int32_t a, int32_t b) {
      if (a > b) std::swap(a, b);
      for (const auto& m : midpoints) {
        if (m[0] == a && m[1] == b) return m[2];
      }
      Point p;
      double length = 0;
      for (int k = 0; k < 3; ++k) {
        p[k] = (points[a][k] + points[b][k]) * 0.5f;
        length += p[k] * p[k];
      }
      // Pushes the midpoint out to radius 1. Between (1, 0, 0) and (0, 1, 0) it starts as (0.5,
      // 0.5, 0) with a squared length of 0.5, and becomes about (0.707, 0.707, 0).
      for (float& x : p) x = static_cast<float>(x / std::sqrt(length));
      points.push_back(p);
      midpoints.push_back({a, b, static_cast<int32_t>(points.size() - 1)});
      return static_cast<int32_t>(points.size() - 1);
    };
    for (const Triple& f : faces) {
      const int32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
      // Three corner triangles and the middle one, each listed in the turning direction of the
      // original, so the orientation stays consistent.
      finer.push_back({f[0], ab, ca});
      finer.push_back({ab, f[1], bc});
      finer.push_back({ca, bc, f[2]});
      finer.push_back({ab, bc, ca});
    }
    faces = finer;
  }
}

// A (columns + 1) x (rows + 1) grid of points in the plane z = 0, slightly
// bent (z = x y / 8) so that its edges do not all cost the same.
void MakeGrid(std::vector<Point>& points, std::vector<Triple>& faces, int columns, int rows) {
  // Points are appended row by row, which gives column c of row r the index r * (columns + 1) + c
  // when the list starts empty.
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      points.push_back({static_cast<float>(c), static_cast<float>(r), c * r / 8.0f});
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Both triangles of a cell share the diagonal from v to v + columns + 2 and turn the same
      // way. With 4 columns, the first cell gives {0, 1, 6} and {0, 6, 5}. Cells come row by row
      // with two faces each, an order from which the seam test works out a triangle's column.
      const int32_t v = r * (columns + 1) + c;
      faces.push_back({v, v + 1, v + columns + 2});
      faces.push_back({v, v + columns + 2, v + columns + 1});
    }
  }
}

// Builds fully and checks that the iterator's full detail is the source
// and that every level is an oriented surface.
void ExpectFaithfulBuild(QVSG_SCENEGRAPH& graph, QVSG_TRIANGLEMESH& source, int* collapses,
                         QVSG_PROGMESH** out = nullptr) {
  // The limit is far beyond the edges of these meshes, so the build ends when it finds nothing
  // more to collapse.
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, source, 1 << 30, collapses);
  // Handed out before the first ASSERT, because a failing ASSERT leaves only this helper and the
  // calling test goes on.
  if (out != nullptr) *out = mesh;
  ASSERT_EQ(mesh->errorCode, 0);
  ASSERT_NE(mesh->getBaseMesh(), nullptr);
  EXPECT_EQ(mesh->getSplits().getCount(), *collapses);
  QVSG_PMESHITER iterator(mesh);
  // A new iterator stands at full detail, one level for each collapse, so it can be compared with
  // the source straight away.
  EXPECT_EQ(iterator.getLevel(), *collapses);
  EXPECT_EQ(iterator.getVertexCount(), source.vertices.getNumVertices());
  EXPECT_EQ(iterator.getWedgeCount(), source.wedges.getNumWedges());
  EXPECT_EQ(iterator.getTriangleCount(), source.triangles.getNumTriangles());
  EXPECT_EQ(CompareMeshes(source, iterator, 1e-5f, 1e-5f), "");
  // Goes back to the coarsest level, the base mesh. The loop tests before it refines, so the base
  // mesh is checked even when there are no splits, and the finest level is checked last.
  iterator.reset();
  do {
    ASSERT_EQ(CheckSurface(iterator, iterator.getTriangleCount()), "") << iterator.getLevel();
    ASSERT_EQ(CheckNeighbours(iterator, iterator.getTriangleCount()), "") << iterator.getLevel();
  } while (iterator.refine() == 1);
}

TEST(ProgressiveMeshBuildTest, WithoutCollapsesTheBaseMeshIsTheSource) {
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeGrid(points, faces, 4, 3);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  int collapses = -1;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 0, &collapses);
  EXPECT_EQ(collapses, 0);
  EXPECT_EQ(mesh->getSplits().getCount(), 0);
  const QVSG_TRIANGLEMESH* base = mesh->getBaseMesh();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->getSceneGraph(), &graph);
  EXPECT_EQ(base->getRefCount(), 1);
  EXPECT_EQ(base->hasNormals, 1);
  EXPECT_EQ(mesh->numVertices, 20);
  EXPECT_EQ(mesh->numWedges, 20);
  EXPECT_EQ(mesh->numTriangles, 24);
  // A grid of 4 by 3 cells has 5 * 4 = 20 vertices and 2 * 12 = 24 triangles. Its edges are 4 * 4
  // = 16 along the rows, 5 * 3 = 15 along the columns and 12 diagonals, 43 in total.
  EXPECT_EQ(mesh->numSourceEdges, 43);
  // Fewer than 2,047 vertices: in ascending order; wedges likewise.
  ASSERT_EQ(base->vertices.getNumVertices(), 20);
  ASSERT_EQ(base->triangles.getNumTriangles(), 24);
  for (int32_t v = 0; v < 20; ++v) {
    EXPECT_EQ(base->vertices.getData()[v].x, source->vertices.getData()[v].x);
    EXPECT_EQ(base->wedges.at(v)->vertex, v);
  }
  for (int32_t t = 0; t < 24; ++t) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(base->triangles.getData()[t].wedges[c], faces[t][c]);
  }
}

TEST(ProgressiveMeshBuildTest, BaseMeshOfManyVerticesIsNumberedByBuckets) {
  // 3,000 vertices: vertex v goes to bucket v mod 2,047, each new one to the
  // front of its bucket's chain.
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  // 60 columns of points by 50 rows make the 3,000 vertices, enough for 953 of the buckets to hold
  // two.
  MakeGrid(points, faces, 59, 49);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 0);
  const int32_t n = static_cast<int32_t>(points.size());
  std::vector<std::vector<int32_t>> chains(2047);
  std::vector<char> seen(static_cast<size_t>(n), 0);
  // Vertices enter the chains in the order in which the faces first name them, and later mentions
  // are ignored. Vertex 2047 falls into bucket 0 after vertex 0 and goes in front of it, so the
  // expected order starts 2047, 0, 2048, 1.
  for (const Triple& f : faces) {
    for (int32_t v : f) {
      if (seen[v]) continue;
      seen[v] = 1;
      chains[v % 2047].insert(chains[v % 2047].begin(), v);
    }
  }
  std::vector<int32_t> order;
  for (const auto& chain : chains) order.insert(order.end(), chain.begin(), chain.end());
  // Holds because each grid point belongs to some face; a point without one would never enter a
  // chain.
  ASSERT_EQ(static_cast<int32_t>(order.size()), n);
  const QVSG_TRIANGLEMESH* base = mesh->getBaseMesh();
  ASSERT_EQ(base->vertices.getNumVertices(), n);
  for (int32_t i = 0; i < n; ++i) {
    // Position identifies the vertex: x and y are the column and row, and no two grid points share
    // both.
    ASSERT_EQ(base->vertices.getData()[i].x, points[order[i]][0]) << i;
    ASSERT_EQ(base->vertices.getData()[i].y, points[order[i]][1]) << i;
  }
}

TEST(ProgressiveMeshBuildTest, SingleTriangleStaysAsItIs) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* source = MakeSource(graph, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  int collapses = -1;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 10, &collapses);
  // The limit allows ten collapses, but taking an edge from a lone triangle would leave no
  // triangle, so none is made.
  EXPECT_EQ(collapses, 0);
  EXPECT_EQ(mesh->getBaseMesh()->triangles.getNumTriangles(), 1);
}

TEST(ProgressiveMeshBuildTest, TwoTrianglesLoseAtMostOneBorderEdge) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* source =
      MakeSource(graph, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  int collapses = -1;
  ExpectFaithfulBuild(graph, *source, &collapses);
  // Collapsing a border edge removes one triangle and leaves the lone triangle of the test above,
  // which stays. Collapsing the shared inner edge would remove both at once.
  EXPECT_EQ(collapses, 1);
}

TEST(ProgressiveMeshBuildTest, OpenGridIsRebuiltExactlyAtEveryLevel) {
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeGrid(points, faces, 8, 6);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  int collapses = 0;
  QVSG_PROGMESH* mesh = nullptr;
  ExpectFaithfulBuild(graph, *source, &collapses, &mesh);
  EXPECT_GT(collapses, 20);
  bool borderSplit = false;
  // begin(0) is the first entry and begin(1) serves as the end of the walk, so it is compared with
  // but never passed to splitAt.
  for (QVSG_LISTNODE* node = mesh->getSplits().begin(0); node != mesh->getSplits().begin(1);
       node = node->next) {
    // An offset of 0 or less marks a split at the border. An open grid must produce at least one,
    // while the closed sphere in the next test must produce none.
    borderSplit = borderSplit || QVSG_VSPLIT_LIST::splitAt(node)->offset <= 0;
  }
  EXPECT_TRUE(borderSplit);
}

TEST(ProgressiveMeshBuildTest, ClosedMeshHasOnlyInnerSplits) {
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeSphere(points, faces, 3);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  int collapses = 0;
  QVSG_PROGMESH* mesh = nullptr;
  ExpectFaithfulBuild(graph, *source, &collapses, &mesh);
  // Three subdivisions give 512 triangles, which leaves ample room for more than a hundred
  // collapses.
  EXPECT_GT(collapses, 100);
  for (QVSG_LISTNODE* node = mesh->getSplits().begin(0); node != mesh->getSplits().begin(1);
       node = node->next) {
    EXPECT_GT(QVSG_VSPLIT_LIST::splitAt(node)->offset, 0);
  }
}

TEST(ProgressiveMeshBuildTest, SeamsSurviveTheBuild) {
  // The grid with a texture seam down its middle column: the vertices of
  // column 4 carry a second wedge for the triangles to their right.
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeGrid(points, faces, 8, 6);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  source->uvLayers = 1;
  const int32_t n = static_cast<int32_t>(points.size());
  // The coordinate runs from 0 at the left to 8 / 16 = 0.5 at the right, so the 0.9 given to the
  // second wedges below cannot be mistaken for a regular value.
  for (int32_t v = 0; v < n; ++v) source->wedges.at(v)->uv[0].u = points[v][0] / 16.0f;
  for (int32_t r = 0; r <= 6; ++r) {
    const int32_t v = r * 9 + 4;
    // Copied by value before the array grows, so nothing here depends on a pointer into the wedges
    // across the resize. The copy differs from the original in its texture coordinate alone and
    // keeps the same vertex.
    QVSG_WEDGE w = *source->wedges.at(v);
    w.uv[0].u = 0.9f;
    const int32_t index = source->wedges.getNumWedges();
    source->wedges.resize(index + 1);
    source->wedges.setWedge(index, w);
    for (int32_t t = 0; t < source->triangles.getNumTriangles(); ++t) {
      QVSG_TRIANGLE tri;
      source->triangles.getTriangle(&tri, t);
      // There are two triangles per cell and eight cells per row: triangle 25 lies in cell 12,
      // which is column 4 of the second row. From column 4 on, triangles lie right of the seam and
      // take the new wedge.
      const int32_t column = (t / 2) % 8;
      const int corner = tri.findVertexCorner(v);
      if (column >= 4 && corner >= 0) {
        tri.wedges[corner] = index;
        source->triangles.setTriangle(t, tri);
      }
    }
  }
  int collapses = 0;
  ExpectFaithfulBuild(graph, *source, &collapses);
  EXPECT_GT(collapses, 10);
}

// A bent, noisy grid of `seed`'s size with a few triangles missing and
// texture charts laid over it (blocks of two by two cells for some seeds,
// four quadrants for others, none for the rest): one wedge per vertex and
// chart, the chart in the normal and the texture coordinates.
QVSG_TRIANGLEMESH* MakeSeamedGrid(QVSG_SCENEGRAPH& graph, int seed) {
  // The standard fixes the numbers this generator yields for a seed, and they are reduced with %
  // instead of a library distribution, whose results may differ between implementations. A given
  // seed thus means the same grid everywhere. Adding, removing or reordering a draw changes the
  // grid of every seed, including those the test below mentions by number.
  std::mt19937 rng(static_cast<uint32_t>(seed));
  const int columns = 3 + static_cast<int>(rng() % 10), rows = 3 + static_cast<int>(rng() % 10);
  std::vector<Point> grid;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      // The shift is at most 0.297, so neighbouring points of a row stay at least 0.703 apart in x
      // and keep their order.
      const float dx = 0.3f * static_cast<float>(rng() % 100) / 100.0f;
      const float dy = 0.3f * static_cast<float>(rng() % 100) / 100.0f;
      const float z = 0.5f * static_cast<float>(rng() % 100) / 100.0f;
      grid.push_back({static_cast<float>(c) + dx, static_cast<float>(r) + dy, z});
    }
  }
  // The cut may fall on either outer edge, in which case one side of it is empty and the grid has
  // fewer than four quadrants.
  const int cutColumn = static_cast<int>(rng() % static_cast<uint32_t>(columns + 1));
  const int cutRow = static_cast<int>(rng() % static_cast<uint32_t>(rows + 1));
  const bool charts = rng() % 2 != 0;
  std::vector<Triple> faces;
  std::vector<int> chart;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int32_t v = r * (columns + 1) + c;
      int ch = 0;
      if (charts) {
        // Seeds divisible by 3 get the blocks. Both 7 and 13 leave 1 when divided by 3, so the
        // chart moves on by one per block in either direction: for seed 1101, the cell at c = 0, r
        // = 0 is in chart 0 and the one at c = 2, r = 0 in chart 1.
        ch = seed % 3 == 0 ? ((c / 2) * 7 + (r / 2) * 13 + seed) % 3
                           : (c >= cutColumn ? 1 : 0) + (r >= cutRow ? 2 : 0);
      }
      // Leaves out about one triangle in sixty. The chart list grows only together with the faces,
      // so chart[t] always belongs to faces[t].
      if (rng() % 60 != 0) {
        faces.push_back({v, v + 1, v + columns + 2});
        chart.push_back(ch);
      }
      if (rng() % 60 != 0) {
        faces.push_back({v, v + columns + 2, v + columns + 1});
        chart.push_back(ch);
      }
    }
  }
  // Missing triangles can leave grid points unused, so the points are renumbered without gaps. An
  // entry of -1 means unused and -2 means used but not numbered yet; the second pass gives the
  // marked ones their numbers in grid order.
  std::vector<int32_t> index(grid.size(), -1);
  std::vector<Point> points;
  for (const Triple& f : faces) {
    for (const int32_t v : f) {
      if (index[static_cast<size_t>(v)] < 0) index[static_cast<size_t>(v)] = -2;
    }
  }
  for (size_t v = 0; v < grid.size(); ++v) {
    if (index[v] == -2) {
      index[v] = static_cast<int32_t>(points.size());
      points.push_back(grid[v]);
    }
  }
  std::vector<qvzep_test::WedgeSpec> wedges;
  std::vector<std::array<int32_t, 3>> wedgeOf;  // {vertex, chart, wedge}
  std::vector<Triple> triangles;
  for (size_t t = 0; t < faces.size(); ++t) {
    Triple triangle;
    for (int c = 0; c < 3; ++c) {
      const int32_t v = index[static_cast<size_t>(faces[t][c])];
      int32_t wedge = -1;
      // Looks for a wedge already made for this vertex and chart. Triangles of one chart share it,
      // while a vertex at which charts meet gets one wedge for each of them.
      for (const auto& known : wedgeOf) {
        if (known[0] == v && known[1] == chart[t]) wedge = known[2];
      }
      if (wedge < 0) {
        wedge = static_cast<int32_t>(wedges.size());
        wedgeOf.push_back({v, chart[t], wedge});
        wedges.push_back({v, 1.0f + static_cast<float>(chart[t])});
      }
      triangle[c] = wedge;
    }
    triangles.push_back(triangle);
  }
  QVSG_TRIANGLEMESH* mesh = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph, "GRID");
  qvzep_test::FillBaseMesh(*mesh, points, wedges, triangles);
  mesh->uvLayers = 1;
  for (int32_t i = 0; i < mesh->wedges.getNumWedges(); ++i) {
    QVSG_WEDGE* w = mesh->wedges.at(i);
    const Point& p = points[static_cast<size_t>(w->vertex)];
    // The z part of the normal is 1 plus the chart, so u shifts by 0.01 from one chart to the
    // next. That is a hundred times the tolerance of the comparison in the test, and a corner with
    // the wrong chart's wedge is noticed.
    w->uv[0].u = p[0] / 16.0f + 0.01f * w->nz;
    w->uv[0].v = p[1] / 16.0f;
  }
  return mesh;
}

TEST(ProgressiveMeshBuildTest, SeamedGridsComeBackWithTheirWedges) {
  // Seeds 1173 and 1398 each collapse an edge whose surviving end has only
  // one face besides the edge's two (UL and UR are one face) across a seam;
  // their fans must give the faces of F2's chart F2's wedge.
  int built = 0;
  for (int seed = 1100; seed <= 1400; ++seed) {
    QVSG_SCENEGRAPH graph;
    QVSG_TRIANGLEMESH* source = MakeSeamedGrid(graph, seed);
    int collapses = 0;
    QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 1 << 30, &collapses);
    if (mesh->errorCode != 0) continue;  // a missing triangle left a bow tie
    ++built;
    QVSG_PMESHITER iterator(mesh);
    ASSERT_EQ(iterator.getWedgeCount(), source->wedges.getNumWedges()) << seed;
    ASSERT_EQ(iterator.getTriangleCount(), source->triangles.getNumTriangles()) << seed;
    EXPECT_EQ(CompareMeshes(*source, iterator, 1e-4f, 1e-4f), "") << "seed " << seed;
  }
  // Guards the skip above: without it the test would pass even if nearly all of the 301 grids
  // failed to build.
  EXPECT_GT(built, 150);
}

TEST(ProgressiveMeshBuildTest, TopologyErrorsOfTheSourceAreReported) {
  struct Case {
    const char* what;
    std::vector<Triple> faces;
    int32_t code;
    int32_t element1;
    int32_t element2;
  };
  // The first case reports the two ends of the crowded edge, 4 and 9. In the second, both
  // triangles run from 1 to 2, although neighbours must run along their common edge in opposite
  // directions. In the third, the triangles touch at vertex 0 but share no edge.
  const Case cases[] = {
      {"an edge of three triangles", {{4, 9, 0}, {9, 4, 1}, {4, 9, 2}}, 2, 4, 9},
      {"inconsistent orientation", {{0, 1, 2}, {1, 2, 3}}, 3, 0, 0},
      {"two fans at one vertex", {{0, 1, 2}, {0, 3, 4}}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    QVSG_SCENEGRAPH graph;
    std::vector<Point> points(10);
    // The points lie on a parabola, where no three are in line, so no triangle is degenerate and
    // the topology alone is at fault.
    for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<float>(i), static_cast<float>(i * i), 0};
    int32_t maxVertex = 0;
    for (const Triple& f : c.faces) {
      for (int32_t v : f) maxVertex = std::max(maxVertex, v);
    }
    // Drops the points above the highest one in use. The first case still keeps unused ones, such
    // as 3 and 5, and they do not change the error reported.
    points.resize(static_cast<size_t>(maxVertex + 1));
    QVSG_TRIANGLEMESH* source = MakeSource(graph, points, c.faces);
    const int32_t poolBefore = graph.getNodePool().getCount();
    int collapses = -1;
    QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 100, &collapses);
    EXPECT_EQ(collapses, 0) << c.what;
    EXPECT_EQ(mesh->errorCode, c.code) << c.what;
    EXPECT_EQ(mesh->errorElement1, c.element1) << c.what;
    EXPECT_EQ(mesh->errorElement2, c.element2) << c.what;
    EXPECT_EQ(mesh->getBaseMesh(), nullptr) << c.what;
    // A rejected source must leave no partly built base mesh behind in the graph.
    EXPECT_EQ(graph.getNodePool().getCount(), poolBefore + 1) << c.what;  // the mesh itself
    // The error is recorded on the progressive mesh, and the source stays unmarked.
    EXPECT_EQ(source->errorCode, 0) << c.what;
  }
}

// A strip of n triangles in a row (n + 2 vertices).
void FillStrip(QVSG_TRIANGLEMESH& mesh, int32_t n) {
  // Even vertices lie on the lower edge and odd ones on the upper. The triangles start {0, 2, 1},
  // {1, 2, 3}, {2, 4, 3}; the order of corners differs between even and odd ones so that they all
  // turn the same way.
  mesh.vertices.resize(n + 2);
  mesh.wedges.resize(n + 2);
  for (int32_t i = 0; i < n + 2; ++i) {
    QVSG_VERTEX v;
    v.x = static_cast<float>(i / 2);
    v.y = static_cast<float>(i % 2);
    mesh.vertices.setVertex(i, v);
    mesh.wedges.at(i)->vertex = i;
  }
  mesh.triangles.resize(n);
  for (int32_t t = 0; t < n; ++t) {
    const int32_t c = t / 2;
    QVSG_TRIANGLE tri;
    if (t % 2 == 0) {
      tri.wedges[0] = 2 * c;
      tri.wedges[1] = 2 * c + 2;
      tri.wedges[2] = 2 * c + 1;
    } else {
      tri.wedges[0] = 2 * c + 1;
      tri.wedges[1] = 2 * c + 2;
      tri.wedges[2] = 2 * c + 3;
    }
    mesh.triangles.setTriangle(t, tri);
  }
}

TEST(ProgressiveMeshBuildTest, MoreTrianglesThanSixteenBitFacesAreRefused) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* fits = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph);
  // 65,535 is the largest number 16 unsigned bits can hold. This strip has 65,537 vertices and as
  // many wedges and is still accepted, so the limit applies to triangles and not to those.
  FillStrip(*fits, 65535);
  QVSG_PROGMESH* accepted = BuildProgressiveMesh(graph, *fits, 0);
  EXPECT_EQ(accepted->errorCode, 0);
  ASSERT_NE(accepted->getBaseMesh(), nullptr);
  EXPECT_EQ(accepted->getBaseMesh()->triangles.getNumTriangles(), 65535);

  QVSG_TRIANGLEMESH* large = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph);
  FillStrip(*large, 65536);
  const int32_t poolBefore = graph.getNodePool().getCount();
  int collapses = -1;
  QVSG_PROGMESH* refused = BuildProgressiveMesh(graph, *large, 100, &collapses);
  EXPECT_EQ(collapses, 0);
  EXPECT_EQ(refused->errorCode, QVSG_PROGMESH::kTooManyTriangles);
  // For this error the first element carries the number of triangles found, not the index of one.
  EXPECT_EQ(refused->errorElement1, 65536);
  EXPECT_EQ(refused->getBaseMesh(), nullptr);
  EXPECT_EQ(refused->getSplits().getCount(), 0);
  EXPECT_EQ(graph.getNodePool().getCount(), poolBefore + 1);
}

TEST(ProgressiveMeshBuildTest, UnboundMeshBuildsNothing) {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* source = MakeSource(graph, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  // This mesh never gets a scene graph, although its strategies are set as a build needs them. The
  // build then returns 0 collapses and creates no base mesh.
  QVSG_PROGMESH mesh;
  QVSG_QUADRIC_POINT point;
  QVSG_QUADRIC_ERROR error;
  error.setVertexStrategy(&point);
  mesh.setStrategies(&point, &error);
  EXPECT_EQ(mesh.build(source, 5), 0);
  EXPECT_EQ(mesh.getBaseMesh(), nullptr);
}

TEST(ProgressiveMeshBuildTest, CostsThatAreNoNumberNeverGoFirst) {
  // A bent grid with one far vertex attached to a border: the planes of its
  // triangles overflow, so the costs of the edges near it are no numbers.
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeGrid(points, faces, 5, 5);
  points.push_back({2.5f, -1e20f, 1e20f});
  // The new triangle runs along the border edge from 1 to 0, against the grid's own triangle {0,
  // 1, 7}, so the orientation is consistent and the build is not refused for its topology.
  faces.push_back({1, 0, static_cast<int32_t>(points.size() - 1)});
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  QVSG_PROGMESH* first = BuildProgressiveMesh(graph, *source, 1);
  // With a limit of 1, the single split shows which edge was taken first. Comparisons with a NaN
  // are false, so an ordering that does not treat such costs separately could put one of them in
  // front.
  ASSERT_EQ(first->getSplits().getCount(), 1);
  bool farVertexKept = false;
  for (int32_t v = 0; v < first->getBaseMesh()->vertices.getNumVertices(); ++v) {
    // Exact comparison is right here: a vertex that took no part in the collapse keeps its
    // coordinate bit for bit.
    farVertexKept = farVertexKept || first->getBaseMesh()->vertices.getData()[v].y == -1e20f;
  }
  EXPECT_TRUE(farVertexKept);

  int collapses = 0;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 1 << 30, &collapses);
  // Without a limit, the costs that are no numbers must not stop the ordinary edges from going.
  EXPECT_GT(collapses, 5);
  QVSG_PMESHITER iterator(mesh);
  iterator.reset();
  do {
    for (int32_t v = 0; v < iterator.getVertexCount(); ++v) {
      const QVSG_VERTEX& p = iterator.vertices.getData()[v];
      // Checked at each level, since a position worked out from overflowing planes could appear in
      // the middle of the sequence and be gone at the ends.
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << v;
    }
  } while (iterator.refine() == 1);
}

TEST(ProgressiveMeshBuildTest, LimitStopsTheCollapsesAndTheSourceStaysAsItWas) {
  QVSG_SCENEGRAPH graph;
  std::vector<Point> points;
  std::vector<Triple> faces;
  MakeSphere(points, faces, 2);
  QVSG_TRIANGLEMESH* source = MakeSource(graph, points, faces);
  // A separate copy is needed because the build works from the source itself, and only a copy made
  // beforehand can show a change.
  QVSG_TRIANGLEMESH before;
  before.copyMesh(source, false);
  int collapses = 0;
  QVSG_PROGMESH* mesh = BuildProgressiveMesh(graph, *source, 7, &collapses);
  EXPECT_EQ(collapses, 7);
  // Two subdivisions give 8 * 16 = 128 triangles. The sphere has no border, so each collapse
  // removes the two triangles at its edge, and seven remove 14, leaving 114.
  EXPECT_EQ(mesh->getBaseMesh()->triangles.getNumTriangles(), 128 - 14);
  EXPECT_EQ(CompareMeshes(before, *source, 0.0f, 0.0f), "");
  for (int32_t t = 0; t < source->triangles.getNumTriangles(); ++t) {
    for (int c = 0; c < 3; ++c) {
      // The triangles must also keep their order and their first corner, so wedge numbers are
      // compared position by position.
      EXPECT_EQ(source->triangles.getData()[t].wedges[c], before.triangles.getData()[t].wedges[c]);
    }
  }
  // The build needs edges, but the source must not be left with edge data it did not have before.
  EXPECT_EQ(source->edgesBuilt, 0);
}

}  // namespace
