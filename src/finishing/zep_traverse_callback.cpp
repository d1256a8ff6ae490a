/*
 * Turns a depth-first walk over scene-graph groups into typed hook calls on the leaves each group
 * holds. preTraverse filters the group by name, stacks its world matrix and raises its class flag;
 * postTraverse takes that matrix off again once the child groups are done and hands it to the
 * hooks. Each push therefore needs exactly one matching postTraverse. VisitShape and
 * VisitAppearance split a shape into its parts, testing the type tag before every cast.
 */
#include "finishing/zep_traverse_callback.h"

#include "finishing/group_world_matrix.h"
#include "foundation/job_state.h"
#include "scenegraph/appearance.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/material.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

struct NamedGroupClass {
  uint32_t name;
  int flag;
};

// Names are matched whole. Four of them share kEyelashes and two share kTeeth, so the flag alone
// cannot tell those groups apart.
constexpr NamedGroupClass kNamedGroups[] = {
    {MakeTag("henw"), ZEP_TRAVERSECALLBACK::kHeadNew},
    {MakeTag("hgr1"), ZEP_TRAVERSECALLBACK::kHair1},
    {MakeTag("hgr2"), ZEP_TRAVERSECALLBACK::kHair2},
    {MakeTag("eblw"), ZEP_TRAVERSECALLBACK::kEyelashes},
    {MakeTag("etlw"), ZEP_TRAVERSECALLBACK::kEyelashes},
    {MakeTag("ebrw"), ZEP_TRAVERSECALLBACK::kEyelashes},
    {MakeTag("etrw"), ZEP_TRAVERSECALLBACK::kEyelashes},
    {MakeTag("thtw"), ZEP_TRAVERSECALLBACK::kTeeth},
    {MakeTag("thbw"), ZEP_TRAVERSECALLBACK::kTeeth},
    {MakeTag("eylw"), ZEP_TRAVERSECALLBACK::kLeftEye},
    {MakeTag("eyrw"), ZEP_TRAVERSECALLBACK::kRightEye},
    {MakeTag("SGEO"), ZEP_TRAVERSECALLBACK::kGlasses},
    {MakeTag("hgrh"), ZEP_TRAVERSECALLBACK::kHairHelper},
};

// The mask bits that admit a group of the class.
int AdmittingBits(int groupClass) {
  // A mask of 0x100 alone admits "hgr1", because 0x102 & 0x100 is nonzero, while a mask of 0x2
  // alone admits "hgr1" but not "hgrh".
  if (groupClass == ZEP_TRAVERSECALLBACK::kHair1) {
    return ZEP_TRAVERSECALLBACK::kHair1 | ZEP_TRAVERSECALLBACK::kHairHelper;
  }
  return groupClass;
}

}  // namespace

int ZEP_TRAVERSECALLBACK::GroupClassOf(uint32_t name) {
  for (const NamedGroupClass& entry : kNamedGroups) {
    if (entry.name == name) return entry.flag;
  }
  return 0;
}

void ZEP_TRAVERSECALLBACK::Traverse(QVSG_SCENEGRAPH& graph) {
  // An interrupt taken here comes before this walk has pushed a matrix or set a flag.
  TickProgress(1);
  WalkFromRoot(graph, *this);
}

bool ZEP_TRAVERSECALLBACK::preTraverse(QVSG_GROUPINGTRANSFORM* group) {
  const int groupClass = GroupClassOf(group->getName());
  if (groupClass != 0 && (groupMask & AdmittingBits(groupClass)) == 0) return true;
  QVSG_MATRIX4X4 world;
  ComputeGroupWorldMatrix(matrixStack, *group, world);
  // Returning before the flag is set leaves no trace of a skipped group. postTraverse must not run
  // for it, as its pop would take the parent's matrix.
  if (matrixStack.push(world) == nullptr) return true;
  groupFlags |= groupClass;
  return false;
}

