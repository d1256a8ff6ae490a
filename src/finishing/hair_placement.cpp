#include "finishing/hair_placement.h"

#include "finishing/group_world_matrix.h"
#include "finishing/world_space_callbacks.h"
#include "foundation/error_model.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/named_group.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

bool IsInSubtree(const QVSG_GROUPINGTRANSFORM* group, const QVSG_GROUPINGTRANSFORM* top) {
  for (const QVSG_GROUPINGTRANSFORM* g = group; g != nullptr; g = g->getParent()) {
    if (g == top) return true;
  }
  return false;
}

// The world matrix of the named group into `out`; false when the walk does
// not reach it.
bool FindWorldMatrix(QVSG_SCENEGRAPH& graph, WSPACECALLBACK& callback, uint32_t name,
                     QVSG_MATRIX4X4& out) {
  callback.SetTarget(name, QVSG_GROUPINGTRANSFORM::kTag);
  WalkFromRoot(graph, callback);
  callback.GetResult(out);
  return callback.HasMatch();
}

}  // namespace

bool PlaceHairOnSkull(QVSG_SCENEGRAPH& graph) {
  QVSG_GROUPINGTRANSFORM* hair = FindGroup(graph, MakeTag("hgrp"));
  QVSG_GROUPINGTRANSFORM* graft = FindGroup(graph, MakeTag("grt "));
  QVSG_GROUPINGTRANSFORM* skull = FindGroup(graph, MakeTag("SKBA"));
  if (hair == nullptr || graft == nullptr || skull == nullptr) return false;
  if (hair->getParent() == skull || IsInSubtree(skull, hair)) return false;

  WSPACECALLBACK callback;
  QVSG_MATRIX4X4 skullWorld;
  QVSG_MATRIX4X4 hairWorld;
  if (!FindWorldMatrix(graph, callback, MakeTag("SKBA"), skullWorld) ||
      !FindWorldMatrix(graph, callback, MakeTag("hgrp"), hairWorld)) {
    return false;
  }
  QVSG_MATRIX4X4 toSkull;
  toSkull.invert(skullWorld);
  QVSG_MATRIX4X4 local;
  local.multiply(toSkull, hairWorld);
  hair->getTransformation()->setFromMatrix(local);

  // Held across the move so that the count never drops to zero in between.
  hair->addRef();
  if (QVSG_GROUPINGTRANSFORM* holder = hair->getParent()) holder->removeChild(hair);
  skull->addChild(hair);
  hair->release();
  // A child table that could not grow leaves the hair outside the tree.
  if (hair->getParent() != skull) RaiseError(ZEP_ERR_NO_MEMORY);
  return true;
}
