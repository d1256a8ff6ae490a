/*
 * Cuts the progressive meshes below a scene graph's root down to the mask region. Slice first
 * looks up one feature point to place the cut plane, then SliceGroup walks the groups with an
 * accumulated world matrix and passes shape geometry to SliceProgMesh. That runs SliceMesh on the
 * mesh and on its reserved meshes: expand to indexed triangles, cut them with the knife and
 * ClassifyEdge, rebuild a progressive mesh. The Outcome handed back decides whether the leaf is
 * removed, given the new geometry or left as it was. The members hasPlane and cutZ must be set
 * before a mesh is cut.
 */
#include "finishing/mono_mask_slicer.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/matrix4x4.h"
#include "scenegraph/mesh_iterator.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/quadric_error.h"
#include "scenegraph/quadric_point.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// The first half of the face polygon (u, v); the second half mirrors it
// about u = 0.5 in reverse order. Exact multiples of 1/512.
constexpr float kHalfPolygon[6][2] = {
    {0.16796875f, 1.0f},          {0.072265625f, 0.61328125f}, {0.06640625f, 0.44921875f},
    {0.154296875f, 0.259765625f}, {0.265625f, 0.17578125f},    {0.41015625f, 0.15625f}};

// Meshes that stay whole: eyelashes, eyes, teeth and the glasses' front.
constexpr uint32_t kWholeMeshes[] = {
    MakeTag("eblw"), MakeTag("etlw"), MakeTag("ebrw"), MakeTag("etrw"), MakeTag("eylw"),
    MakeTag("eyrw"), MakeTag("thtw"), MakeTag("thbw"), MakeTag("NPL "), MakeTag("NPR "),
    MakeTag("LNFL"), MakeTag("LNFR"), MakeTag("LNBL"), MakeTag("LNBR"), MakeTag("RIML"),
    MakeTag("RIMR"), MakeTag("BRID")};

bool StaysWhole(uint32_t name) {
  for (const uint32_t whole : kWholeMeshes) {
    if (whole == name) return true;
  }
  return false;
}

float TriangleArea(const float* a, const float* b, const float* c) {
  const float cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  // The absolute value gives the same area for either winding, which the sums in InsidePolygon
  // depend on.
  return 0.5f * std::fabs(cross);
}

// For a convex outline, the triangles from p to the edges add up to the outline's own area when p
// is inside and to more when it is outside. On a unit square the centre gives 4 * 0.25 = 1, while
// (2, 0.5) gives 1 + 0.5 + 0.25 + 0.25 = 2. A point on the outline counts as inside.
bool InsidePolygon(const QVMonoMaskRegion& region, const float* p) {
  const int n = QVMonoMaskRegion::kPolygonPoints;
  float area = 0.0f;
  // A fan from point 0 covers the area exactly once only while the outline is convex; keep it so
  // when changing the table.
  for (int k = 1; k + 1 < n; ++k) {
    area += TriangleArea(region.polygon[0], region.polygon[k], region.polygon[k + 1]);
  }
  float around = 0.0f;
  for (int k = 0; k < n; ++k) {
    around += TriangleArea(p, region.polygon[k], region.polygon[(k + 1) % n]);
  }
  return std::fabs(around - area) < 1e-6f;
}

// The parameter along a -> b of the first polygon edge the segment crosses;
// 0.5 for a parallel edge on the segment's line and when none is crossed.
float PolygonCrossing(const QVMonoMaskRegion& region, const float* a, const float* b) {
  const int n = QVMonoMaskRegion::kPolygonPoints;
  const float dx = b[0] - a[0];
  const float dy = b[1] - a[1];
  for (int k = 0; k < n; ++k) {
    const float* p = region.polygon[k];
    const float* q = region.polygon[(k + 1) % n];
    const float ex = q[0] - p[0];
    const float ey = q[1] - p[1];
    // Solves a + t * (b - a) = p + s * (q - p) with cross products; the segments meet when t and s
    // both lie in 0..1. From (0.5, 0.5) to (0.5, 0), the edge at v = 0.15625 gives t = 0.34375 /
    // 0.5 = 0.6875.
    const float denominator = dx * ey - dy * ex;
    const float tNumerator = (p[0] - a[0]) * ey - (p[1] - a[1]) * ex;
    // Parallel lines are settled here because the divisions below would have a zero denominator.
    if (denominator == 0.0f) {
      if (tNumerator == 0.0f) return 0.5f;
      continue;
    }
    const float sNumerator = (p[0] - a[0]) * dy - (p[1] - a[1]) * dx;
    const float t = tNumerator / denominator;
    const float s = sNumerator / denominator;
    if (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f) return t;
  }
  return 0.5f;
}