void ZEP_TRAVERSECALLBACK::postTraverse(QVSG_GROUPINGTRANSFORM* group) {
  // The child groups have popped their own matrices by now, so this is the one preTraverse pushed;
  // after the pop it belongs to this method, which deletes it.
  QVSG_MATRIX4X4* world = matrixStack.pop();
  if (world != nullptr) {
    for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
      QVSG_NODE* leaf = group->getLeaf(i);
      if (leaf == nullptr) continue;
      if (leaf->getType() == QVSG_SHAPE::kTag) {
        VisitShape(*world, static_cast<QVSG_SHAPE*>(leaf));
      } else if (leaf->getType() == QVSG_FPCOORDS::kTag) {
        OnFeaturePoints(*world, static_cast<QVSG_FPCOORDS*>(leaf), group);
      }
    }
    delete world;
  }
  // The name is looked up afresh, so a hook must not rename the group. With flags 0x9, leaving a
  // kEyelashes group gives 0x1.
  groupFlags &= ~GroupClassOf(group->getName());
}

void ZEP_TRAVERSECALLBACK::VisitShape(const QVSG_MATRIX4X4& world, QVSG_SHAPE* shape) {
  QVSG_NODE* appearance = shape->getAppearance();
  if (appearance != nullptr && appearance->getType() == QVSG_APPEARANCE::kTag) {
    VisitAppearance(world, static_cast<QVSG_APPEARANCE*>(appearance));
  }
  QVSG_NODE* geometry = shape->getGeometry();
  if (geometry != nullptr) {
    if (geometry->getType() == QVSG_PROGMESH::kTag) {
      OnProgressiveMesh(world, static_cast<QVSG_PROGMESH*>(geometry), shape);
    } else if (geometry->getType() == QVSG_TRIANGLEMESH::kTag) {
      OnTriangleMesh(world, static_cast<QVSG_TRIANGLEMESH*>(geometry), shape);
    }
  }
  // Runs last, and also for a shape without an appearance or with geometry of another type.
  OnShape(world, shape);
}

void ZEP_TRAVERSECALLBACK::VisitAppearance(const QVSG_MATRIX4X4& world,
                                           QVSG_APPEARANCE* appearance) {
  QVSG_NODE* texture = appearance->getTexture();
  if (texture != nullptr && texture->getType() == QVSG_PIXELTEXTURE::kTag) {
    OnPixelTexture(world, static_cast<QVSG_PIXELTEXTURE*>(texture), appearance);
  }
  QVSG_NODE* material = appearance->getMaterial();
  if (material != nullptr && material->getType() == QVSG_MATERIAL::kTag) {
    OnMaterial(world, static_cast<QVSG_MATERIAL*>(material), appearance);
  }
  OnAppearance(world, appearance);
}

void ZEP_TRAVERSECALLBACK::OnShape(const QVSG_MATRIX4X4&, QVSG_SHAPE*) {}
void ZEP_TRAVERSECALLBACK::OnAppearance(const QVSG_MATRIX4X4&, QVSG_APPEARANCE*) {}
void ZEP_TRAVERSECALLBACK::OnTriangleMesh(const QVSG_MATRIX4X4&, QVSG_TRIANGLEMESH*, QVSG_SHAPE*) {}
void ZEP_TRAVERSECALLBACK::OnProgressiveMesh(const QVSG_MATRIX4X4&, QVSG_PROGMESH*, QVSG_SHAPE*) {}
void ZEP_TRAVERSECALLBACK::OnFeaturePoints(const QVSG_MATRIX4X4&, QVSG_FPCOORDS*,
                                           QVSG_GROUPINGTRANSFORM*) {}
void ZEP_TRAVERSECALLBACK::OnMaterial(const QVSG_MATRIX4X4&, QVSG_MATERIAL*, QVSG_APPEARANCE*) {}
void ZEP_TRAVERSECALLBACK::OnPixelTexture(const QVSG_MATRIX4X4&, QVSG_PIXELTEXTURE*,
                                          QVSG_APPEARANCE*) {}
