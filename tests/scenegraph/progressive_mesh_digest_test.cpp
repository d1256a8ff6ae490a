// The progressive-mesh build's results held by digest: the head-like test
// mesh at two sizes and two scales, built to a tenth of its triangles and
// as far as it goes. Any change to the build that alters one split or one
// bit of the base mesh changes its digest; a faster build must keep them.
// The 60,000-triangle head is checked the same way by the progressive-mesh
// benchmark (BM_ProgMeshDigest), too slow for a unit test.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/pmesh_checks.h"
#include "support/scene_nodes.h"

namespace {

struct DigestCase {
  int32_t triangles;  // the head's triangle count
  int32_t percent;    // share of triangles to keep; 0: to the coarsest mesh
  int32_t scale;      // 100: model units; 1: the fixture's own size
  uint64_t digest;
};

const DigestCase kCases[] = {
    {5000, 10, 100, 0xCDF16AA97749AEEBull},
    {5000, 0, 100, 0x493042717BC2CCBBull},
    {5000, 10, 1, 0x065DF065FDBBECD7ull},
    {5000, 0, 1, 0xE0C2C6BAB1D7F297ull},
    {20000, 0, 100, 0xA57B3C966D1D7EC0ull},
    {20000, 0, 1, 0x48F92519483C17CCull},
};

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
  return text;
}

TEST(ProgressiveMeshDigestTest, SplitsAndBaseMeshAreExactlyAsBefore) {
  for (const DigestCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.triangles << " triangles, " << c.percent << " %, scale "
                                    << c.scale);
    QVSG_SCENEGRAPH graph;
    QVSG_TRIANGLEMESH* source = qvzep_test::AddNode<QVSG_TRIANGLEMESH>(graph, "HEAD");
    qvzep_test::MakeHeadMesh(*source, c.triangles);
    const float scale = static_cast<float>(c.scale);
    for (int32_t i = 0; i < source->vertices.getNumVertices(); ++i) {
      QVSG_VERTEX& v = source->vertices.getData()[i];
      v.x *= scale;
      v.y *= scale;
      v.z *= scale;
    }
    const int32_t n = source->triangles.getNumTriangles();
    const int maxCollapses = c.percent > 0 ? (n - n * c.percent / 100) / 2 : 1 << 30;
    int collapses = 0;
    const QVSG_PROGMESH* mesh = qvzep_test::BuildProgressiveMesh(graph, *source, maxCollapses, &collapses);
    ASSERT_EQ(mesh->errorCode, 0);
    EXPECT_GT(collapses, 0);
    EXPECT_EQ(Hex(qvzep_test::ProgressiveMeshDigest(*mesh)), Hex(c.digest));
  }
}

}  // namespace