// A node the pool could allocate; raises ZEP_ERR_NO_MEMORY for null.
template <typename T>
T* Allocated(T* node) {
  if (node == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  return node;
}

// A progressive mesh rebuilt from the cut mesh, bound to the graph, not in
// its pool; null when the build fails.
QVSG_PROGMESH* RebuildProgressive(QVSG_SCENEGRAPH& graph, const QVSG_ITRIMESH& cut, uint32_t name,
                                  int maxCollapses) {
  const std::unique_ptr<QVSG_TRIANGLEMESH> source(Allocated(new QVSG_TRIANGLEMESH));
  source->setSceneGraph(&graph);
  source->name = name;
  const bool converted = cut.toTriangleMesh(*source);
  std::unique_ptr<QVSG_PROGMESH> progressive(Allocated(new QVSG_PROGMESH));
  progressive->setSceneGraph(&graph);
  progressive->name = name;
  if (converted) {
    QVSG_QUADRIC_POINT point;
    QVSG_QUADRIC_ERROR cost;
    cost.setVertexStrategy(&point);
    progressive->setStrategies(&point, &cost);
    progressive->build(source.get(), maxCollapses);
    // point and cost are locals of this block, so the mesh must let go of them before the block
    // ends.
    progressive->setStrategies(nullptr, nullptr);
  }
  // A failed conversion skips the build, so a missing base mesh stands for both failures; the
  // unique_ptr then frees the unfinished mesh.
  if (progressive->getBaseMesh() == nullptr) return nullptr;
  progressive->getBaseMesh()->name = name;
  return progressive.release();
}

// parentWorld * local, or local for the first group of the walk.
QVSG_MATRIX4X4 GroupWorld(const QVSG_GROUPINGTRANSFORM& group, const QVSG_MATRIX4X4* parentWorld) {
  QVSG_MATRIX4X4 local;
  group.getTransformation()->toMatrix(local);
  if (parentWorld == nullptr) return local;
  QVSG_MATRIX4X4 world;
  // The parent goes on the left: a point passes through the group's own transform first, then
  // through those above it.
  world.multiply(*parentWorld, local);
  return world;
}

}  // namespace

QVMonoMaskRegion::QVMonoMaskRegion() {
  for (int k = 0; k < 6; ++k) {
    polygon[k][0] = kHalfPolygon[k][0];
    polygon[k][1] = kHalfPolygon[k][1];
    // Place 11 - k keeps array neighbours next to each other on the outline: point 0 at
    // (0.16796875, 1) is mirrored to point 11 at (0.83203125, 1), and the edge from 11 back to 0
    // closes it.
    polygon[11 - k][0] = 1.0f - kHalfPolygon[k][0];
    polygon[11 - k][1] = kHalfPolygon[k][1];
  }
}

int ClassifyEdge(const void* data, const QVKnifeVertex& a, const QVKnifeVertex& b, float* t) {
  const auto& region = *static_cast<const QVMonoMaskRegion*>(data);
  // One coordinate below -0.1 at either end sends the whole edge to the plane test, as happens
  // with the (-1, -1) of a mesh without reference coordinates. Values from -0.1 up to 0 go to the
  // polygon test as 0.
  if (a.u < -0.1f || a.v < -0.1f || b.u < -0.1f || b.v < -0.1f) {
    // No plane without "EAR4": such edges are kept whole.
    if (!region.hasPlane) return 0;
    const int code = (region.cutZ > a.z ? 1 : 0) | (region.cutZ > b.z ? 2 : 0);
    // Exactly one end is behind the plane here, so the two z values differ and the divisor is not
    // zero. With cutZ 2, a.z 0 and b.z 8, code is 1 and t is 2 / 8 = 0.25.
    if (code == 1 || code == 2) *t = (region.cutZ - a.z) / (b.z - a.z);
    return code;
  }
  const float pa[2] = {std::fmax(a.u, 0.0f), std::fmax(a.v, 0.0f)};
  const float pb[2] = {std::fmax(b.u, 0.0f), std::fmax(b.v, 0.0f)};
  const int code = (InsidePolygon(region, pa) ? 0 : 1) | (InsidePolygon(region, pb) ? 0 : 2);
  if (code == 1 || code == 2) *t = PolygonCrossing(region, pa, pb);
  return code;
}

