// The mono mask slicer: the edge classifier, the knife on small indexed
// meshes (kept, split and shared points, bone weights), the influences, and
// whole slices of progressive meshes inside, outside and across the face
// region or the plane behind the ears, with their reserved meshes.
#include "finishing/mono_mask_slicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "finishing/mono_mask_knife.h"
#include "finishing/vertex_influences.h"
#include "mesh_grids.h"
#include "scene_building.h"
#include "scenegraph/attribute_arrays.h"
#include "scenegraph/bone_weight_array.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/pmesh_reserved.h"
#include "support/job_reset.h"

namespace {

using finishing_test::AddGroup;
using finishing_test::GridPoint;
using qvzep_test::Name;

// ---------------------------------------------------------------- classifier

QVKnifeVertex At(float z, float u, float v) { return {0.0f, 0.0f, z, u, v}; }

TEST(ClassifyEdgeTest, PolygonAndPlaneCases) {
  QVMonoMaskRegion region;
  region.cutZ = -1.0f;
  region.hasPlane = true;
  float t = -7.0f;
  // Both inside the face polygon, both outside.
  EXPECT_EQ(ClassifyEdge(&region, At(0, 0.5f, 0.5f), At(0, 0.4f, 0.6f), &t), 0);
  EXPECT_EQ(ClassifyEdge(&region, At(0, 0.01f, 0.01f), At(0, 0.99f, 0.02f), &t), 3);
  // Crossing the polygon's left side at u = 0.066..0.072 (v = 0.5).
  ASSERT_EQ(ClassifyEdge(&region, At(0, 0.5f, 0.5f), At(0, 0.0f, 0.5f), &t), 2);
  EXPECT_NEAR(0.5f - 0.5f * t, 0.0684f, 0.003f);
  ASSERT_EQ(ClassifyEdge(&region, At(0, 0.0f, 0.5f), At(0, 0.5f, 0.5f), &t), 1);
  EXPECT_NEAR(0.5f * t, 0.0684f, 0.003f);
  // Negative coordinates count as 0 for the polygon: (-0.05, 0.5) is outside.
  EXPECT_EQ(ClassifyEdge(&region, At(0, -0.05f, 0.5f), At(0, 0.5f, 0.5f), &t), 1);
  // One end without reference coordinates: the plane decides, even though
  // the other end lies inside the polygon.
  ASSERT_EQ(ClassifyEdge(&region, At(0.0f, 0.5f, 0.5f), At(-3.0f, -1.0f, -1.0f), &t), 2);
  EXPECT_FLOAT_EQ(t, 1.0f / 3.0f);
  EXPECT_EQ(ClassifyEdge(&region, At(0.0f, 0.01f, 0.01f), At(2.0f, -1.0f, -1.0f), &t), 0);
  // Without "EAR4" there is no plane: such edges stay whole.
  region.hasPlane = false;
  EXPECT_EQ(ClassifyEdge(&region, At(0.0f, 0.5f, 0.5f), At(-300.0f, -1.0f, -1.0f), &t), 0);
}

TEST(ClassifyEdgeTest, PolygonIsSymmetricAboutTheMiddle) {
  QVMonoMaskRegion region;
  EXPECT_EQ(region.polygon[6][0], 1.0f - 0.41015625f);
  EXPECT_EQ(region.polygon[6][1], 0.15625f);
  EXPECT_EQ(region.polygon[11][0], 1.0f - 0.16796875f);
  EXPECT_EQ(region.polygon[11][1], 1.0f);
}

// --------------------------------------------------------------- influences

TEST(VertexInfluencesTest, FiveInfluencesKeepTheFourLargest) {
  QVVertexInfluences set;
  set.Add(1, 0.1f);
  set.Add(2, 0.4f);
  set.Add(3, 0.2f);
  set.Add(4, 0.3f);
  set.Add(5, 0.25f);  // replaces bone 1
  set.Add(6, 0.05f);  // too small
  set.Add(7, 0.0f);   // ignored
  set.Add(2, 0.1f);   // adds up
  ASSERT_EQ(set.Count(), 4);
  float total = 0.0f;
  for (int i = 0; i < set.Count(); ++i) {
    EXPECT_NE(set.Bone(i), 1u);
    EXPECT_NE(set.Bone(i), 6u);
    total += set.Weight(i);
  }
  EXPECT_FLOAT_EQ(total, 0.5f + 0.2f + 0.3f + 0.25f);
  set.Normalise();
  total = 0.0f;
  for (int i = 0; i < set.Count(); ++i) total += set.Weight(i);
  EXPECT_FLOAT_EQ(total, 1.0f);
}

TEST(VertexInfluencesTest, BlendTakesMissingWeightsAsZero) {
  QVVertexInfluences a, b;
  a.Add(1, 1.0f);
  b.Add(2, 1.0f);
  const QVVertexInfluences mid = QVVertexInfluences::Blend(a, b, 0.25f);
  ASSERT_EQ(mid.Count(), 2);
  EXPECT_EQ(mid.Bone(0), 1u);
  EXPECT_FLOAT_EQ(mid.Weight(0), 0.75f);
  EXPECT_FLOAT_EQ(mid.Weight(1), 0.25f);
}

// -------------------------------------------------------------------- knife

// Outside where the world x exceeds 0.5.
int RightHalfOutside(const void*, const QVKnifeVertex& a, const QVKnifeVertex& b, float* t) {
  const int code = (a.x > 0.5f ? 1 : 0) | (b.x > 0.5f ? 2 : 0);
  if (code == 1 || code == 2) *t = (0.5f - a.x) / (b.x - a.x);
  return code;
}

// The unit square (0, 0), (1, 0), (1, 1), (0, 1) as two triangles (0, 1, 2)
// and (0, 2, 3), texture coordinates equal to x, y; points 0 and 1 weighted
// to the bones "BONA" and "BONB".
class KnifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = qvzep_test::AddNode<QVSG_ITRIMESH>(graph, "MESH");
    auto* points = qvzep_test::AddNode<QVSG_POINTARRAY>(graph, "PNTA");
    auto* tex = qvzep_test::AddNode<QVSG_TEXTURECOORDARRAY>(graph, "TXCA");
    const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    points->setNumPoints(4);
    tex->setNumTexCoords(4);
    for (int i = 0; i < 4; ++i) {
      points->setPoint(i, square[i][0], square[i][1], 0.0f);
      tex->setTexCoord(i, square[i][0], square[i][1]);
    }
    mesh->setPoints(points);
    mesh->setTexCoords(tex);
    mesh->setNumTriangles(2);
    mesh->setPointIndices(0, 0, 1, 2);
    mesh->setPointIndices(1, 0, 2, 3);
    mesh->setTexCoordIndices(0, 0, 1, 2);
    mesh->setTexCoordIndices(1, 0, 2, 3);
    auto* bones = qvzep_test::AddNode<QVSG_BONEWEIGHTARRAY>(graph, "BOWA");
    bones->setNumBones(2);
    bones->getBone(0)->name = Name("BONA");
    bones->getBone(0)->addWeight(0, 1.0f);
    bones->getBone(1)->name = Name("BONB");
    bones->getBone(1)->addWeight(1, 1.0f);
    bones->getBone(1)->addWeight(99, 1.0f);  // no such point: ignored
    mesh->setBoneWeights(bones);
    knife.SetClassifier(RightHalfOutside, nullptr);
  }

  QVSG_SCENEGRAPH graph;
  QVSG_ITRIMESH* mesh = nullptr;
  QVMonoMaskSlicerKnife knife;
};

