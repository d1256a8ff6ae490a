// Transforming a progressive mesh in place through vertex and wedge
// functions: every level shows the transformed mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scenegraph/mesh_iterator.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

using qvzep_test::BuildProgressiveMesh;

// Adds dx to x and copies every other field unchanged. With dx 0 it serves as the identity, so any
// difference a test then sees comes from the transform itself.
class Shift : public QVSG_PROGMESH::QVSG_VERTEX_FUNCTION {
 public:
  explicit Shift(float dx) : dx_(dx) {}
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override {
    *out = in;
    out->x += dx_;
    return out;
  }

 private:
  float dx_;
};

class MirrorTexture : public QVSG_PROGMESH::QVSG_WEDGE_FUNCTION {
 public:
  // Starts from a full copy, so fields not named below must come through unchanged; u 0.25 becomes
  // 0.75.
  QVSG_WEDGE* apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex, const QVSG_WEDGE& in) override {
    *out = in;
    out->uv[0].u = 1.0f - in.uv[0].u;
    out->nx = -in.nx;
    out->refV = vertex.y;  // depends on the wedge's vertex
    out->vertex = -5;      // the transform cannot renumber wedges
    return out;
  }
};

// Every level of two progressive meshes, vertex records and wedges side by
// side; check(level, before, after) for each.
template <typename Check>
void CompareLevels(QVSG_PROGMESH* before, QVSG_PROGMESH* after, Check check) {
  QVSG_PMESHITER a(before);
  QVSG_PMESHITER b(after);
  // A new iterator stands at full detail, so both are taken back to the base mesh before walking
  // up.
  a.reset();
  b.reset();
  // The body runs before the first refine, so the base level is compared too. A fatal assertion
  // inside check leaves only the lambda, and the walk goes on to the next level.
  do {
    ASSERT_EQ(a.getVertexCount(), b.getVertexCount());
    ASSERT_EQ(a.getWedgeCount(), b.getWedgeCount());
    check(a, b);
  } while (a.refine() == 1 && b.refine() == 1);
  // The loop also ends when the first mesh runs out of splits; b would then stop short of its own
  // count and fail here.
  EXPECT_EQ(b.getLevel(), b.getSplitCount());
}

// The copy is taken in the constructor, before a test can transform mesh in place, so original
// keeps the values to compare against. Both meshes are made in graph.
struct Built {
  QVSG_SCENEGRAPH graph;
  QVSG_PROGMESH* mesh = nullptr;
  QVSG_PROGMESH* original = nullptr;  // an untouched copy
  Built() {
    QVSG_TRIANGLEMESH* source = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph);
    qvzep_test::MakeHeadMesh(*source, 600);
    // The limit is far above what 600 triangles can give, so the build goes on until it finds no
    // further collapse.
    mesh = BuildProgressiveMesh(graph, *source, 1 << 30);
    original = qvzep_test::AddNode<QVSG_PROGMESH>(graph);
    original->copyForeignNode(mesh);
  }
};

TEST(ProgressiveMeshFunctionsTest, IdentityKeepsEveryLevel) {
  Built built;
  Shift identity(0.0f);
  built.mesh->applyVertexFunction(identity);
  const QVSG_TRIANGLEMESH* base = built.mesh->getBaseMesh();
  const QVSG_TRIANGLEMESH* kept = built.original->getBaseMesh();
  for (int32_t v = 0; v < base->vertices.getNumVertices(); ++v) {
    // Base vertices must match byte for byte, which also covers fields the level check below
    // leaves out; the refined levels get a small tolerance.
    EXPECT_EQ(std::memcmp(&base->vertices.getData()[v], &kept->vertices.getData()[v], sizeof(QVSG_VERTEX)), 0);
  }
  CompareLevels(built.original, built.mesh, [](const QVSG_PMESHITER& a, const QVSG_PMESHITER& b) {
    for (int32_t v = 0; v < a.getVertexCount(); ++v) {
      const QVSG_VERTEX& p = a.vertices.getData()[v];
      const QVSG_VERTEX& q = b.vertices.getData()[v];
      ASSERT_NEAR(p.x, q.x, 1e-6f);
      ASSERT_NEAR(p.y, q.y, 1e-6f);
      ASSERT_NEAR(p.z, q.z, 1e-6f);
      // Bones must match exactly, while the weights are floats and get a tolerance.
      ASSERT_EQ(p.bones, q.bones);
      for (int j = 0; j < 4; ++j) ASSERT_NEAR(p.weights[j], q.weights[j], 1e-6f);
    }
  });
}

TEST(ProgressiveMeshFunctionsTest, ShiftMovesEveryLevel) {
  Built built;
  Shift shift(3.0f);
  built.mesh->applyVertexFunction(shift);
  CompareLevels(built.original, built.mesh, [](const QVSG_PMESHITER& a, const QVSG_PMESHITER& b) {
    for (int32_t v = 0; v < a.getVertexCount(); ++v) {
      ASSERT_NEAR(b.vertices.getData()[v].x, a.vertices.getData()[v].x + 3.0f, 1e-5f);
      ASSERT_NEAR(b.vertices.getData()[v].y, a.vertices.getData()[v].y, 1e-6f);
    }
  });
}

