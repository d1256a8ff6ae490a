/*
 * Fits one radial-basis morph to matching feature points and applies it to the whole head.
 * MorphHead fits headMorph and moves the meshes, MorphTransforms reuses the same morph for the
 * bones, and the hair and glasses are placed afterwards against the result. Run keeps this order
 * because each later step builds on the moved head.
 */
#include "finishing/modeller.h"

#include "finishing/glasses_fitting.h"
#include "finishing/group_world_matrix.h"
#include "finishing/hair_placement.h"
#include "finishing/morph_callbacks.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "foundation/qv_matrix.h"
#include "foundation/radial_basis_morph.h"
#include "scenegraph/bone_pose_set.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"

namespace {

// Every named group except the glasses.
constexpr int kAllButGlasses = ZEP_TRAVERSECALLBACK::kAllGroups & ~ZEP_TRAVERSECALLBACK::kGlasses;

// Rows x, y, z of the set points of the set, in index order.
void SetPointRows(const QVSG_FPCOORDS& set, int32_t rows, QV_MATRIX& out) {
  out.Resize(rows, 3, true);
  int32_t row = 0;
  // Unset points take no row: with points 0, 2 and 5 set, they become rows 0, 1 and 2. The source
  // and target rows are matched by position, so both sets must list the same points in the same
  // order.
  for (int32_t i = 0; i < set.getNumPoints() && row < rows; ++i) {
    float x, y, z, w;
    if (!set.getPointAt(static_cast<uint32_t>(i), &x, &y, &z, &w)) continue;
    out(row, 0) = x;
    out(row, 1) = y;
    out(row, 2) = z;
    ++row;
  }
}

}  // namespace

bool IsPoseTarget(const QVSG_SCENEGRAPH& graph, uint32_t groupName) {
  // Name 0 is refused before the lookup, so an unnamed group does not count as a bone.
  return groupName != 0 && graph.getPoseSet().findTarget(groupName) >= 0;
}

ZEPModeller::ZEPModeller() : headMorph(new QV_RADIALBASIS) {
  if (headMorph == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
}

ZEPModeller::~ZEPModeller() { delete headMorph; }

void ZEPModeller::Run(QVSG_SCENEGRAPH& sceneGraph, QVSG_FPCOORDS& reconstructedPoints) {
  TickProgress(1);
  MorphHead(sceneGraph, reconstructedPoints);
  TickProgress(1);
  MorphTransforms(sceneGraph);
  PlaceHair(sceneGraph);
  TickProgress(1);
  FitSpecs(sceneGraph);
}

void ZEPModeller::MorphHead(QVSG_SCENEGRAPH& sceneGraph, QVSG_FPCOORDS& reconstructedPoints) {
  TickProgress(1);
  const auto* templatePoints = static_cast<const QVSG_FPCOORDS*>(
      sceneGraph.getNodePool().findNode(QVSG_FPCOORDS::kTag, MakeTag("MOFP")));
  if (templatePoints == nullptr) return;
  QVSG_FPCOORDS source;
  QVSG_FPCOORDS target;
  // Both sets are filtered against each other, so that a point known to one side alone does not
  // enter the fit. They are built before the walk, which moves the "MOFP" points themselves.
  source.intersect(*templatePoints, reconstructedPoints);
  target.intersect(reconstructedPoints, *templatePoints);
  const int32_t n = source.countSetPoints();
  if (n == 0 || target.countSetPoints() != n) return;
  QV_MATRIX sourceRows;
  QV_MATRIX targetRows;
  SetPointRows(source, n, sourceRows);
  SetPointRows(target, n, targetRows);
  headMorph->Fit(sourceRows, targetRows);
  TickProgress(1);
  if (sceneGraph.getRoot() == nullptr) return;
  QVMORPHCALLBACK callback(headMorph);
  // The glasses keep their own shape here, as FitSpecs handles them later.
  callback.SetGroupMask(kAllButGlasses);
  WalkFromRoot(sceneGraph, callback);
}

void ZEPModeller::MorphTransforms(QVSG_SCENEGRAPH& sceneGraph) {
  if (sceneGraph.getRoot() == nullptr) return;
  QVSG_BONEPOSE_SET& poses = sceneGraph.getPoseSet();
  for (int32_t i = 0; i < poses.getNumPoses(); ++i) {
    const uint32_t name = poses.getPoseName(i);
    // A pose has to be applied before the walk, so that the callback sees the bones where that
    // pose puts them, and stored afterwards, or the next applyPose would lose the moved origins.
    poses.applyPose(&sceneGraph, name);
    QVMORPHXFORMCALLBACK callback(headMorph, sceneGraph, boneTest);
    WalkFromRoot(sceneGraph, callback);
    poses.storePose(&sceneGraph, name);
  }
  if (poses.getNumPoses() > 0) poses.applyPose(&sceneGraph, poses.getPoseName(0));
}

void ZEPModeller::PlaceHair(QVSG_SCENEGRAPH& sceneGraph) { PlaceHairOnSkull(sceneGraph); }

void ZEPModeller::FitSpecs(QVSG_SCENEGRAPH& sceneGraph) {
  if (sceneGraph.getNodePool().findNode(QVSG_GROUPINGTRANSFORM::kTag, MakeTag("SGEO")) == nullptr) {
    return;
  }
  FitSpecsToHead(sceneGraph);
}