TEST_F(KnifeTest, CrossingTrianglesShareTheirCutPoints) {
  ASSERT_TRUE(knife.Cut(graph, *mesh, QVSG_MATRIX4X4()));
  // Triangle 0 keeps one corner (one triangle), triangle 1 two (two).
  ASSERT_EQ(mesh->getNumTriangles(), 3);
  const QVSG_POINTARRAY* points = mesh->getPoints();
  // Kept 0 and 3, then the crossings (0.5, 0), (0.5, 0.5) made once for
  // both triangles, and (0.5, 1).
  ASSERT_EQ(points->count, 5);
  const float expected[5][2] = {{0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(points->points[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(points->points[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(points->points[i].w, 1.0f);
  }
  const int32_t* p = mesh->getPointIndices();
  const std::vector<int32_t> triangles(p, p + 9);
  EXPECT_EQ(triangles, (std::vector<int32_t>{0, 2, 3, 0, 3, 4, 0, 4, 1}));
  ASSERT_EQ(mesh->getTexCoords()->count, 5);
  EXPECT_FLOAT_EQ(mesh->getTexCoords()->texCoords[4].u, 0.5f);
  // The crossing (0.5, 0) blends "BONA" at 0 and "BONB" at 1.
  const QVSG_BONEWEIGHTARRAY* bones = mesh->getBoneWeights();
  const QVSG_BONEWEIGHT* a = bones->findBone(Name("BONA"));
  const QVSG_BONEWEIGHT* b = bones->findBone(Name("BONB"));
  // "BONA" also reaches (0.5, 0.5), half way from point 2 (no weight) to
  // point 0; (0.5, 1) lies between two points without weights.
  ASSERT_EQ(a->getNumWeights(), 3);
  EXPECT_EQ(a->getVertexIndex(0), 0);
  EXPECT_EQ(a->getVertexIndex(1), 2);
  EXPECT_EQ(a->getVertexIndex(2), 3);
  EXPECT_FLOAT_EQ(a->getWeight(1), 0.5f);
  EXPECT_FLOAT_EQ(a->getWeight(2), 0.5f);
  ASSERT_EQ(b->getNumWeights(), 1);
  EXPECT_EQ(b->getVertexIndex(0), 2);
  EXPECT_FLOAT_EQ(b->getWeight(0), 0.5f);
}

TEST_F(KnifeTest, WorldMatrixDecidesWhatIsOutside) {
  QVSG_MATRIX4X4 shift;
  shift.setTranslation(-10.0f, 0.0f, 0.0f);
  ASSERT_TRUE(knife.Cut(graph, *mesh, shift));
  EXPECT_EQ(mesh->getNumTriangles(), 2);
  EXPECT_EQ(mesh->getPoints()->count, 4);
  shift.setTranslation(10.0f, 0.0f, 0.0f);
  ASSERT_TRUE(knife.Cut(graph, *mesh, shift));
  EXPECT_EQ(mesh->getNumTriangles(), 0);
}

TEST_F(KnifeTest, IndexOutsideItsNodeLeavesTheMeshAlone) {
  mesh->setPointIndices(1, 0, 2, 7);
  QVSG_POINTARRAY* before = mesh->getPoints();
  EXPECT_FALSE(knife.Cut(graph, *mesh, QVSG_MATRIX4X4()));
  EXPECT_EQ(mesh->getPoints(), before);
  EXPECT_EQ(mesh->getNumTriangles(), 2);
}

// ------------------------------------------------------------------ slicing

class SlicerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvzep_test::ResetJobState();
    root = AddGroup(graph, "grt ", nullptr);
    auto* mofp = qvzep_test::AddNode<QVSG_FPCOORDS>(graph, "MOFP");
    mofp->setCollection(MakeTag("FUND"));
    mofp->setPoint(Name("EAR4"), 0.0f, 0.0f, 0.0f, 1.0f);  // the plane lies at z = -1
    root->addLeaf(mofp);
  }
  // A shape in a new group under the root with a progressive mesh of a
  // (n x n) grid.
  QVSG_SHAPE* AddGrid(const char* name, int n, bool reference, float z, int collapses = -1) {
    QVSG_GROUPINGTRANSFORM* group = AddGroup(graph, name, root);
    QVSG_PROGMESH* prog = finishing_test::BuildGridProgMesh(
        graph, name, n, n, [=](float u, float v) { return GridPoint{u, v, z + 4.0f * v}; },
        reference, collapses < 0 ? n * n / 2 : collapses, true);
    return finishing_test::AddProgShape(graph, group, prog);
  }

  QVSG_SCENEGRAPH graph;
  QVSG_GROUPINGTRANSFORM* root = nullptr;
};

TEST_F(SlicerTest, MeshAcrossTheFaceRegionIsCutToIt) {
  QVSG_SHAPE* shape = AddGrid("henw", 17, true, 5.0f);
  auto* before = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  const int32_t trianglesBefore = before->numTriangles;
  QVMonoMaskSlicer slicer;
  slicer.Slice(graph);
  EXPECT_FLOAT_EQ(slicer.cutZ, -1.0f);
  auto* after = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  ASSERT_NE(after, before);
  EXPECT_EQ(after->name, Name("henw"));
  EXPECT_LT(after->numTriangles, trianglesBefore);
  EXPECT_GT(after->numTriangles, trianglesBefore / 3);
  // Every vertex at full detail lies in the polygon's bounding box (the
  // patch maps u, v to x, y).
  for (const GridPoint& p : finishing_test::FullDetailPositions(after)) {
    EXPECT_GE(p.x, 0.066f - 1e-4f);
    EXPECT_LE(p.x, 0.934f + 1e-4f);
    EXPECT_GE(p.y, 0.156f - 1e-4f);
  }
}

TEST_F(SlicerTest, MeshInsideStaysAndMeshOutsideGoes) {
  QVSG_SHAPE* inside = AddGrid("henw", 5, true, 0.0f, 0);
  QVSG_NODE* insideMesh = inside->getGeometry();
  // Remap the second grid's reference square into the corner (outside).
  QVSG_GROUPINGTRANSFORM* corner = AddGroup(graph, "hgr2", root);
  QVSG_PROGMESH* cornerMesh = finishing_test::BuildGridProgMesh(
      graph, "hgr2", 3, 3, [](float u, float v) { return GridPoint{u, v, 0.0f}; }, true, 0, true);
  finishing_test::AddProgShape(graph, corner, cornerMesh);
  QVSG_GROUPINGTRANSFORM* eye = AddGroup(graph, "eylw", root);
  QVSG_SHAPE* eyeShape = finishing_test::AddProgShape(
      graph, eye,
      finishing_test::BuildGridProgMesh(graph, "eylw", 3, 3,
                                        [](float u, float v) { return GridPoint{u, v, -50.0f}; },
                                        false, 2, true));
  QVSG_NODE* eyeMesh = eyeShape->getGeometry();
  // The inside grid's reference coordinates are the whole square: shrink
  // them into the face; the corner grid's into the corner.
  for (QVSG_PROGMESH* prog : {static_cast<QVSG_PROGMESH*>(insideMesh), cornerMesh}) {
    const bool in = prog != cornerMesh;
    QVSG_TRIANGLEMESH* base = prog->getBaseMesh();
    for (int32_t w = 0; w < base->wedges.getNumWedges(); ++w) {
      QVSG_WEDGE wedge;
      base->wedges.getWedge(&wedge, w);
      wedge.refU = in ? 0.4f + 0.2f * wedge.refU : 0.01f * wedge.refU;
      wedge.refV = in ? 0.4f + 0.2f * wedge.refV : 0.01f * wedge.refV;
      base->wedges.setWedge(w, wedge);
    }
    ASSERT_EQ(prog->getSplits().getCount(), 0) << "the remap covers the base mesh only";
  }
  QVMonoMaskSlicer slicer;
  slicer.Slice(graph);
  EXPECT_EQ(inside->getGeometry(), insideMesh);
  EXPECT_EQ(corner->getNumLeaves(), 0);
  // The eye lies behind the plane but stays whole.
  EXPECT_EQ(eyeShape->getGeometry(), eyeMesh);
}

TEST_F(SlicerTest, MeshWithoutReferenceIsCutAtThePlane) {
  // z runs from -3.1 to 0.9 over v: the part behind z = -1 goes (the plane
  // passes between grid rows).
  QVSG_SHAPE* shape = AddGrid("hgr1", 9, false, -3.1f);
  auto* before = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  QVMonoMaskSlicer slicer;
  slicer.Slice(graph);
  auto* after = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  ASSERT_NE(after, before);
  for (const GridPoint& p : finishing_test::FullDetailPositions(after)) EXPECT_GE(p.z, -1.0f - 1e-4f);
}

TEST_F(SlicerTest, WithoutEAR4NoPlaneCutsAnything) {
  static_cast<QVSG_FPCOORDS*>(root->getLeaf(0))->setCollection(MakeTag("LAND"));
  QVSG_SHAPE* shape = AddGrid("hgr1", 9, false, -3.0f);
  QVSG_NODE* before = shape->getGeometry();
  QVMonoMaskSlicer slicer;
  slicer.Slice(graph);
  EXPECT_EQ(shape->getGeometry(), before);
}

TEST_F(SlicerTest, ReservedMeshesAndCurvesFollowTheCut) {
  QVSG_SHAPE* shape = AddGrid("henw", 17, true, 5.0f);
  auto* prog = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  prog->createReservedData();
  QVSG_PMESH_RESERVED* old = prog->getReservedData();
  old->setNumMeshes(3);
  // 0: across the region (cut); 1: inside (unchanged, copied); 2: outside
  // (removed).
  old->setMesh(0, finishing_test::BuildGridProgMesh(
                      graph, "henw", 9, 9, [](float u, float v) { return GridPoint{u, v, 0}; },
                      true, 0, false));
  QVSG_PROGMESH* unchanged = finishing_test::BuildGridProgMesh(
      graph, "henw", 3, 3, [](float u, float v) { return GridPoint{u, v, 0}; }, false, 0, false);
  old->setMesh(1, unchanged);
  const int32_t unchangedTriangles = unchanged->numTriangles;
  QVSG_PROGMESH* gone = finishing_test::BuildGridProgMesh(
      graph, "henw", 3, 3, [](float u, float v) { return GridPoint{u, v, -9.0f}; }, false, 0, false);
  old->setMesh(2, gone);
  old->setNumCurves(4);
  for (int i = 0; i < 4; ++i) {
    QVSG_PMESH_CURVE* c = old->getCurve(i);
    c->firstCount = 100;
    c->secondCount = i == 3 ? 0 : 200;
    c->meshIndex = i == 0 ? 2 : (i == 1 ? 3 : (i == 2 ? 9 : 1));
    c->value3 = 77;
  }
  QVMonoMaskSlicer slicer;
  slicer.Slice(graph);
  auto* cut = static_cast<QVSG_PROGMESH*>(shape->getGeometry());
  ASSERT_NE(cut, prog);
  QVSG_PMESH_RESERVED* data = cut->getReservedData();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->getNumMeshes(), 3);
  ASSERT_NE(data->getMesh(0), nullptr);
  EXPECT_LT(data->getMesh(0)->numTriangles, 128);
  // The unchanged mesh is a copy that the new data owns alone.
  ASSERT_NE(data->getMesh(1), nullptr);
  EXPECT_NE(data->getMesh(1), unchanged);
  // (The old mesh went with the old data when the pool was purged.)
  EXPECT_EQ(data->getMesh(1)->numTriangles, unchangedTriangles);
  EXPECT_EQ(data->getMesh(2), nullptr);
  ASSERT_EQ(data->getNumCurves(), 4);
  // Mesh index 2 is reserved mesh 1 (unchanged), 3 reserved mesh 2
  // (removed), 9 names no mesh, and a zero second count is copied as is.
  EXPECT_EQ(data->getCurve(0)->firstCount, 100);
  EXPECT_EQ(data->getCurve(0)->secondCount, 200);
  EXPECT_EQ(data->getCurve(1)->firstCount, 0);
  EXPECT_EQ(data->getCurve(2)->secondCount, 200);
  EXPECT_EQ(data->getCurve(3)->firstCount, 100);
  EXPECT_EQ(data->getCurve(0)->value3, 77u);
}

}  // namespace