// A function whose output varies from vertex to vertex in every coordinate
// (records that repeat go through it once, and no vertex may take another's
// result); it counts its calls.
class Bend : public QVSG_PROGMESH::QVSG_VERTEX_FUNCTION {
 public:
  QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) override {
    ++calls;
    *out = in;
    // Each line reads in, not out, so the order of the three doesn't matter: (1, 2, 3) gives
    // (1.06, 1.98, 1.53). Reading the new x for y would give about 1.9775.
    out->x = in.x + 0.01f * in.y * in.z;
    out->y = in.y - 0.02f * in.x * in.x;
    out->z = 0.5f * in.z + 0.03f * in.x;
    return out;
  }
  int calls = 0;
};

TEST(ProgressiveMeshFunctionsTest, APositionDependentFunctionReachesEveryLevel) {
  Built built;
  Bend bend;
  built.mesh->applyVertexFunction(bend);
  QVSG_PMESHITER counter(built.original);
  counter.reset();
  const int32_t splits = counter.getSplitCount();
  const int32_t baseVertices = built.original->getBaseMesh()->vertices.getNumVertices();
  // The bound is strict: with 10 base vertices and 100 splits, 309 calls pass and 310 fail.
  EXPECT_LT(bend.calls, baseVertices + 3 * splits);  // repeated records went through once
  CompareLevels(built.original, built.mesh, [](const QVSG_PMESHITER& a, const QVSG_PMESHITER& b) {
    for (int32_t v = 0; v < a.getVertexCount(); ++v) {
      QVSG_VERTEX want;
      // A fresh Bend works out the expected vertex from the untouched mesh at the same level,
      // leaving the count in bend alone.
      Bend().apply(&want, a.vertices.getData()[v]);
      const QVSG_VERTEX& got = b.vertices.getData()[v];
      ASSERT_NEAR(got.x, want.x, 1e-4f) << v;
      ASSERT_NEAR(got.y, want.y, 1e-4f) << v;
      ASSERT_NEAR(got.z, want.z, 1e-4f) << v;
    }
  });
}

TEST(ProgressiveMeshFunctionsTest, WedgeFunctionReachesEveryLevel) {
  Built built;
  MirrorTexture mirror;
  built.mesh->applyWedgeFunction(mirror);
  CompareLevels(built.original, built.mesh, [](const QVSG_PMESHITER& a, const QVSG_PMESHITER& b) {
    for (int32_t t = 0; t < a.getTriangleCount(); ++t) {
      for (int c = 0; c < 3; ++c) {
        const int32_t wa = a.triangles.getData()[t].wedges[c];
        const int32_t wb = b.triangles.getData()[t].wedges[c];
        // Equal indices show that the transform kept the wedge numbering, so x and y below are the
        // same wedge before and after.
        ASSERT_EQ(wa, wb);
        const QVSG_WEDGE& x = *a.wedges.at(wa);
        const QVSG_WEDGE& y = *b.wedges.at(wb);
        // The function wrote -5 here, so equality proves that its vertex value was dropped.
        ASSERT_EQ(y.vertex, x.vertex);
        ASSERT_NEAR(y.uv[0].u, 1.0f - x.uv[0].u, 1e-5f);
        ASSERT_NEAR(y.nx, -x.nx, 1e-5f);
        // The expected value is the y of the vertex this wedge has at this level, so a wedge
        // passed to the function with another vertex's position would show.
        ASSERT_NEAR(y.refV, a.vertices.getData()[x.vertex].y, 1e-5f);
      }
    }
  });
}

TEST(ProgressiveMeshFunctionsTest, HeldMeshesAreTransformedToo) {
  Built built;
  built.mesh->createReservedData();
  QVSG_PMESH_RESERVED* reserved = built.mesh->getReservedData();
  QVSG_PROGMESH* held = new QVSG_PROGMESH;
  held->setSceneGraph(&built.graph);
  held->copyForeignNode(built.original);
  // Only the second of two slots is filled, so the transform has to get past a slot this test
  // never sets.
  reserved->setNumMeshes(2);
  reserved->setMesh(1, held);
  // Read before the transform, which changes held in place.
  const float before = held->getBaseMesh()->vertices.getData()[0].x;
  Shift shift(-2.0f);
  built.mesh->applyVertexFunction(shift);
  EXPECT_NEAR(held->getBaseMesh()->vertices.getData()[0].x, before - 2.0f, 1e-6f);
  // The held mesh was copied from original, so original serves as its reference at every level as
  // well.
  CompareLevels(built.original, held, [](const QVSG_PMESHITER& a, const QVSG_PMESHITER& b) {
    for (int32_t v = 0; v < a.getVertexCount(); ++v) {
      ASSERT_NEAR(b.vertices.getData()[v].x, a.vertices.getData()[v].x - 2.0f, 1e-5f);
    }
  });
}

}  // namespace
