/*
 * Collects landmark points from several places in the scene graph into one new point set named
 * "LAND". The points come from the morphed head set, the glasses set, the piercing set if there is
 * one, and the origins of two groups. A source that lacks a point is passed over quietly, and a
 * single count at the end decides whether the set is complete. The sources must therefore hold
 * their final positions before this runs.
 */
#include "finishing/landmarks.h"

#include "finishing/pooled_node.h"
#include "foundation/error_model.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

constexpr uint32_t kMorphedPointIds[] = {
    MakeTag("FT  "), MakeTag("S2  "), MakeTag("S7  "), MakeTag("S8  "), MakeTag("S9  "),
    MakeTag("S10 "), MakeTag("S11 "), MakeTag("S12 "), MakeTag("S13 "), MakeTag("EAR1"),
    MakeTag("EAL1"), MakeTag("EYR3"), MakeTag("EYR4"), MakeTag("EYL3"), MakeTag("EYL4"),
    MakeTag("MR  "), MakeTag("ML  "), MakeTag("RCHB"), MakeTag("LCHB"), MakeTag("CHPT"),
    MakeTag("RBC "), MakeTag("LBC ")};
constexpr uint32_t kSpecsPointIds[] = {MakeTag("SP01"), MakeTag("SP02"), MakeTag("SP03"),
                                       MakeTag("SP04")};

const QVSG_FPCOORDS* FindPointSet(const QVSG_SCENEGRAPH& graph, uint32_t name) {
  // The cast relies on findNode having been asked for this node type by its tag.
  return static_cast<const QVSG_FPCOORDS*>(
      graph.getNodePool().findNode(QVSG_FPCOORDS::kTag, name));
}

// Copies the point under its id when the source holds it set.
void CopyLandmark(QVSG_FPCOORDS& landmarks, const QVSG_FPCOORDS* source, uint32_t id) {
  float x, y, z, w;
  if (source != nullptr && source->getPoint(id, &x, &y, &z, &w)) landmarks.setPoint(id, x, y, z, w);
}

// The point named after the group: the translation of its local
// transformation, w = 1.
void CopyGroupOrigin(QVSG_SCENEGRAPH& graph, QVSG_FPCOORDS& landmarks, uint32_t name) {
  auto* group = static_cast<QVSG_GROUPINGTRANSFORM*>(
      graph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, name));
  if (group == nullptr) return;
  // This is the offset from the parent group, so transformations further up are not included.
  const QVSG_VECTOR3* t = group->getTransformation()->getTranslation();
  landmarks.setPoint(name, t->x, t->y, t->z, 1.0f);
}

}  // namespace

void ZEPLANDMARKS::CreateLandmarks(QVSG_SCENEGRAPH& sceneGraph) {
  auto* landmarks = NewRootLeaf<QVSG_FPCOORDS>(sceneGraph, MakeTag("LAND"));
  landmarks->setCollection(MakeTag("LAND"));
  const QVSG_FPCOORDS* morphed = FindPointSet(sceneGraph, MakeTag("MOFP"));
  for (const uint32_t id : kMorphedPointIds) CopyLandmark(*landmarks, morphed, id);
  const QVSG_FPCOORDS* specs = FindPointSet(sceneGraph, MakeTag("SFPH"));
  for (const uint32_t id : kSpecsPointIds) CopyLandmark(*landmarks, specs, id);
  if (const QVSG_FPCOORDS* piercings = FindPointSet(sceneGraph, MakeTag("PIFP"))) {
    // The piercing set supplies its own ids, so unlike the two fixed lists this copies whichever
    // points it holds.
    for (int32_t i = 0; i < piercings->getNumPoints(); ++i) {
      CopyLandmark(*landmarks, piercings, piercings->getPointId(static_cast<uint32_t>(i)));
    }
  }
  CopyGroupOrigin(sceneGraph, *landmarks, MakeTag("SKBA"));
  CopyGroupOrigin(sceneGraph, *landmarks, MakeTag("VC5 "));
  // Catches the gaps that the copy helpers skip, such as an unset point, an absent set or an
  // absent group.
  if (landmarks->countSetPoints() != landmarks->getNumPoints()) {
    RaiseError(ZEP_ERR_LANDMARKS);
  }
}