bool QVMonoMaskSlicer::FindPointWorld(QVSG_GROUPINGTRANSFORM* group,
                                      const QVSG_MATRIX4X4* parentWorld, uint32_t setName,
                                      uint32_t pointId, float* x, float* y, float* z) {
  if (group == nullptr) return false;
  const QVSG_MATRIX4X4 world = GroupWorld(*group, parentWorld);
  bool found = false;
  for (int32_t i = 0; i < group->getNumChildren(); ++i) {
    // The call stands before "|| found" so that later children are still searched after a hit and
    // can overwrite the result.
    found = FindPointWorld(group->getChild(i), &world, setName, pointId, x, y, z) || found;
  }
  for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
    const QVSG_NODE* leaf = group->getLeaf(i);
    if (leaf == nullptr || leaf->getType() != QVSG_FPCOORDS::kTag || leaf->getName() != setName) {
      continue;
    }
    float p[4];
    if (!static_cast<const QVSG_FPCOORDS*>(leaf)->getPoint(pointId, &p[0], &p[1], &p[2], &p[3])) {
      break;
    }
    // A w of 1 makes the translation of the world matrix count in full, whatever w the set has
    // stored.
    p[3] = 1.0f;
    float out[4];
    world.transform(p, out);
    *x = out[0];
    *y = out[1];
    *z = out[2];
    found = true;
  }
  return found;
}

void QVMonoMaskSlicer::Slice(QVSG_SCENEGRAPH& sceneGraph) {
  QVSG_GROUPINGTRANSFORM* root = sceneGraph.getRoot();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // The plane must be known before the walk, since SliceMesh copies hasPlane and cutZ into the
  // region of its mesh.
  hasPlane = FindPointWorld(root, nullptr, MakeTag("MOFP"), MakeTag("EAR4"), &x, &y, &z);
  // The plane lies one unit below the point's z: a point at z = -80 gives -81, and vertices with a
  // smaller z are outside.
  cutZ = (hasPlane ? z : 0.0f) - 1.0f;
  if (root != nullptr) SliceGroup(sceneGraph, root, nullptr);
  // Both pool steps wait for the end of the walk, when the shapes already refer to their new
  // meshes.
  sceneGraph.getNodePool().purge();
  sceneGraph.getNodePool().sortForWriting(root);
}

void QVMonoMaskSlicer::SliceGroup(QVSG_SCENEGRAPH& graph, QVSG_GROUPINGTRANSFORM* group,
                                  const QVSG_MATRIX4X4* parentWorld) {
  const QVSG_MATRIX4X4 world = GroupWorld(*group, parentWorld);
  for (int32_t i = 0; i < group->getNumChildren(); ++i) {
    if (QVSG_GROUPINGTRANSFORM* child = group->getChild(i)) SliceGroup(graph, child, &world);
  }
  int32_t i = 0;
  // The index moves on only when the leaf stays. With three leaves of which the second is removed,
  // the places visited are 0, 1 and 1.
  while (i < group->getNumLeaves()) {
    QVSG_NODE* leaf = group->getLeaf(i);
    if (leaf == nullptr || leaf->getType() != QVSG_SHAPE::kTag) {
      ++i;
      continue;
    }
    auto* shape = static_cast<QVSG_SHAPE*>(leaf);
    QVSG_NODE* geometry = shape->getGeometry();
    if (geometry == nullptr || geometry->getType() != QVSG_PROGMESH::kTag ||
        StaysWhole(geometry->getName())) {
      ++i;
      continue;
    }
    QVSG_PROGMESH* result = nullptr;
    switch (SliceProgMesh(graph, static_cast<QVSG_PROGMESH*>(geometry), world, &result)) {
      case Outcome::kRemoved:
        group->removeLeafAt(i);  // the next leaf moves into place i
        continue;
      case Outcome::kNew:
        shape->setGeometry(result);
        break;
      case Outcome::kUnchanged:
        break;
    }
    ++i;
  }
}

QVMonoMaskSlicer::Outcome QVMonoMaskSlicer::SliceMesh(QVSG_SCENEGRAPH& graph, QVSG_PROGMESH* prog,
                                                      const QVSG_MATRIX4X4& world,
                                                      QVSG_PROGMESH** result, int32_t* after,
                                                      int32_t* before) {
  *result = nullptr;
  *after = 0;
  *before = 0;
  // The cut works on this temporary mesh, so prog stays as it is and can be kept when a later step
  // fails.
  const std::unique_ptr<QVSG_ITRIMESH> indexed(Allocated(new QVSG_ITRIMESH));
  indexed->setSceneGraph(&graph);
  bool filled = false;
  if (prog->getBaseMesh() != nullptr) {
    QVSG_PMESHITER full(prog);
    filled = full.toIndexedMesh(*indexed);
  }
  *before = indexed->getNumTriangles();
  QVMonoMaskRegion region;
  region.cutZ = cutZ;
  region.hasPlane = hasPlane;
  QVMonoMaskSlicerKnife knife;
  // The knife stores only the pointer, so region has to live until Cut has returned.
  knife.SetClassifier(ClassifyEdge, &region);
  // A mesh that cannot be read or cut stays as it is.
  if (!filled || *before == 0 || !knife.Cut(graph, *indexed, world)) {
    *after = *before;
    return Outcome::kUnchanged;
  }
  *after = indexed->getNumTriangles();
  Outcome outcome = Outcome::kNew;
  if (*after == 0) {
    outcome = Outcome::kRemoved;
  } else if (*after == *before) {
    outcome = Outcome::kUnchanged;
  } else {
    const double share = static_cast<double>(*after) / static_cast<double>(*before);
    // The split count shrinks with the triangle count, rounded down: 500 of 2000 triangles left is
    // a share of 0.25, and 990 splits become 247.
    const auto collapses = static_cast<int>(prog->getSplits().getCount() * share);
    *result = RebuildProgressive(graph, *indexed, prog->getName(), collapses);
    if (*result == nullptr) {
      // The cut mesh cannot be made progressive: keep the whole one.
      *after = *before;
      outcome = Outcome::kUnchanged;
    }
  }
  return outcome;
}

QVMonoMaskSlicer::Outcome QVMonoMaskSlicer::SliceProgMesh(QVSG_SCENEGRAPH& graph,
                                                          QVSG_PROGMESH* prog,
                                                          const QVSG_MATRIX4X4& world,
                                                          QVSG_PROGMESH** result) {
  int32_t after = 0, before = 0;
  const Outcome outcome = SliceMesh(graph, prog, world, result, &after, &before);
  // An unchanged mesh keeps its own reserved data and a removed one needs none, so only a new mesh
  // goes on.
  if (outcome != Outcome::kNew) return outcome;
  QVSG_PROGMESH* cut = *result;
  // Only the main mesh is added to the pool here; the reserved meshes are handed over through
  // setMesh instead.
  graph.getNodePool().addNode(cut);
  QVSG_PMESH_RESERVED* old = prog->getReservedData();
  if (old == nullptr) return outcome;
  cut->createReservedData();
  QVSG_PMESH_RESERVED* data = cut->getReservedData();
  if (data == nullptr) return outcome;
  const int32_t meshes = old->getNumMeshes();
  data->setNumMeshes(meshes);
  // ratio[0]: the base mesh; ratio[k + 1]: reserved mesh k (0 when removed).
  std::vector<double> ratio(static_cast<size_t>(meshes) + 1, 0.0);
  // The divisor is not zero: SliceMesh reports an empty mesh as unchanged, which has returned
  // above.
  ratio[0] = static_cast<double>(after) / static_cast<double>(before);
  for (int32_t k = 0; k < meshes; ++k) {
    QVSG_PROGMESH* held = old->getMesh(k);
    if (held == nullptr) continue;
    QVSG_PROGMESH* heldCut = nullptr;
    int32_t heldAfter = 0, heldBefore = 0;
    // Reserved meshes are cut with the same world matrix and plane as the main mesh, but each gets
    // its own ratio for the curves below.
    switch (SliceMesh(graph, held, world, &heldCut, &heldAfter, &heldBefore)) {
      case Outcome::kNew:
        data->setMesh(k, heldCut);
        ratio[static_cast<size_t>(k) + 1] =
            static_cast<double>(heldAfter) / static_cast<double>(heldBefore);
        break;
      case Outcome::kUnchanged: {
        // The new data owns a copy of its own: the old data keeps its mesh.
        auto* copy = Allocated(new QVSG_PROGMESH);
        copy->setSceneGraph(&graph);
        copy->copyForeignNode(held);
        data->setMesh(k, copy);
        ratio[static_cast<size_t>(k) + 1] = 1.0;
        break;
      }
      case Outcome::kRemoved:
        break;
    }
  }
  data->setNumCurves(old->getNumCurves());
  for (int32_t i = 0; i < data->getNumCurves(); ++i) {
    QVSG_PMESH_CURVE* curve = data->getCurve(i);
    *curve = *old->getCurve(i);
    if (curve->secondCount == 0) continue;
    // A curve that names no mesh of the data keeps its counts.
    if (curve->meshIndex < 0 || curve->meshIndex > meshes) continue;
    // ratio has meshes + 1 entries, so a meshIndex equal to meshes is still in range.
    const double r = ratio[static_cast<size_t>(curve->meshIndex)];
    // Both counts are scaled and rounded down separately: with r = 0.25, counts of 10 and 8 both
    // become 2. For a removed mesh r is 0, and both counts become 0.
    curve->firstCount = static_cast<int32_t>(curve->firstCount * r);
    curve->secondCount = static_cast<int32_t>(curve->secondCount * r);
  }
  return outcome;
}
